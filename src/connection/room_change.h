// SPDX-License-Identifier: GPL-3.0-or-later
// Leaving the room in view: the steps every room change shares, whether the server sends me
// elsewhere, I take a door, follow a link, walk the room history, start a tour or pop out and back
// in. Callers add what differs between them: whether the room script's ready flag drops, what an
// unsent line does, and the line that asks for the next room.
#pragma once

#include <QByteArray>
#include <QString>

namespace qo::connection {

struct ClientContext;
class RoomMedia;
class RoomView;

class RoomChange {
public:
    // The room script's leave event (6) before "[LEFT ROOM ]", while the room script is ready.
    enum class LeaveEvent {
        None,           // no event
        RoomThenMe,     // with the room's name and my name
        MeThenRoom,     // with my name and the room's name (a tour's start)
        RoomThenSender, // with the room's name and the line's sender (the server moves me)
    };

    RoomChange(ClientContext &ctx, RoomMedia &media, RoomView &view);

    // My AV kept for the next room (it is announced again after the arrival) and the room's media
    // stopped: all a short change by room number does before it leaves.
    void keepAvAndStopMedia();
    // keepAvAndStopMedia, then the sign-on event no longer pending, this room remembered as the
    // last room, and the leave event.
    void prepare(LeaveEvent event, const QByteArray &sender = {});
    // "[LEFT ROOM ]"; false, with the writer's reason in `error`, when it could not be sent.
    bool sendLeft(QString *error = nullptr);
    // After the leave: the view, the room record and the user records reset; only my slot left.
    void finishLeave();

    // The state, writer and chat log the callers' own steps use.
    ClientContext &context() { return m_ctx; }

private:
    ClientContext &m_ctx;
    RoomMedia &m_media;
    RoomView &m_view;
};

} // namespace qo::connection
