// SPDX-License-Identifier: GPL-3.0-or-later
// The media body check: extension families and their leading-byte signatures.
#include "room/media_body_check.h"

#include <array>
#include <span>

namespace qo::room {

namespace {

struct Signature {
    std::string_view bytes;
    qsizetype at = 0; // where they stand in the body
};

using namespace std::string_view_literals;

// PNG, JPEG (SOI and the next marker's FF), GIF 87a/89a, Windows bitmap.
constexpr std::array kPictureSignatures{Signature{"\x89PNG\r\n\x1a\n"sv}, Signature{"\xFF\xD8\xFF"sv},
                                        Signature{"GIF87a"sv}, Signature{"GIF89a"sv}, Signature{"BM"sv}};
// RIFF (WAVE, RIFF MIDI), standard MIDI, MP3 with its ID3 tag, ASF (WMA), Ogg, Sun audio. An MP3
// without a tag starts with a frame sync, checked apart.
constexpr std::array kSoundSignatures{Signature{"RIFF"sv}, Signature{"MThd"sv}, Signature{"ID3"sv},
                                      Signature{"\x30\x26\xB2\x75\x8E\x66\xCF\x11"sv}, Signature{"OggS"sv},
                                      Signature{".snd"sv}};
// RIFF (AVI), ASF (WMV), MPEG program stream, QuickTime/MP4 box type.
constexpr std::array kMovieSignatures{Signature{"RIFF"sv}, Signature{"\x30\x26\xB2\x75\x8E\x66\xCF\x11"sv},
                                      Signature{"\x00\x00\x01\xBA"sv}, Signature{"ftyp"sv, 4},
                                      Signature{"moov"sv, 4}, Signature{"mdat"sv, 4}};

bool startsWithAny(QByteArrayView head, std::span<const Signature> signatures)
{
    for (const Signature &s : signatures) {
        const QByteArrayView want(s.bytes.data(), static_cast<qsizetype>(s.bytes.size()));
        if (head.size() >= s.at + want.size() && head.sliced(s.at, want.size()) == want)
            return true;
    }
    return false;
}

// An MPEG audio frame header: 11 sync bits, then a layer other than the reserved 00.
bool mpegAudioFrame(QByteArrayView head)
{
    return head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0xFF
        && (static_cast<unsigned char>(head[1]) & 0xE0) == 0xE0 && (static_cast<unsigned char>(head[1]) & 0x06) != 0;
}

bool matchesFamily(MediaFamily family, QByteArrayView head)
{
    switch (family) {
    case MediaFamily::Picture:
        return startsWithAny(head, kPictureSignatures);
    case MediaFamily::Sound:
        return startsWithAny(head, kSoundSignatures) || mpegAudioFrame(head);
    case MediaFamily::Movie:
        return startsWithAny(head, kMovieSignatures);
    case MediaFamily::Other:
        break;
    }
    return true;
}

QString familyText(MediaFamily family)
{
    switch (family) {
    case MediaFamily::Picture:
        return QStringLiteral("a picture");
    case MediaFamily::Sound:
        return QStringLiteral("a sound");
    case MediaFamily::Movie:
        return QStringLiteral("a movie");
    case MediaFamily::Other:
        break;
    }
    return QStringLiteral("a media file");
}

} // namespace

MediaFamily mediaFamilyOfName(QByteArrayView name)
{
    const qsizetype dot = name.lastIndexOf('.');
    if (dot < 0)
        return MediaFamily::Other;
    const QByteArray ext = name.sliced(dot + 1).toByteArray().toLower();
    for (const char *e : {"png", "jpg", "jpeg", "jpe", "gif", "bmp"})
        if (ext == e)
            return MediaFamily::Picture;
    for (const char *e : {"wav", "mid", "midi", "rmi", "mp3", "wma", "ogg", "au"})
        if (ext == e)
            return MediaFamily::Sound;
    for (const char *e : {"avi", "wmv", "mpg", "mpeg", "mov", "mp4"})
        if (ext == e)
            return MediaFamily::Movie;
    return MediaFamily::Other;
}

std::optional<QString> refusedMediaBody(QByteArrayView name, QByteArrayView contentType, QByteArrayView head,
                                        qint64 size)
{
    // "text/html; charset=utf-8" and "TEXT/HTML" are both plainly HTML.
    const qsizetype semicolon = contentType.indexOf(';');
    const QByteArray type = (semicolon < 0 ? contentType : contentType.first(semicolon)).trimmed().toByteArray().toLower();
    const MediaFamily family = mediaFamilyOfName(name);
    const bool html = type == "text/html";
    if (!html && matchesFamily(family, head))
        return std::nullopt;
    const QString typeText = type.isEmpty() ? QStringLiteral("without a type")
                                            : QStringLiteral("of type ") + QString::fromLatin1(type);
    return QStringLiteral("refused an answer %1, %2 bytes: not %3").arg(typeText).arg(size).arg(familyText(family));
}

} // namespace qo::room
