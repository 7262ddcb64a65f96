// SPDX-License-Identifier: GPL-3.0-or-later
// The shared steps of leaving a room.
#include "connection/room_change.h"

#include "common/line_sender.h"
#include "connection/client_context.h"
#include "connection/room_media.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "connection/room_view.h"
#include "connection/script_host.h"
#include "connection/session_state.h"

namespace qo::connection {

// Performs the common steps of leaving a room, meant to run as prepare, sendLeft, finishLeave.
// prepare has to come first: it saves my AV and the room's name from records that finishLeave
// resets, and gives the room script its leave event while the room is still in place.
RoomChange::RoomChange(ClientContext &ctx, RoomMedia &media, RoomView &view) : m_ctx(ctx), m_media(media), m_view(view)
{
}

void RoomChange::keepAvAndStopMedia()
{
    RoomUsers &users = m_ctx.users;
    if (const RoomUserRec *me = users.at(users.myUserIndex()))
        users.savedAv = me->av;
    m_media.stopRoomMedia();
}

void RoomChange::prepare(LeaveEvent event, const QByteArray &sender)
{
    keepAvAndStopMedia();
    SessionState &s = m_ctx.session;
    s.signOnPending = false;
    const QByteArray room = m_ctx.room.name();
    s.lastRoomName = room;
    // The last room's name is already stored here, so it is updated even when no script is ready
    // to hear the event.
    if (!s.roomScriptReady)
        return;
    switch (event) {
    case LeaveEvent::None: break;
    case LeaveEvent::RoomThenMe: m_ctx.scripts.runRoomScript(6, room, s.myName, {}); break;
    case LeaveEvent::MeThenRoom: m_ctx.scripts.runRoomScript(6, s.myName, room, {}); break;
    case LeaveEvent::RoomThenSender: m_ctx.scripts.runRoomScript(6, room, sender, {}); break;
    }
}

bool RoomChange::sendLeft(QString *error)
{
    return m_ctx.sender.sendLine("[LEFT ROOM ]", {}, error);
}

void RoomChange::finishLeave()
{
    resetRoomView(m_ctx.users, m_ctx.local, m_ctx.room, m_view, m_media);
    m_ctx.users.setLastUserIndex(0);
}

} // namespace qo::connection
