// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/media_body_check.h"

#include <gtest/gtest.h>

using namespace qo::room;

// A downloaded body is judged by the kind its name promises, the declared type and its first
// bytes, and the check returns a reason for refusal or nothing. Each row gives those three inputs
// and whether the body may be saved. A picture name accepts any known picture format, and a
// declared HTML type is refused even when the bytes are a valid PNG.
TEST(MediaBodyCheck, BodiesOfTheNamesKindPassAndOthersAreRefused)
{
    struct Case {
        const char *name;
        const char *type;
        QByteArray head;
        bool saved;
    };
    // With an empty declared type, this head has to be refused on its bytes alone.
    const QByteArray html = "<html><body>Not Found";
    for (const Case &c : {
             Case{"a.png", "", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10), true},
             Case{"a.JPG", "image/jpeg", "\xFF\xD8\xFF\xE1xx", true},
             Case{"a.jpeg", "", "GIF89a....", true}, // another picture format under a picture name
             Case{"a.gif", "", "GIF87a", true},
             Case{"a.bmp", "application/octet-stream", "BM\x36\x00", true},
             Case{"a.wav", "audio/x-wav", "RIFF\x24\0\0\0WAVE", true},
             Case{"a.mid", "", "MThd\0\0\0\x06", true},
             Case{"a.mp3", "", "ID3\x04", true},
             Case{"a.mp3", "", "\xFF\xFB\x90\x64", true},   // a frame sync without a tag
             Case{"a.wma", "", QByteArray("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6", 9), true},
             Case{"a.avi", "", "RIFF\0\0\0\0AVI ", true},
             Case{"room.pas", "text/plain", "begin end", true}, // scripts are not sniffed
             Case{"a.png", "", html, false},
             Case{"a.wav", "application/json", "{\"error\":1}", false},
             Case{"a.mp3", "", "\xFF\xE1", false},            // reserved layer: no frame
             Case{"a.png", "", "\x89PN", false},              // too short for its signature
             Case{"a.png", "TEXT/HTML; charset=utf-8", QByteArray("\x89PNG\r\n\x1a\n", 8), false},
             Case{"room.pas", "text/html", "begin end", false},
             Case{"a.jpg", "", "", false},
         }) {
        SCOPED_TRACE(std::string(c.name) + " " + c.type + " " + c.head.toStdString());
        // No reason means the body is saved, hence the negation.
        EXPECT_EQ(!refusedMediaBody(c.name, c.type, c.head, c.head.size()), c.saved);
    }
    // The head is far shorter than 1234 bytes, so the size in the message comes from the last
    // argument. value_or turns a wrongly accepted body into a failed comparison.
    EXPECT_EQ(refusedMediaBody("x.gif", "", html, 1234).value_or(QString()),
              QStringLiteral("refused an answer without a type, 1234 bytes: not a picture"));
    // A name without an extension promises no media kind. Extensions are matched without regard to
    // case.
    EXPECT_EQ(mediaFamilyOfName("noext"), MediaFamily::Other);
    EXPECT_EQ(mediaFamilyOfName("x.Wav"), MediaFamily::Sound);
}
