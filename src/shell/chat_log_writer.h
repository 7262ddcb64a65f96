// SPDX-License-Identifier: GPL-3.0-or-later
// AddChatLine, the one writer of the chat log: the debug copy, the last link, star lines, MP3
// requests, quiz answers, the line's colour and its styled links, handed to the log window through
// a small sink. Also the colour scheme of the chat input lines and SendRoomSpeech. Main thread only.
#pragma once

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "shell/chat_quiz.h"
#include "shell/mp3_request.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

namespace qo::shell {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

inline constexpr Rgb kSystemMaroon{128, 0, 0};
inline constexpr Rgb kPageRed{255, 0, 0};
inline constexpr Rgb kLinkRed{255, 0, 0};

// One part of a log line.
enum class SpanStyle {
    Line,  // the line's colour (or the log's current format when the line has none)
    Link,  // red and underlined: a qoc://, rm: or prop: link up to its first blank
    Plain, // the log font's colour, no style: the text after a link
};

struct LogSpan {
    QByteArray text;
    SpanStyle style = SpanStyle::Line;
    friend bool operator==(const LogSpan &, const LogSpan &) = default;
};

struct LogLine {
    std::optional<Rgb> colour;
    QList<LogSpan> spans; // together the whole line as given (a link at the end gets one blank)
};

// What the log window implements.
class ChatLogSink {
public:
    virtual ~ChatLogSink() = default;
    virtual void appendLogLine(const LogLine &line) = 0;
    virtual void scrollLogToEnd() = 0; // unless the user holds the scroll
};

// A friend's colour row: name, red, green, blue as decimal text (friends.dat).
struct FriendColour {
    QByteArray name, red, green, blue;
};

// The colour scheme of the chat input line, index 1..8; any other index means 8.
Rgb chatBackgroundColour(int index);
Rgb chatTextColour(int index);

// ApplyColorScheme: paints every chat input line (the main window's and the settings window's
// sample box) with the scheme's background and text colours.
void applyColorScheme(int chatColorIndex, int chatFontColorIndex,
                      const QList<std::function<void(Rgb background, Rgb text)>> &inputLines);

// The six link prefixes of the link memory, in the order they are sought.
inline constexpr const char *kLinkMemoryPrefixes[] = {"http:", "mailto:", "qoc:", "www.", "rm:", "prop:"};

// The spans of one line: the first qoc://, else rm:, else prop: link (found ignoring case) styled.
LogLine styleLogLine(QByteArrayView text, std::optional<Rgb> colour);

struct ChatLogWriterHooks {
    ChatLogSink *sink = nullptr;
    LineSender *sender = nullptr;            // SendRoomSpeech
    const std::atomic<bool> *shuttingDown = nullptr;
    std::function<bool()> debugMode;         // RunInDebugMode
    std::function<void(const QByteArray &)> debugLog; // DebugLog; a failed write is ignored
    std::function<bool()> playMp3s, preservePlayingMp3s, logSongInfo;
    std::function<bool()> isWinampPlaying;   // no such player here: false when empty
    std::function<QList<FriendColour>()> friends;
    std::function<QStringList()> mp3Folders; // DirsGrid
    std::function<void(const QString &path)> openSoundFile; // the desktop's default player
    ChatQuiz *quiz = nullptr;
};

class ChatLogWriter : public ChatLog {
public:
    using Hooks = ChatLogWriterHooks;

    explicit ChatLogWriter(Hooks hooks = {});

    void addChatLine(QByteArrayView text) override;

    Hooks &hooks() { return m_hooks; }
    Mp3List &mp3List() { return m_mp3List; }

    const QByteArray &lastLogLink() const { return m_lastLogLink; }
    void setLastLogLink(const QByteArray &link) { m_lastLogLink = link; }
    const QByteArray &lastMp3Request() const { return m_lastMp3Request; }
    void setLastMp3Request(const QByteArray &request) { m_lastMp3Request = request; }
    const QByteArray &requestedMp3Name() const { return m_requestedMp3Name; }
    const QByteArray &foundMp3Name() const { return m_foundMp3Name; }

    // SendRoomSpeech: "[ROOMSPEACH]" + text.
    bool sendRoomSpeech(const QByteArray &text);

private:
    void playRequest(const QByteArray &spoken, const QByteArray &rawName, const QByteArray &cleanName);
    std::optional<Rgb> lineColour(QByteArrayView text) const;

    Hooks m_hooks;
    Mp3List m_mp3List;
    QByteArray m_lastLogLink;
    QByteArray m_lastMp3Request;
    QByteArray m_requestedMp3Name;
    QByteArray m_foundMp3Name;
    int m_depth = 0; // "Played: " lines are written from inside a line
};

} // namespace qo::shell
