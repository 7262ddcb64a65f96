// SPDX-License-Identifier: GPL-3.0-or-later
// AddChatLine, the one writer of the chat log: the debug copy, the last link, star lines, MP3
// requests, quiz answers, the line's colour and its styled links, handed to the log window through
// a small sink. What it reaches outside itself is ChatLogHost, which the client implements. Also
// the colour scheme of the chat input lines and SendRoomSpeech. Main thread only.
#pragma once

#include "common/chat_log.h"
#include "shell/chat_quiz.h"
#include "shell/mp3_request.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace qo {
class SettingsStore;
}

namespace qo::shell {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

inline constexpr Rgb kSystemMaroon{128, 0, 0};
inline constexpr Rgb kPageRed{255, 0, 0};
inline constexpr Rgb kLinkRed{255, 0, 0};
// The room-script lines' colour: no line rule gives it (system, page, link, friends' colours are
// the user's own), so a room script's text never looks like the client's or a person's.
inline constexpr Rgb kRoomScriptTeal{0, 112, 128};

// One part of a log line.
enum class SpanStyle {
    Line,  // the line's colour (or the log's current format when the line has none)
    Link,  // red and underlined: a qoc://, rm: or prop: link up to its first blank
    Plain, // the log font's colour, no style: the text after a link
    RoomScript, // italic in kRoomScriptTeal: a line a room script wrote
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

// What the writer hands on and asks of the rest of the client; the composition root implements it.
class ChatLogHost {
public:
    virtual ~ChatLogHost() = default;
    // The log window, once it exists; nothing before it (the lines then reach the debug copy only).
    virtual ChatLogSink *logWindow() = 0;
    // True once the close has begun: every line is dropped from then on.
    virtual bool closing() const = 0;
    // The start-up log's debug line, written while RunInDebugMode is on; a failed write is ignored.
    virtual void debugCopy(const QByteArray &line) = 0;
    // The settings window's friends grid, one row per friend.
    virtual QList<FriendColour> friendColours() = 0;
    // The MP3 folders: column 0 of the main window's DirsGrid, in row order.
    virtual QStringList mp3Folders() = 0;
    // Plays a found song (.mp3, .wma or .wav) on the song player.
    virtual void playSong(const QString &path) = 0;
    // "[ROOMSPEACH]" + text on the connection; false when it could not be written.
    virtual bool sendRoomSpeech(const QByteArray &text) = 0;
    // A chat line answered the waiting word or question of `game`; the games window shows it.
    virtual void gameScored(QuizGame game) = 0;
};

class ChatLogWriter : public ChatLog {
public:
    // `settings` is the live store: RunInDebugMode, PlayMP3S and LogSongInfo are read per line.
    ChatLogWriter(const SettingsStore &settings, ChatLogHost &host);

    void addChatLine(QByteArrayView text) override;
    // A line for the log window alone, in the log font's colour: none of the writer's steps run
    // on it (no debug copy, link memory, request or colour).
    void addPlainLine(const QByteArray &text);
    // The same in `colour`; none is the log font's colour.
    void addOwnLine(const QByteArray &text, std::optional<Rgb> colour);
    // A room script's line for the log window alone, in the room-script style.
    void addRoomScriptLine(const QByteArray &text);

    Mp3List &mp3List() { return m_mp3List; }
    // The games' answers the writer checks each line against; the games window plays them.
    ChatQuiz &quiz() { return m_quiz; }

    const QByteArray &lastLogLink() const { return m_lastLogLink; }
    void setLastLogLink(const QByteArray &link) { m_lastLogLink = link; }
    const QByteArray &lastMp3Request() const { return m_lastMp3Request; }
    void setLastMp3Request(const QByteArray &request) { m_lastMp3Request = request; }
    const QByteArray &requestedMp3Name() const { return m_requestedMp3Name; }
    const QByteArray &foundMp3Name() const { return m_foundMp3Name; }

    // SendRoomSpeech: "[ROOMSPEACH]" + text.
    bool sendRoomSpeech(const QByteArray &text);

private:
    void playRequest(const QByteArray &rawName, const QByteArray &cleanName);
    std::optional<Rgb> lineColour(QByteArrayView text);

    const SettingsStore &m_settings;
    ChatLogHost &m_host;
    Mp3List m_mp3List;
    ChatQuiz m_quiz;
    QByteArray m_lastLogLink;
    QByteArray m_lastMp3Request;
    QByteArray m_requestedMp3Name;
    QByteArray m_foundMp3Name;
    int m_depth = 0; // "Played: " lines are written from inside a line
};

} // namespace qo::shell
