// SPDX-License-Identifier: GPL-3.0-or-later
// The room list's find and the lists' room change.
#include "tools/room_list_change.h"

#include "common/line_sender.h"
#include "connection/client_context.h"
#include "connection/room_change.h"
#include "connection/room_record.h"
#include "connection/script_host.h"
#include "connection/session_state.h"

namespace qo::tools {

namespace {

// Finds rows in the room list and carries out the leaving steps and the request for the next room
// in a fixed order.
QByteArray upperAscii(QByteArrayView text)
{
    QByteArray out = text.toByteArray();
    for (char &c : out) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    }
    return out;
}

} // namespace

std::vector<RoomRow> findRooms(const std::vector<RoomRow> &rooms, QByteArrayView find)
{
    std::vector<RoomRow> found;
    // Only a lone "*" is special; in a longer text it is matched as an ordinary character.
    const bool all = find == "*";
    const QByteArray wanted = upperAscii(find);
    for (const RoomRow &row : rooms) {
        if (all || upperAscii(row[1]).contains(wanted))
            found.push_back(row);
    }
    return found;
}

void changeRoomFromList(connection::RoomChange &change, TourEnd &tour, bool endTour, QByteArrayView tag,
                        QByteArrayView payload)
{
    connection::ClientContext &ctx = change.context();
    connection::SessionState &s = ctx.session;
    if (endTour) {
        // The tour ends before prepare() starts the leave.
        tour.endTour();
        change.prepare(connection::RoomChange::LeaveEvent::RoomThenMe);
    } else {
        // The last room and the pending sign-on stay as they were.
        change.keepAvAndStopMedia();
        // Must run before the flag is cleared below.
        if (s.roomScriptReady)
            ctx.scripts.runRoomScript(6, ctx.room.name(), s.myName, {});
    }
    s.roomScriptReady = false;
    // Read once, so both lines follow the same answer even if the connection changes in between.
    const bool connected = s.connected.load();
    if (connected)
        change.sendLeft();
    // Runs offline too, and before the request for the next room goes out.
    change.finishLeave();
    if (connected)
        ctx.sender.sendLine(tag, payload);
}

} // namespace qo::tools
