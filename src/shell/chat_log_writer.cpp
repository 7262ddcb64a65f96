// SPDX-License-Identifier: GPL-3.0-or-later
// The chat log writer's steps, in the order every line takes them.
#include "shell/chat_log_writer.h"

#include "common/numbers.h"
#include "common/settings_store.h"
#include "common/text_codec.h"

#include <array>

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

QByteArray trimmed(QByteArrayView v)
{
    qsizetype b = 0, e = v.size();
    while (b < e && static_cast<unsigned char>(v[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(v[e - 1]) <= ' ')
        --e;
    return v.sliced(b, e - b).toByteArray();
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
    const QByteArray lower = text.toByteArray().toLower();
    qsizetype pos = lower.indexOf("qoc://");
    if (pos < 0)
        pos = lower.indexOf("rm:");
    if (pos < 0)
        pos = lower.indexOf("prop:");
    if (pos < 0) {
        line.spans.append({text.toByteArray(), SpanStyle::Line});
        return line;
    }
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
    const QByteArray t = trimmed(text);
    const QByteArray lower = t.toLower();
    for (const FriendColour &f : m_host.friendColours()) {
        if (lower.startsWith(f.name.toLower() + ": "))
            colour = Rgb{colourByte(f.red), colourByte(f.green), colourByte(f.blue)};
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

    QByteArray copy = text.toByteArray();

    // Link memory: the first occurrence of each prefix, in order, counts only after position 1.
    for (const char *prefix : kLinkMemoryPrefixes) {
        const qsizetype at = copy.indexOf(prefix);
        if (at > 0) {
            m_lastLogLink = copy.mid(at);
            break;
        }
    }

    // Star lines: "xx*name*rest" becomes "name:rest" for the request and quiz checks below.
    if (copy.size() > 2 && copy[2] == '*') {
        copy = copy.mid(3);
        const qsizetype star = copy.indexOf('*');
        if (star > 1) {
            copy = copy.left(star) + ":" + copy.mid(star + 1);
            m_foundMp3Name = copy;
        }
    }

    // The MP3 request and the quiz answer run only in the outer call: a "Played: " line must not
    // start another request.
    ++m_depth;
    if (m_depth == 1) {
        const qsizetype colon = copy.indexOf(": "); // 0-based; the spoken part starts after ":"
        const QByteArray upper = copy.toUpper();
        const qsizetype q = upper.indexOf("PLAYMP3");
        const bool request = q >= 0 && m_settings.checked(Setting::PlayMP3S);
        QByteArray raw, clean;
        if (request) {
            const QByteArray requested = copy.mid(q + 8);
            raw = requested.toLower();
            raw.chop(4);
            clean = cleanMp3Name(requested).toLower();
            clean.chop(4);
            m_requestedMp3Name = clean;
        }
        if (colon >= 0 && (m_quiz.scramblerActive || m_quiz.triviaActive)) {
            const QuizGame scored = m_quiz.checkLine(QByteArrayView(copy).first(colon), QByteArrayView(copy).sliced(colon + 2),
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
