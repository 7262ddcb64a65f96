// SPDX-License-Identifier: GPL-3.0-or-later
// The chat log writer's steps, in the order every line takes them.
#include "shell/chat_log_writer.h"

#include "common/numbers.h"
#include "common/settings_store.h"
#include "common/text_codec.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qo::shell {

namespace {

// Background (ChatColorIndex) and text (ChatFontColorIndex) colours, index 1..8.
constexpr std::array<Rgb, 8> kBackgrounds = {{
    {160, 160, 164}, {192, 220, 192}, {0, 0, 128}, {0, 0, 0},
    {255, 255, 255}, {0, 128, 0}, {128, 128, 128}, {128, 0, 128},
}};
constexpr std::array<Rgb, 8> kTexts = {{
    {0, 0, 0}, {255, 255, 255}, {0, 255, 0}, {255, 0, 0},
    {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {192, 192, 192},
}};

std::size_t schemeSlot(int index)
{
    return (index >= 1 && index <= 8) ? std::size_t(index - 1) : 7;
}

QByteArrayView trimmed(QByteArrayView v)
{
    qsizetype b = 0, e = v.size();
    while (b < e && static_cast<unsigned char>(v[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(v[e - 1]) <= ' ')
        --e;
    return v.sliced(b, e - b);
}

constexpr char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Where `needle` first occurs in `text`, or -1; with `ignoreCase` `needle` is ASCII in lower
// case and ASCII letters of `text` match either case, which is the same as searching the
// lower-cased text: no byte 0x80..0xFF lower- or upper-cases to ASCII. Every chat line is
// searched for several needles: each search jumps with memchr between the places of one byte of
// the needle that is not a letter (`anchor`, 0-based), so no lower-cased copy is made and most of
// the line is never compared.
qsizetype find(QByteArrayView text, QByteArrayView needle, qsizetype anchor, bool ignoreCase)
{
    const qsizetype n = needle.size();
    if (n == 0)
        return 0;
    if (text.size() < n)
        return -1;
    const char key = needle[anchor];
    const bool letter = ignoreCase && key >= 'a' && key <= 'z'; // then every place is tried
    const char *begin = text.data();
    const char *end = begin + text.size();
    const char *p = begin + anchor;
    while (p < end) {
        if (!letter) {
            p = static_cast<const char *>(std::memchr(p, key, std::size_t(end - p)));
            if (!p)
                break;
        }
        const qsizetype at = (p - begin) - anchor;
        if (at + n <= text.size()) {
            qsizetype j = 0;
            while (j < n && (ignoreCase ? asciiLower(begin[at + j]) : begin[at + j]) == needle[j])
                ++j;
            if (j == n)
                return at;
        }
        ++p;
    }
    return -1;
}

qsizetype indexOfNoCase(QByteArrayView text, QByteArrayView lowerNeedle)
{
    const qsizetype anchor = std::max<qsizetype>(0, lowerNeedle.indexOf(':'));
    return find(text, lowerNeedle, anchor, true);
}

// The link memory's prefixes, sought as they are written.
qsizetype indexOf(QByteArrayView text, QByteArrayView needle)
{
    qsizetype anchor = needle.indexOf(':');
    if (anchor < 0)
        anchor = std::max<qsizetype>(0, needle.indexOf('.'));
    return find(text, needle, anchor, false);
}

std::uint8_t colourByte(const QByteArray &text)
{
    return static_cast<std::uint8_t>(wholeNumber(text)); // a non-number (-1) is 255
}

} // namespace

Rgb chatBackgroundColour(int index)
{
    return kBackgrounds[schemeSlot(index)];
}

Rgb chatTextColour(int index)
{
    return kTexts[schemeSlot(index)];
}

void applyColorScheme(int chatColorIndex, int chatFontColorIndex,
                      const QList<std::function<void(Rgb, Rgb)>> &inputLines)
{
    for (const auto &paint : inputLines) {
        if (paint)
            paint(chatBackgroundColour(chatColorIndex), chatTextColour(chatFontColorIndex));
    }
}

LogLine styleLogLine(QByteArrayView text, std::optional<Rgb> colour)
{
    LogLine line;
    line.colour = colour;
    qsizetype pos = indexOfNoCase(text, "qoc://");
    if (pos < 0)
        pos = indexOfNoCase(text, "rm:");
    if (pos < 0)
        pos = indexOfNoCase(text, "prop:");
    if (pos < 0) {
        line.spans.append({text.toByteArray(), SpanStyle::Line});
        return line;
    }
    line.spans.reserve(3);
    if (pos > 0)
        line.spans.append({text.first(pos).toByteArray(), SpanStyle::Line});
    const qsizetype blank = text.indexOf(' ', pos);
    if (blank < 0) {
        line.spans.append({text.sliced(pos).toByteArray(), SpanStyle::Link});
        line.spans.append({" ", SpanStyle::Plain});
    } else {
        line.spans.append({text.sliced(pos, blank - pos).toByteArray(), SpanStyle::Link});
        line.spans.append({text.sliced(blank).toByteArray(), SpanStyle::Plain});
    }
    return line;
}

ChatLogWriter::ChatLogWriter(const SettingsStore &settings, ChatLogHost &host) : m_settings(settings), m_host(host) {}

bool ChatLogWriter::sendRoomSpeech(const QByteArray &text)
{
    return m_host.sendRoomSpeech(text);
}

std::optional<Rgb> ChatLogWriter::lineColour(QByteArrayView text)
{
    std::optional<Rgb> colour;
    const QByteArrayView t = trimmed(text);
    const QList<FriendColour> friends = m_host.friendColours();
    if (!friends.isEmpty()) {
        const QByteArray lower = t.toByteArray().toLower();
        for (const FriendColour &f : friends) {
            if (lower.startsWith(f.name.toLower() + ": "))
                colour = Rgb{colourByte(f.red), colourByte(f.green), colourByte(f.blue)};
        }
    }
    if (t.startsWith("*** System *** ") || t.startsWith("***System*** "))
        colour = kSystemMaroon;
    if (t.startsWith("** Page from "))
        colour = kPageRed;
    return colour;
}

void ChatLogWriter::addChatLine(QByteArrayView text)
{
    // Nothing once the close has begun; the debug copy comes before everything else.
    if (m_host.closing())
        return;
    if (m_settings.checked(Setting::RunInDebugMode))
        m_host.debugCopy(text.toByteArray());

    // Link memory: the first occurrence of each prefix, in order, counts only after position 1.
    for (const char *prefix : kLinkMemoryPrefixes) {
        const qsizetype at = indexOf(text, prefix);
        if (at > 0) {
            m_lastLogLink = text.sliced(at).toByteArray();
            break;
        }
    }

    // Star lines: "xx*name*rest" becomes "name:rest" for the request and quiz checks below. Any
    // other line is checked as it came, without a copy.
    QByteArray owned;
    QByteArrayView copy = text;
    if (text.size() > 2 && text[2] == '*') {
        owned = text.sliced(3).toByteArray();
        const qsizetype star = owned.indexOf('*');
        if (star > 1) {
            owned = owned.left(star) + ":" + owned.mid(star + 1);
            m_foundMp3Name = owned;
        }
        copy = owned;
    }

    // The MP3 request and the quiz answer run only in the outer call: a "Played: " line must not
    // start another request.
    ++m_depth;
    if (m_depth == 1) {
        const qsizetype q = find(copy, "playmp3", 6, true); // sought from its "3"
        const bool request = q >= 0 && m_settings.checked(Setting::PlayMP3S);
        const bool quiz = m_quiz.scramblerActive || m_quiz.triviaActive;
        // The steps below call out (a request plays, an answer is sent): they work on a copy of
        // their own, whatever the text's bytes belong to.
        if ((request || quiz) && owned.isEmpty()) {
            owned = copy.toByteArray();
            copy = owned;
        }
        const qsizetype colon = copy.indexOf(": "); // 0-based; the spoken part starts after ":"
        QByteArray raw, clean;
        if (request) {
            const QByteArray requested = owned.mid(q + 8);
            raw = requested.toLower();
            raw.chop(4);
            clean = cleanMp3Name(requested).toLower();
            clean.chop(4);
            m_requestedMp3Name = clean;
        }
        if (colon >= 0 && quiz) {
            const QuizGame scored = m_quiz.checkLine(copy.first(colon), copy.sliced(colon + 2),
                                                     [this](const QByteArray &t) { sendRoomSpeech(t); });
            if (scored != QuizGame::None)
                m_host.gameScored(scored);
        }
        // No player here reports a song already playing, so PreservePlayingMP3s never holds a
        // request back.
        if (request)
            playRequest(raw, clean);
    }
    --m_depth;

    // The line in its colour, its first link styled, and the log scrolled unless held.
    if (ChatLogSink *sink = m_host.logWindow()) {
        sink->appendLogLine(styleLogLine(text, lineColour(text)));
        sink->scrollLogToEnd();
    }
}

void ChatLogWriter::addPlainLine(const QByteArray &text)
{
    addOwnLine(text, std::nullopt);
}

void ChatLogWriter::addOwnLine(const QByteArray &text, std::optional<Rgb> colour)
{
    ChatLogSink *sink = m_host.logWindow();
    if (!sink || m_host.closing())
        return;
    LogLine line;
    line.colour = colour;
    line.spans.append(LogSpan{text, colour ? SpanStyle::Line : SpanStyle::Plain});
    sink->appendLogLine(line);
    sink->scrollLogToEnd();
}

void ChatLogWriter::addRoomScriptLine(const QByteArray &text)
{
    ChatLogSink *sink = m_host.logWindow();
    if (!sink || m_host.closing())
        return;
    LogLine line;
    line.spans.append(LogSpan{text, SpanStyle::RoomScript});
    sink->appendLogLine(line);
    sink->scrollLogToEnd();
}

void ChatLogWriter::playRequest(const QByteArray &rawName, const QByteArray &cleanName)
{
    const std::optional<Mp3Hit> hit = findRequestedMp3(m_host.mp3Folders(), m_mp3List, rawName, cleanName);
    if (!hit)
        return;
    if (!hit->foundName.isEmpty())
        m_foundMp3Name = hit->foundName;
    m_host.playSong(hit->path);
    if (m_settings.checked(Setting::LogSongInfo)) {
        QString shown = hit->path;
        const qsizetype dot = shown.lastIndexOf(QLatin1Char('.'));
        if (dot > shown.lastIndexOf(QLatin1Char('/')))
            shown.truncate(dot);
        addChatLine(QByteArray("Played: ") + text::toWire(shown));
    }
}

} // namespace qo::shell
