// SPDX-License-Identifier: GPL-3.0-or-later
// The chat log writer's steps, in the order every line takes them.
#include "shell/chat_log_writer.h"

#include "common/numbers.h"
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

ChatLogWriter::ChatLogWriter(Hooks hooks) : m_hooks(std::move(hooks)) {}

bool ChatLogWriter::sendRoomSpeech(const QByteArray &text)
{
    return m_hooks.sender && m_hooks.sender->sendLine("[ROOMSPEACH]", text);
}

std::optional<Rgb> ChatLogWriter::lineColour(QByteArrayView text) const
{
    std::optional<Rgb> colour;
    const QByteArray t = trimmed(text);
    const QByteArray lower = t.toLower();
    if (m_hooks.friends) {
        for (const FriendColour &f : m_hooks.friends()) {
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
    // 1.-2.
    if (m_hooks.shuttingDown && m_hooks.shuttingDown->load())
        return;
    if (m_hooks.debugMode && m_hooks.debugMode() && m_hooks.debugLog)
        m_hooks.debugLog(text.toByteArray());

    QByteArray copy = text.toByteArray();

    // 3. link memory: the first occurrence of each prefix, in order, counts only after position 1
    for (const char *prefix : kLinkMemoryPrefixes) {
        const qsizetype at = copy.indexOf(prefix);
        if (at > 0) {
            m_lastLogLink = copy.mid(at);
            break;
        }
    }

    // 4. star lines: "xx*name*rest" becomes "name:rest"
    if (copy.size() > 2 && copy[2] == '*') {
        copy = copy.mid(3);
        const qsizetype star = copy.indexOf('*');
        if (star > 1) {
            copy = copy.left(star) + ":" + copy.mid(star + 1);
            m_foundMp3Name = copy;
        }
    }

    // 5.-7. run only in the outer call: a "Played: " line must not start another request
    ++m_depth;
    if (m_depth == 1) {
        const qsizetype colon = copy.indexOf(": "); // 0-based; the spoken part starts after ":"
        const QByteArray upper = copy.toUpper();
        const bool playing = m_hooks.playMp3s && m_hooks.playMp3s();
        const qsizetype q = upper.indexOf("PLAYMP3");
        bool request = false;
        QByteArray spoken, raw, clean;
        if (playing && q >= 0) {
            request = true;
            spoken = colon < 0 ? upper : upper.mid(colon + 1);
            const QByteArray requested = copy.mid(q + 8);
            raw = requested.toLower();
            raw.chop(4);
            clean = cleanMp3Name(requested).toLower();
            clean.chop(4);
            m_requestedMp3Name = clean;
        }
        if (m_hooks.quiz && colon >= 0 && (m_hooks.quiz->scrambleActive || m_hooks.quiz->triviaActive)) {
            m_hooks.quiz->checkAnswer(copy.left(colon), trimmed(copy.mid(colon + 2)).toUpper(),
                                      [this](const QByteArray &t) { sendRoomSpeech(t); });
        }
        if (request)
            playRequest(spoken, raw, clean);
    }
    --m_depth;

    // 8.-10.
    if (m_hooks.sink) {
        m_hooks.sink->appendLogLine(styleLogLine(text, lineColour(text)));
        m_hooks.sink->scrollLogToEnd();
    }
}

void ChatLogWriter::playRequest(const QByteArray &spoken, const QByteArray &rawName, const QByteArray &cleanName)
{
    const bool winamp = m_hooks.isWinampPlaying && m_hooks.isWinampPlaying();
    if (m_hooks.preservePlayingMp3s && m_hooks.preservePlayingMp3s() && winamp) {
        // While a song plays, only the echo of this client's own request is played.
        if (trimmed(spoken).toLower() != trimmed(m_lastMp3Request).toLower())
            return;
    }
    const QStringList folders = m_hooks.mp3Folders ? m_hooks.mp3Folders() : QStringList();
    const std::optional<Mp3Hit> hit = findRequestedMp3(folders, m_mp3List, rawName, cleanName);
    if (!hit)
        return;
    if (!hit->foundName.isEmpty())
        m_foundMp3Name = hit->foundName;
    if (m_hooks.openSoundFile)
        m_hooks.openSoundFile(hit->path);
    if (m_hooks.logSongInfo && m_hooks.logSongInfo()) {
        QString shown = hit->path;
        const qsizetype dot = shown.lastIndexOf(QLatin1Char('.'));
        if (dot > shown.lastIndexOf(QLatin1Char('/')))
            shown.truncate(dot);
        addChatLine(QByteArray("Played: ") + text::toWire(shown));
    }
}

} // namespace qo::shell
