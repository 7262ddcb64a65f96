// SPDX-License-Identifier: GPL-3.0-or-later
// The chat input line's key handlers.
#include "shell/chat_input.h"

#include "connection/field_length.h"

#include <QTimer>

#include <algorithm>

namespace qo::shell {

void ChatHistory::add(const QByteArray &line)
{
    lines.append(line);
    index = 0;
    ++count;
    atEnd = false;
}

ChatInput::ChatInput(Hooks hooks) : m_hooks(std::move(hooks)) {}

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
    // 1.-3.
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
    // 4.-5.
    m_history.add(text);
    m_queue.push_back(std::exchange(text, {}));
    pump();
    return 0;
}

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
    auto fn = [this, alive = std::weak_ptr<int>(m_alive), then = std::move(then)] {
        if (!alive.lock())
            return; // the input line is gone
        then();
        done();
    };
    if (m_hooks.after)
        m_hooks.after(200, std::move(fn));
    else
        QTimer::singleShot(200, std::move(fn));
}

void ChatInput::done()
{
    m_busy = false;
    pump();
}

void ChatInput::talkMonitors(const QByteArray &text)
{
    const connection::RoomRec *room = m_hooks.room;
    if (!room)
        return;
    const QByteArray lower = text.toLower();
    auto pass = [&](int kind, const std::function<void(int, int)> &set) {
        if (!set)
            return;
        for (int spot = 1; spot <= connection::kSpotCount; ++spot) {
            if (room->spotByte(spot, connection::SpotByte::Kind) != kind)
                continue;
            const int target = room->spotByte(spot, connection::SpotByte::Target);
            if (target < 1 || target > connection::kRoomTableSize)
                continue;
            const QByteArray label = room->labelText(target);
            if (label == "*" || label.toLower() == lower)
                set(spot, room->spotByte(spot, connection::SpotByte::TargetValue));
        }
    };
    pass(31, m_hooks.setSpotToState);
    pass(32, m_hooks.setSpotToStateLocally);
}

void ChatInput::handle(QByteArray text)
{
    // 6.-9.
    talkMonitors(text);
    text = replaceWholeLine(text);
    if (text.startsWith('@') && text.endsWith('@'))
        text += ' ';
    if (text.startsWith('/'))
        text[0] = '\'';
    // 10.-11.
    if (scripting::isCommandLine(text)) {
        if (m_hooks.commands)
            m_hooks.commands->dispatch(text);
        return;
    }
    const bool ready = m_hooks.roomScriptReady && m_hooks.roomScriptReady();
    const QByteArray me = m_hooks.myName ? m_hooks.myName() : QByteArray();
    connection::WhisperList *w = m_hooks.whispers;
    if (w && w->count < 0)
        w->count = 0;
    // 12.
    if (w && w->count > 0) {
        if (m_hooks.showWhisperImage)
            m_hooks.showWhisperImage();
        if (ready && m_hooks.scripts) {
            m_hooks.scripts->runRoomScript(9, text, me, {});
            wait([this, text] { sendWhispers(text); });
            return;
        }
        sendWhispers(text);
        return;
    }
    // 13.
    if (ready && m_hooks.scripts) {
        m_hooks.scripts->runRoomScript(2, text, me, {});
        wait([this, text] { sendSpeech(text); });
        return;
    }
    sendSpeech(text);
}

void ChatInput::sendWhispers(const QByteArray &text)
{
    connection::WhisperList *w = m_hooks.whispers;
    if (!w || !m_hooks.sender)
        return;
    const int count = std::clamp(w->count, 0, connection::kWhisperSlots);
    for (int k = 1; k <= count; ++k) {
        const QByteArray &name = w->names[std::size_t(k)];
        const std::optional<QByteArray> field = connection::lengthCodedField(name);
        if (!field)
            continue; // whisper names are string[50], so this never happens
        // A failed send skips this name only.
        m_hooks.sender->sendLine(k == 1 ? "[WHISPER TO]" : "[WHISPERTOO]", *field + text);
    }
}

void ChatInput::sendSpeech(const QByteArray &text)
{
    if (!text.startsWith('~') && m_hooks.sender)
        m_hooks.sender->sendLine("[ROOMSPEACH]", text);
    if (m_hooks.loadClientScript && m_hooks.scripts) {
        if (std::optional<QByteArray> script = m_hooks.loadClientScript("MyTalk.pas"))
            m_hooks.scripts->runClientScript(*script, text, m_hooks.myName ? m_hooks.myName() : QByteArray(), {});
    }
}

std::optional<QByteArray> ChatInput::keyUp(int virtualKey, bool shift, bool ctrl, bool alt)
{
    shiftDown = shiftDown || shift;
    ctrlDown = ctrlDown || ctrl;
    altDown = altDown || alt;
    ChatHistory &h = m_history;
    const int lines = int(h.lines.size());
    if (lines == 0 || ctrlDown || shiftDown)
        return std::nullopt;
    if (virtualKey == kKeyUp) {
        std::optional<QByteArray> shown;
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
            return h.lines.value(std::min(lines - h.index, lines - 1));
        }
    }
    return std::nullopt;
}

bool hasAnimatedAv(const connection::RoomUserRec &user)
{
    const int frames = std::clamp(user.av.frameCount, 0, connection::kAvProps);
    int animated = 0;
    for (int k = 0; k < frames; ++k) {
        const int grid = user.av.props[std::size_t(k)].gridPos();
        if (grid == 0 || grid == 5)
            ++animated;
    }
    return animated >= 2;
}

void ChatLineCommands::clearSprite(int slot)
{
    // The script library's ClearSprite: the server relays it to the room, this client included.
    sendLine("[CLEARBLOB#]", QByteArray::number(slot));
    if (m_hooks.requestRedraw)
        m_hooks.requestRedraw();
}

void ChatLineCommands::clearAllSprites()
{
    if (m_hooks.users)
        connection::clearAllSprites(*m_hooks.users);
    if (m_hooks.requestRedraw)
        m_hooks.requestRedraw();
}

void ChatLineCommands::goNaked()
{
    if (m_hooks.goNaked)
        m_hooks.goNaked();
}

void ChatLineCommands::wearPropById(const QByteArray &id)
{
    if (m_hooks.wearPropById)
        m_hooks.wearPropById(id);
}

bool ChatLineCommands::hasAnimatedAv()
{
    connection::RoomUsers *users = m_hooks.users;
    const connection::RoomUserRec *me = users ? users->at(users->myUserIndex()) : nullptr;
    return me && shell::hasAnimatedAv(*me);
}

void ChatLineCommands::addChatLine(const QByteArray &text)
{
    if (m_hooks.chat)
        m_hooks.chat->addChatLine(text);
}

bool ChatLineCommands::sendLine(QByteArrayView tag, QByteArrayView payload)
{
    return m_hooks.sender && m_hooks.sender->sendLine(tag, payload);
}

void ChatLineCommands::scrollLogToEnd()
{
    if (m_hooks.scrollLogToEnd)
        m_hooks.scrollLogToEnd();
}

} // namespace qo::shell
