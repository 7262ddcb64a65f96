// SPDX-License-Identifier: GPL-3.0-or-later
// The chat input line, headless: an entered line becomes a command, a whisper or speech, and the
// arrow keys walk the history. Every other window's chat box hands its
// line to keyPress with Enter, so every typed line takes this one road.
//
// The 200 ms waits after a room-script event, and a command's own waits (the dispatch's
// completion), are timers over a FIFO of entered lines: a line entered during a wait is handled,
// monitors and commands included, only after the line before it was sent or its command had
// finished, so lines leave in the order they were typed.
#pragma once

#include "connection/room_users.h"
#include "scripting/text_commands.h"

#include <QByteArray>
#include <QList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace qo::connection {
struct ClientContext;
class OwnAvatar;
class RoomView;
} // namespace qo::connection
namespace qo::room {
class FrameComposer;
class RoomActions;
class RoomControls;
class ToolWindows;
} // namespace qo::room
namespace qo::scripting {
struct HostServices;
}

namespace qo::shell {

inline constexpr char kEnterKey = '\r';
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyDown = 40;

// The typed-line history shared by the main window's and the log window's chat lines.
struct ChatHistory {
    QList<QByteArray> lines; // ListBox1, oldest first, never trimmed
    int index = 0;           // HistoryIndex
    int count = 0;           // HistoryCount
    bool atEnd = false;      // HistoryAtEnd

    void add(const QByteArray &line);
};

class ChatInput {
public:
    // `commands` takes the command lines; the talk monitors change spots through `actions`.
    ChatInput(connection::ClientContext &ctx, scripting::TextCommands &commands, room::RoomControls &controls,
              room::RoomActions &actions);

    // A key typed into Edit1. `key` is the typed character; `text` is the chat line, emptied when an
    // entered line is taken. Returns the key that remains: 0 ("no key") when it was consumed.
    char keyPress(char key, QByteArray &text);
    // A key released in Edit1. Returns the chat line's new text when the history walk changes it.
    std::optional<QByteArray> keyUp(int virtualKey, bool shift, bool ctrl, bool alt);

    ChatHistory &history() { return m_history; }
    bool busy() const { return m_busy; } // a wait is running

    bool skipNextKeyPress = false, skipNextEnter = false;
    bool shiftDown = false, ctrlDown = false, altDown = false;

    // The whole-line replacements, exact and case-sensitive.
    static QByteArray replaceWholeLine(const QByteArray &text);

private:
    void pump();
    void handle(QByteArray text);     // one entered line; may leave m_busy set while a wait runs
    void talkMonitors(const QByteArray &text);
    void sendWhispers(const QByteArray &text);
    void sendSpeech(const QByteArray &text);
    void wait(std::function<void()> then);
    void done();

    connection::ClientContext &m_ctx;
    scripting::TextCommands &m_commands;
    room::RoomControls &m_controls;
    room::RoomActions &m_actions;
    ChatHistory m_history;
    std::deque<QByteArray> m_queue;
    bool m_busy = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// An animated AV: at least two worn props (1..FrameCount) whose grid position is 0 or 5.
bool hasAnimatedAv(const connection::RoomUserRec &user);

// The command dispatch with the chat line's own commands wired to the client.
class ChatLineCommands : public scripting::TextCommands {
public:
    // `services` are the script library's (SETPROP wears through them).
    ChatLineCommands(const scripting::CommandFamilies &families, connection::ClientContext &ctx,
                     connection::RoomView &view, connection::OwnAvatar &ownAvatar, room::ToolWindows &windows,
                     scripting::HostServices &services);
    // With `waits`, a command's wait holds the later steps and the next typed line.
    ChatLineCommands(const scripting::CommandFamilies &families, scripting::CommandWaits &waits,
                     connection::ClientContext &ctx, connection::RoomView &view, connection::OwnAvatar &ownAvatar,
                     room::ToolWindows &windows, scripting::HostServices &services);

protected:
    void clearSprite(int slot) override;
    void clearAllSprites() override;
    void goNaked() override;
    void wearPropById(const QByteArray &id) override;
    bool hasAnimatedAv() override;
    void addChatLine(const QByteArray &text) override;
    bool sendLine(QByteArrayView tag, QByteArrayView payload) override;
    void scrollLogToEnd() override;

private:
    connection::ClientContext &m_ctx;
    connection::RoomView &m_view;
    connection::OwnAvatar &m_ownAvatar;
    room::ToolWindows &m_windows;
    scripting::HostServices &m_services;
};

} // namespace qo::shell
