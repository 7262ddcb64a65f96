// SPDX-License-Identifier: GPL-3.0-or-later
// The chat input line, headless: Edit1KeyPress decides whether an entered line is a command, a
// whisper or speech, and Edit1KeyUp walks the history. Every other window's chat box hands its
// line to keyPress with Enter, so every typed line takes this one road.
//
// The 200 ms waits after a room-script event are timers over a FIFO of entered lines: a line
// entered during a wait is handled, monitors and commands included, only after the line before it
// was sent, so lines leave in the order they were typed.
#pragma once

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/script_host.h"
#include "scripting/text_commands.h"

#include <QByteArray>
#include <QList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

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

struct ChatInputHooks {
    LineSender *sender = nullptr;
    connection::ScriptHost *scripts = nullptr;
    scripting::TextCommands *commands = nullptr;
    const connection::RoomRec *room = nullptr;       // CurrentRoom
    connection::WhisperList *whispers = nullptr;
    std::function<bool()> roomScriptReady;
    std::function<QByteArray()> myName;
    std::function<void(int spot, int state)> setSpotToState, setSpotToStateLocally;
    std::function<void()> showWhisperImage;
    std::function<std::optional<QByteArray>(const QByteArray &name)> loadClientScript; // Scripts/<name>
    std::function<void(int ms, std::function<void()>)> after; // QTimer by default
};

class ChatInput {
public:
    using Hooks = ChatInputHooks;

    explicit ChatInput(Hooks hooks = {});

    // Edit1KeyPress. `key` is the typed character; `text` is the chat line, emptied when an
    // entered line is taken. Returns the key that remains: 0 ("no key") when it was consumed.
    char keyPress(char key, QByteArray &text);
    // Edit1KeyUp. Returns the chat line's new text when the history walk changes it.
    std::optional<QByteArray> keyUp(int virtualKey, bool shift, bool ctrl, bool alt);

    ChatHistory &history() { return m_history; }
    Hooks &hooks() { return m_hooks; }
    bool busy() const { return m_busy; } // a wait is running

    bool skipNextKeyPress = false, skipNextEnter = false;
    bool shiftDown = false, ctrlDown = false, altDown = false;

    // Step 7's whole-line replacements, exact and case-sensitive.
    static QByteArray replaceWholeLine(const QByteArray &text);

private:
    void pump();
    void handle(QByteArray text);     // steps 6-13; may leave m_busy set while a wait runs
    void talkMonitors(const QByteArray &text);
    void sendWhispers(const QByteArray &text);
    void sendSpeech(const QByteArray &text);
    void wait(std::function<void()> then);
    void done();

    Hooks m_hooks;
    ChatHistory m_history;
    std::deque<QByteArray> m_queue;
    bool m_busy = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// HasAnimatedAV: at least two worn props (1..FrameCount) whose grid position is 0 or 5.
bool hasAnimatedAv(const connection::RoomUserRec &user);

// The command dispatch with the chat line's own commands wired to the client; the families of
// the other Parts are filled in by overriding their members in a subclass.
class ChatLineCommands : public scripting::TextCommands {
public:
    struct Hooks {
        ChatLog *chat = nullptr;
        LineSender *sender = nullptr;
        connection::RoomUsers *users = nullptr;
        std::function<void()> requestRedraw;
        std::function<void()> goNaked;                        // TPropsForm.GetNaked2Click
        std::function<void(const QByteArray &id)> wearPropById;
        std::function<void()> scrollLogToEnd;                 // unless LogScrollHeld
    };
    explicit ChatLineCommands(Hooks hooks) : m_hooks(std::move(hooks)) {}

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
    Hooks m_hooks;
};

} // namespace qo::shell
