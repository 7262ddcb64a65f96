// SPDX-License-Identifier: GPL-3.0-or-later
// The running client against a server that stops reading in the middle of a prop upload, and
// against a media server that never finishes a body, sends more than the size cap, redirects in a
// loop or answers with another kind of file than the one asked for. Each case checks what the chat
// log says, that nothing is left half-written under the name, the peak resident memory, and that
// the main loop's largest gap between ticks stays under 250 ms.
#include "hostile_server.h"
#include "http_media_server.h"
#include "running_client.h"
#include "transfer_script.h"

#include "app/client_parts.h"
#include "avatars/prop_record.h"
#include "common/settings_store.h"
#include "connection/room_users.h"
#include "room/http_downloads.h"
#include "room/media_body_check.h"
#include "shell/ui/main_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstdio>

using namespace qo;
using qo::test::HttpMediaServer;
using qo::test::RunningClient;
using qo::test::TestServer;

namespace {

using test::kMaxTickGapMs;
using test::peakResidentKib;
using test::TickGaps;

// Uploads and downloads are paced, so these waits are longer than the shared default.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 40000)
{
    return qo::test::waitUntil(done, timeoutMs);
}

avatars::PropRec prop(const QByteArray &id)
{
    avatars::PropRec p;
    for (int x = 0; x < avatars::kPropSide; ++x) {
        for (int y = 0; y < avatars::kPropSide; ++y)
            p.setPixel(x, y, {std::uint8_t(x * 7 + y), std::uint8_t(y * 3), std::uint8_t(x ^ y), 255});
    }
    p.setId(id);
    p.setName("Stalled hat");
    return p;
}

} // namespace

// The worn prop's upload is 65 lines of 4,096 characters and more. The server stops reading
// after the start line and offers a window of a few KB, and the client's send buffer is fixed at
// 32 KB (loopback's self-tuned one takes megabytes), so it fills within a few chunks: the upload waits for room without holding up the window, gives up after the send
// wait with its chat line, and every line that went out is whole.
TEST(HostileServerMedia, AServerThatStopsReadingMidUploadEndsTheWaitWhileTheWindowTicks)
{
    RunningClient c;
    c.settings = "PROPCHUNKDELAY=1\r\n";
    c.adjustOptions = [](app::ClientOptions &o) {
        connection::ConnectionSettings cs;
        cs.sendBufferBytes = 16384; // the kernel doubles it
        o.connection = cs;
    };
    TestServer::Options options;
    options.receiveBufferBytes = 4096;
    c.server.setOptions(options);
    ASSERT_NO_FATAL_FAILURE(c.start());
    connection::RoomUsers &users = c.client->users();
    ASSERT_TRUE(waitUntil([&] {
        const int me = users.myUserIndex();
        return me >= 0 && me <= users.lastUserIndex() && users[me].av.frameCount > 0;
    }));
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    users[users.myUserIndex()].av.props[0] = prop("STALL1");

    TickGaps gaps(c);
    const long long before = peakResidentKib();
    c.server.stopReadingAfter("[PROPSTART#]");
    c.server.inject(" ", "[SENDAPROP ]", "STALL1", "Tester");
    const QString stopped = QStringLiteral(
        "Upload stopped: [PROPCHUNK#] could not be sent (Send timed out: the server is not reading.)");
    ASSERT_TRUE(waitUntil([&] { return c.logged(stopped); }));
    gaps.print("server stops reading mid-upload");
    std::printf("[ figures  ] upload stall: peak resident %lld KiB before, %lld KiB after\n", before,
                peakResidentKib());
    EXPECT_LT(gaps.largestMs(), kMaxTickGapMs);
    // The prop file the upload read is whole on disk.
    EXPECT_EQ(c.dir.read("Cache/STALL1.prp").size(), avatars::kPropRecSize);

    // Once the server reads again it finds whole lines only, the upload's first part and no
    // final, and the session goes on.
    c.server.resumeReading();
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    const auto up = test::collectUpload(c.server, "Tester", "STALL1", "[PROPSTART#]", "[PROPCHUNK#]", "[PROPFINAL#]");
    std::printf("[ figures  ] upload stall: %d of 65 chunks went out before the wait\n", up.chunks);
    EXPECT_EQ(up.announcedLength, 267736);
    EXPECT_GT(up.chunks, 0);
    EXPECT_LT(up.chunks, 65);
    EXPECT_TRUE(up.chunksWhole);
    EXPECT_FALSE(up.complete);
    EXPECT_TRUE(c.session().connected.load());
    EXPECT_LT(gaps.largestMs(), kMaxTickGapMs);
}

// Talk typed while the server does not read: the window's lines queue behind the full send buffer
// instead of holding the window in the write, and once the server reads again every line arrives
// whole, once and in order.
TEST(HostileServerMedia, TalkIntoAServerThatStopsReadingQueuesWhileTheWindowTicks)
{
    RunningClient c;
    c.adjustOptions = [](app::ClientOptions &o) {
        connection::ConnectionSettings cs;
        cs.sendBufferBytes = 16384;
        o.connection = cs;
    };
    TestServer::Options options;
    options.receiveBufferBytes = 4096;
    c.server.setOptions(options);
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    QLineEdit *edit = c.windows->mainWindow()->chatLine();
    auto say = [&](const QString &text) {
        edit->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(edit, &enter);
    };

    TickGaps gaps(c);
    c.server.stopReadingAfter("[ROOMSPEACH]first");
    say(QStringLiteral("first"));
    constexpr int kLines = 300; // about 60 KB, several times what the two buffers hold
    for (int i = 0; i < kLines; ++i) {
        say(QStringLiteral("line %1 ").arg(i) + QString(200, QLatin1Char('t')));
        QCoreApplication::processEvents();
    }
    waitUntil([] { return false; }, 300); // the window goes on ticking meanwhile
    gaps.print("talk into a server that stops reading");
    EXPECT_LT(gaps.largestMs(), kMaxTickGapMs);

    c.server.resumeReading();
    ASSERT_TRUE(test::sent(c.server, "[ROOMSPEACH]line " + QByteArray::number(kLines - 1) + ' '));
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    int next = 0;
    for (const TestServer::Received &r : c.server.received()) {
        if (!r.line.startsWith("[ROOMSPEACH]line "))
            continue;
        EXPECT_EQ(r.line, "[ROOMSPEACH]line " + QByteArray::number(next) + ' ' + QByteArray(200, 't'));
        ++next;
    }
    EXPECT_EQ(next, kLines);
    EXPECT_TRUE(c.session().connected.load());
}

namespace {

const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(200, 'p');
const QByteArray kWav = "RIFF\x24\x00\x00\x00WAVEfmt " + QByteArray(200, 'w');
const QByteArray kMp3 = "ID3\x03" + QByteArray(200, 'm');
const QByteArray kHtml = "<!DOCTYPE html><html><body><h1>404 Not Found</h1></body></html>";
const QByteArray kJson = R"({"error":"not found","status":404})";

// Asks the client for `name` as the server's lines would: a sound by "[PLAY SOUND]", a picture as
// the background of a room.
void askFor(RunningClient &c, const QByteArray &name)
{
    if (room::mediaFamilyOfName(name) == room::MediaFamily::Sound) {
        c.server.inject("Bob", "[PLAY SOUND]", name);
        return;
    }
    QByteArray head = "room7|" + name + "|7||0|0|300|300|0|0|24||0|0|0|0|";
    for (int w = 2; w <= 4; ++w)
        head += "|0|0|0|0|";
    head += "NNNNNNNNNNNN|Owner|opw|upw||The Yard";
    c.server.inject(" ", "[RMUL START]", head);
    c.server.inject(" ", "[RMULBITEND]", "room7");
}

} // namespace

// Media answers: another kind than asked is refused and named with its type and size, a right
// body is saved whatever generic type comes with it, and a body that never ends, one over the size
// cap and a redirect loop leave no file. The media folder never holds a part of a file.
TEST(HostileServerMedia, MediaAnswersOfAnotherKindOrWithoutEndLeaveNoFile)
{
    struct Case {
        const char *what;
        QByteArray name;
        HttpMediaServer::Answer answer;
        QString line; // empty: saved under its name
    };
    HttpMediaServer::Answer html{200, kHtml};
    html.contentType = "text/html; charset=utf-8";
    HttpMediaServer::Answer json{200, kJson};
    json.contentType = "application/json";
    HttpMediaServer::Answer pngAsHtml{200, kPng};
    pngAsHtml.contentType = "text/html";
    HttpMediaServer::Answer octet{200, kPng};
    octet.contentType = "application/octet-stream";
    HttpMediaServer::Answer untyped{200, kWav};
    HttpMediaServer::Answer mp3{200, kMp3};
    mp3.contentType = "audio/mpeg";
    HttpMediaServer::Answer endless{200, kWav, {}, false, 1 << 20};
    endless.holdOpen = true;
    HttpMediaServer::Answer oversized{200, QByteArray("RIFF") + QByteArray(512 * 1024, 'o')};
    HttpMediaServer::Answer loop{302, "", "/loop.wav"};
    const QString size = QString::number(kHtml.size());
    for (const Case &k : {
             Case{"an HTML page for a picture", "back.png", html,
                  "Error getting : back.png = [refused an answer of type text/html, " + size + " bytes: not a picture]"},
             Case{"a JSON error for a sound", "hello.wav", json,
                  QStringLiteral("Error getting : hello.wav = [refused an answer of type application/json, %1 bytes: not a sound]")
                      .arg(kJson.size())},
             Case{"a picture typed as HTML", "typed.png", pngAsHtml,
                  QStringLiteral("Error getting : typed.png = [refused an answer of type text/html, %1 bytes: not a picture]")
                      .arg(kPng.size())},
             Case{"a picture as octet-stream", "octet.png", octet, {}},
             Case{"a sound without a type", "plain.wav", untyped, {}},
             Case{"an MP3 as audio/mpeg", "tune.mp3", mp3, {}},
             Case{"a body that never ends", "endless.wav", endless,
                  QStringLiteral("Error getting : endless.wav = [not complete after 2 seconds]")},
             Case{"more than the size cap", "big.wav", oversized,
                  QStringLiteral("Error getting : big.wav = [larger than 262144 bytes]")},
             Case{"a redirect loop", "loop.wav", loop, QStringLiteral("Error getting : loop.wav = [")},
         }) {
        SCOPED_TRACE(k.what);
        HttpMediaServer media;
        ASSERT_TRUE(media.start());
        media.serve("/" + k.name, k.answer);
        RunningClient c;
        c.settings = "AWAVS OFF\r\nWAVS ON\r\n"; // sounds are fetched without asking
        c.server.addScriptedUser("Bob", "b1||b2|||b3");
        ASSERT_NO_FATAL_FAILURE(c.start(media.port()));
        c.client->settings().setNumber(Setting::DownloadTimeLimit, 2);
        c.client->parts().downloads->setSizeCap(256 * 1024);
        TickGaps gaps(c);
        const long long before = peakResidentKib();
        askFor(c, k.name);
        const QString file = c.dir.file("Media/Loopback_Test_Server/" + QString::fromLatin1(k.name));
        if (k.line.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(file); }));
            EXPECT_EQ(c.dir.read("Media/Loopback_Test_Server/" + QString::fromLatin1(k.name)), k.answer.body);
        } else {
            ASSERT_TRUE(waitUntil([&] { return c.logged(k.line); })) << qPrintable(k.line);
            ASSERT_TRUE(waitUntil([&] { return c.client->parts().downloads->inFlight() == 0; }));
            EXPECT_FALSE(QFileInfo::exists(file));
        }
        // Nothing but whole files in the media folder.
        for (const QString &name : QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden))
            EXPECT_EQ(name, QString::fromLatin1(k.name));
        EXPECT_TRUE(c.session().connected.load());
        ASSERT_TRUE(waitUntil([&] { return gaps.ticks() >= 5; }));
        std::printf("[ figures  ] %s: peak resident %lld KiB before, %lld KiB after\n", k.what, before,
                    peakResidentKib());
        gaps.print(k.what);
        EXPECT_LT(gaps.largestMs(), kMaxTickGapMs);
    }
}

// A prop pulled part by part whose parts go on past what a prop record holds: the client drops
// it once the text outgrows a record, asks for no more parts and writes nothing to the cache,
// however long the server would have gone on.
TEST(HostileServerMedia, APropPullThatOutgrowsARecordIsDroppedWithoutACacheFile)
{
    RunningClient c;
    c.server.addScriptedUser("Alpha", "IDAlpha||ab|||cd");
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(waitUntil([&] { return test::inRoom(c, "Alpha"); }));
    TickGaps gaps(c);
    const long long before = peakResidentKib();
    c.server.inject("Alpha", "[USRPROFILE]", "0|HUGEPROP|Alpha A|a@example.org|http://example.org|1|2|3|4|5|1,2,3",
                    "Tester");
    ASSERT_TRUE(test::sent(c.server, "[SNDPRPTOME]Alpha|||-1,HUGEPROP"));
    // Sixteen parts of 32,000 characters: nearly twice a record's 267,736.
    test::PullServer pull(c.server, "Tester", "Alpha", "-1", "HUGEPROP.prp", QByteArray(16 * 32000, 'A'), 32000);
    pull.start();
    const QString dropped = QStringLiteral("Download of HUGEPROP.prp dropped: more data than a prop holds.");
    ASSERT_TRUE(waitUntil([&] {
        pull.serve();
        return c.logged(dropped);
    }));
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    pull.serve();
    std::printf("[ figures  ] prop pull past a record: %d parts asked for, peak resident %lld KiB before, %lld KiB "
                "after\n",
                pull.requests, before, peakResidentKib());
    EXPECT_LE(pull.requests, 10); // the start and the parts up to the one that overflowed
    EXPECT_FALSE(QFileInfo::exists(c.dir.file("Cache/HUGEPROP.prp")));
    EXPECT_TRUE(c.session().connected.load());
    gaps.print("prop pull past a record");
    EXPECT_LT(gaps.largestMs(), kMaxTickGapMs);
}
