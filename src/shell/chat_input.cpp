// SPDX-License-Identifier: GPL-3.0-or-later
// The chat input line's key handlers.
#include "shell/chat_input.h"

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/timers.h"
#include "connection/client_context.h"
#include "connection/field_length.h"
#include "connection/own_avatar.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/room_view.h"
#include "connection/script_host.h"
#include "connection/session_state.h"
#include "room/room_actions.h"
#include "room/room_controls.h"
#include "room/tool_windows.h"
#include "scripting/avatar_routines.h"

#include <algorithm>

namespace qo::shell {

// Turns an entered chat line into a command, whispers or speech, and walks the history of typed
// lines. Enter stores the line in the history and the queue, and pump hands queued lines to handle
// one at a time while m_busy is false. handle runs the spot monitors and the replacements, then
// picks the command dispatch or a send, which a room script event may delay. Whatever sets m_busy
// must end in clearing it, or later lines stay queued. ChatLineCommands passes the dispatch's
// actions on to the client's objects.
void ChatHistory::add(const QByteArray &line)
{
    lines.append(line);
    // The index counts back from the newest line, so 0 makes the next Up show the line just added.
    index = 0;
    ++count;
    atEnd = false;
}

// Only references are kept, so the four objects must outlive this one.
ChatInput::ChatInput(connection::ClientContext &ctx, scripting::TextCommands &commands, room::RoomControls &controls,
                     room::RoomActions &actions)
    : m_ctx(ctx), m_commands(commands), m_controls(controls), m_actions(actions)
{
}

// Only a line that equals an entry changes: ":)" becomes " :)", while "hi :)" stays as typed. The
// result is never empty.
QByteArray ChatInput::replaceWholeLine(const QByteArray &text)
{
    static const std::pair<const char *, const char *> kReplacements[] = {
        {":)", " :)"}, {":(", " :("}, {";p;", "lol"}, {":P:", "LOL"}, {"kik", "lol"}, {"KIK", "LOL"},
    };
    if (text.isEmpty())
        return " ";
    for (const auto &[from, to] : kReplacements) {
        if (text == from)
            return to;
    }
    return text;
}

char ChatInput::keyPress(char key, QByteArray &text)
{
    // A key the last shortcut swallowed, and the Enter of Ctrl+M, go nowhere.
    if (skipNextKeyPress) {
        key = 0;
        skipNextKeyPress = false;
    }
    if (key == kEnterKey && skipNextEnter) {
        key = 0;
        skipNextEnter = false;
    }
    if (key != kEnterKey)
        return key;
    if (text.isEmpty())
        return 0;
    // The entered line joins the history and waits its turn behind the lines before it.
    m_history.add(text);
    // The history took its copy first, because the exchange empties the caller's text.
    m_queue.push_back(std::exchange(text, {}));
    pump();
    return 0;
}

// A line leaves the queue before it is handled. The loop ends when handle leaves m_busy set, and
// done starts it again.
void ChatInput::pump()
{
    while (!m_busy && !m_queue.empty()) {
        QByteArray next = std::move(m_queue.front());
        m_queue.pop_front();
        handle(std::move(next));
    }
}

void ChatInput::wait(std::function<void()> then)
{
    m_busy = true;
    // The timer can fire after this object is destroyed. The weak pointer has expired by then, so
    // the callback returns before it touches a member.
    auto fn = [this, alive = std::weak_ptr<int>(m_alive), then = std::move(then)] {
        if (!alive.lock())
            return; // the input line is gone
        // m_busy is still true here, so a line entered during the send only joins the queue.
        then();
        done();
    };
    m_ctx.timers.after(200, std::move(fn));
}

void ChatInput::done()
{
    m_busy = false;
    pump();
}

void ChatInput::talkMonitors(const QByteArray &text)
{
    const connection::RoomRec &room = m_ctx.room;
    const QByteArray lower = text.toLower();
    // Each pass goes over all spots for one kind, so the kind 31 lines are sent before the first
    // kind 32 change.
    auto pass = [&](int kind, const std::function<void(int, int)> &set) {
        for (int spot = 1; spot <= connection::kSpotCount; ++spot) {
            if (room.spotByte(spot, connection::SpotByte::Kind) != kind)
                continue;
            const int target = room.spotByte(spot, connection::SpotByte::Target);
            // A target outside the table has no label to look up, so the spot is skipped.
            if (target < 1 || target > connection::kRoomTableSize)
                continue;
            const QByteArray label = room.labelText(target);
            // The label must equal the whole line, in either case: "Open" matches "OPEN" but not
            // "open door". The label "*" matches every line.
            if (label == "*" || label.toLower() == lower)
                set(spot, room.spotByte(spot, connection::SpotByte::TargetValue));
        }
    };
    // Kind 31 changes the spot for the whole room (SetSpotToState), kind 32 here only.
    pass(31, [this](int spot, int state) {
        m_ctx.sender.sendLine("[SPOT STATE]", QByteArray::number(spot) + ',' + QByteArray::number(state));
    });
    pass(32, [this](int spot, int state) { m_actions.setSpotState(spot, state); });
}

void ChatInput::handle(QByteArray text)
{
    // The talk monitors see the line as typed; then the whole-line replacements.
    talkMonitors(text);
    text = replaceWholeLine(text);
    // The added blank keeps the line from ending in '@': "@x@" becomes "@x@ ". A lone '@' passes
    // both tests too.
    if (text.startsWith('@') && text.endsWith('@'))
        text += ' ';
    // This comes before the command test, so a line typed with '/' is tested and dispatched with a
    // leading quote.
    if (text.startsWith('/'))
        text[0] = '\'';
    // A command line goes to the command dispatch only and is never spoken.
    // A command that waits holds the lines typed after it until the dispatch has finished.
    if (scripting::isCommandLine(text)) {
        // Set before the dispatch, so a line entered while it runs is queued behind this one.
        m_busy = true;
        // True only while dispatch is on the stack. It is shared because the callback may run
        // after handle has returned. Calling done for a command that finished at once would nest a
        // further pump inside the running one.
        auto inside = std::make_shared<bool>(true);
        m_commands.dispatch(text, [this, alive = std::weak_ptr<int>(m_alive), inside] {
            if (!alive.lock())
                return; // the input line is gone
            if (*inside)
                m_busy = false; // finished at once: the pump that called handle() goes on
            else
                done();
        });
        *inside = false;
        return;
    }
    const bool ready = m_ctx.session.roomScriptReady;
    const QByteArray me = m_ctx.session.myName;
    connection::WhisperList &w = m_ctx.local.whispers;
    if (w.count < 0)
        w.count = 0;
    // A whispered line: room event 9 first, its 200 ms, then one line per listed name.
    if (w.count > 0) {
        m_controls.showWhisperImage(true);
        if (ready) {
            m_ctx.scripts.runRoomScript(9, text, me, {});
            // The text is captured by value, but sendWhispers reads the list after the wait. If
            // the list has been emptied by then, nothing is sent, and the line does not become
            // speech.
            wait([this, text] { sendWhispers(text); });
            return;
        }
        sendWhispers(text);
        return;
    }
    // Speech: room event 2 first and its 200 ms.
    if (ready) {
        m_ctx.scripts.runRoomScript(2, text, me, {});
        wait([this, text] { sendSpeech(text); });
        return;
    }
    sendSpeech(text);
}

void ChatInput::sendWhispers(const QByteArray &text)
{
    const connection::WhisperList &w = m_ctx.local.whispers;
    // Names are counted from 1, and the clamp keeps k within the slots whatever the count says.
    const int count = std::clamp(w.count, 0, connection::kWhisperSlots);
    for (int k = 1; k <= count; ++k) {
        const QByteArray &name = w.names[std::size_t(k)];
        const std::optional<QByteArray> field = connection::lengthCodedField(name);
        if (!field)
            continue; // whisper names are string[50], so this never happens
        // A failed send skips this name only.
        m_ctx.sender.sendLine(k == 1 ? "[WHISPER TO]" : "[WHISPERTOO]", *field + text);
    }
}

void ChatInput::sendSpeech(const QByteArray &text)
{
    // A line starting with '~' is not sent to the room, but the client script still receives it.
    if (!text.startsWith('~'))
        m_ctx.sender.sendLine("[ROOMSPEACH]", text);
    m_ctx.scripts.runClientScriptFile("MyTalk.pas", text, m_ctx.session.myName, {});
}

std::optional<QByteArray> ChatInput::keyUp(int virtualKey, bool shift, bool ctrl, bool alt)
{
    // The flags are only set here, never cleared, so Shift or Ctrl seen once keeps the walk off
    // until its public field is reset. Alt does not stop the walk.
    shiftDown = shiftDown || shift;
    ctrlDown = ctrlDown || ctrl;
    altDown = altDown || alt;
    ChatHistory &h = m_history;
    const int lines = int(h.lines.size());
    if (lines == 0 || ctrlDown || shiftDown)
        return std::nullopt;
    if (virtualKey == kKeyUp) {
        std::optional<QByteArray> shown;
        // With lines a, b, c, the first Up shows lines[2], c, and moves the index to 1; the second
        // shows b. At the oldest line the index stays at count - 1, so Up repeats a.
        if (h.index < h.count) {
            shown = h.lines.value(lines - 1 - h.index);
            if (h.index < h.count - 1)
                ++h.index;
        }
        h.atEnd = false;
        return shown;
    }
    if (virtualKey == kKeyDown) {
        if (h.atEnd)
            return QByteArray();
        if (h.index >= 0) {
            if (h.index > 0)
                --h.index;
            else
                h.atEnd = true;
            // After c and b the index is 2; Down lowers it to 1 and shows lines[3 - 1], c. At
            // index 0 the sum would be one past the end, so the minimum holds it at the newest
            // line. A Down at index 0 sets atEnd, and the one after that empties the input.
            return h.lines.value(std::min(lines - h.index, lines - 1));
        }
    }
    return std::nullopt;
}

bool hasAnimatedAv(const connection::RoomUserRec &user)
{
    // The clamp keeps k inside the props array; a negative count gives no frames and so false.
    const int frames = std::clamp(user.av.frameCount, 0, connection::kAvProps);
    int animated = 0;
    for (int k = 0; k < frames; ++k) {
        const int grid = user.av.props[std::size_t(k)].gridPos();
        if (grid == 0 || grid == 5)
            ++animated;
    }
    return animated >= 2;
}

ChatLineCommands::ChatLineCommands(const scripting::CommandFamilies &families, connection::ClientContext &ctx,
                                   connection::RoomView &view, connection::OwnAvatar &ownAvatar,
                                   room::ToolWindows &windows, scripting::HostServices &services)
    : TextCommands(families), m_ctx(ctx), m_view(view), m_ownAvatar(ownAvatar), m_windows(windows),
      m_services(services)
{
}

ChatLineCommands::ChatLineCommands(const scripting::CommandFamilies &families, scripting::CommandWaits &waits,
                                   connection::ClientContext &ctx, connection::RoomView &view,
                                   connection::OwnAvatar &ownAvatar, room::ToolWindows &windows,
                                   scripting::HostServices &services)
    : TextCommands(families, waits), m_ctx(ctx), m_view(view), m_ownAvatar(ownAvatar), m_windows(windows),
      m_services(services)
{
}

void ChatLineCommands::clearSprite(int slot)
{
    // The script library's ClearSprite: the server relays it to the room, this client included.
    sendLine("[CLEARBLOB#]", QByteArray::number(slot));
    m_view.requestRedraw();
}

// Unlike clearSprite, this sends no line itself; it works on the client's own user table.
void ChatLineCommands::clearAllSprites()
{
    connection::clearAllSprites(m_ctx.users);
    m_view.requestRedraw();
}

void ChatLineCommands::goNaked()
{
    m_ownAvatar.goNaked();
}

void ChatLineCommands::wearPropById(const QByteArray &id)
{
    scripting::wearPropById(m_services, id);
}

bool ChatLineCommands::hasAnimatedAv()
{
    const connection::RoomUserRec *me = m_ctx.users.at(m_ctx.users.myUserIndex());
    // A missing user record gives false. The shell:: prefix is needed because the member of the
    // same name hides the free function.
    return me && shell::hasAnimatedAv(*me);
}

void ChatLineCommands::addChatLine(const QByteArray &text)
{
    m_ctx.chat.addChatLine(text);
}

bool ChatLineCommands::sendLine(QByteArrayView tag, QByteArrayView payload)
{
    return m_ctx.sender.sendLine(tag, payload);
}

void ChatLineCommands::scrollLogToEnd()
{
    m_windows.scrollLogToEnd();
}

} // namespace qo::shell
