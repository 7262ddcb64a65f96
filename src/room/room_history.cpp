// SPDX-License-Identifier: GPL-3.0-or-later
// Room history and the back and forward room changes.
#include "room/room_history.h"

#include "common/line_sender.h"
#include "connection/client_context.h"
#include "connection/session_state.h"
#include "common/chat_log.h"

#include <algorithm>

namespace qo::room {

// Remembers the rooms visited in one connection and moves back or forward through them. m_count
// marks the current place and m_known the end of what is stored; goBack and goForward pick a name
// and request that room, and a later call to arrived stores it and advances m_count. A new
// connection generation clears the list first.
void RoomHistory::forConnect(std::uint32_t connectGeneration)
{
    if (m_connect != connectGeneration) {
        clear();
        m_connect = connectGeneration;
    }
}

void RoomHistory::arrived(const QByteArray &roomName, std::uint32_t connectGeneration)
{
    forConnect(connectGeneration);
    if (m_count >= kRoomHistoryEntries) {
        // Moves the oldest name to the last slot, where the new one overwrites it.
        std::rotate(m_entries.begin(), m_entries.begin() + 1, m_entries.end());
        m_count = kRoomHistoryEntries - 1;
    }
    m_entries[static_cast<std::size_t>(m_count)] = roomName;
    ++m_count;
    // Loading over an entry keeps the ones after it for Forward, as the count alone moves.
    m_known = std::max(m_known, m_count);
}

QByteArray RoomHistory::entry(int k) const
{
    if (k < 1 || k > m_known)
        return {};
    return m_entries[static_cast<std::size_t>(k - 1)];
}

std::optional<QByteArray> RoomHistory::back()
{
    if (m_count <= 1)
        return std::nullopt;
    // Drops both the current room and the target, as arrived counts the target again. With A, B, C
    // and m_count 3, the count becomes 1 and B is returned; its arrival makes it 2, while m_known
    // stays 3 so forward finds C.
    m_count -= 2;
    return entry(m_count + 1);
}

std::optional<QByteArray> RoomHistory::forward() const
{
    if (m_count >= m_known)
        return std::nullopt;
    return entry(m_count + 1);
}

namespace {

// Back or forward: the leave, then "[GOTORMNAME]"; an unsent line ends it with `failure`.
bool change(connection::RoomChange &roomChange, const QByteArray &room, const char *failure)
{
    connection::ClientContext &ctx = roomChange.context();
    roomChange.prepare(connection::RoomChange::LeaveEvent::RoomThenMe);
    ctx.session.roomScriptReady = false;
    // finishLeave runs only once the leave has been sent; a failure ends the change before it.
    if (!roomChange.sendLeft()) {
        ctx.chat.addChatLine(failure);
        return false;
    }
    roomChange.finishLeave();
    if (!ctx.sender.sendLine("[GOTORMNAME]", room)) {
        ctx.chat.addChatLine(failure);
        return false;
    }
    return true;
}

} // namespace

bool goBack(RoomHistory &history, connection::RoomChange &roomChange)
{
    history.forConnect(roomChange.context().session.connectGeneration);
    const auto room = history.back();
    return room && change(roomChange, *room, "Error going back.");
}

bool goForward(RoomHistory &history, connection::RoomChange &roomChange)
{
    history.forConnect(roomChange.context().session.connectGeneration);
    const auto room = history.forward();
    return room && change(roomChange, *room, "Error going forward.");
}

} // namespace qo::room
