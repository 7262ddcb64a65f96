// SPDX-License-Identifier: GPL-3.0-or-later
// The room list's find and the room change that the room and user lists share: my AV kept, the
// room's media stopped, the tour ended and this room remembered (from the found list and the user
// list only), the room script's leave event, "[LEFT ROOM ]", the view reset, then the line that
// asks for the next room. The two lines go out only while connected; the local steps always run.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <vector>

namespace qo::connection {
class RoomChange;
}

namespace qo::tools {

// What ends a tour beyond the room change: the list tags' tour flag and the log window's bands.
class TourEnd {
public:
    virtual ~TourEnd() = default;
    virtual void endTour() = 0;
};

// A room row: users, name, number (hidden).
using RoomRow = std::array<QByteArray, 3>;

// The rows whose ASCII-upper-cased name holds the upper-cased find text ("*": every row), in order.
std::vector<RoomRow> findRooms(const std::vector<RoomRow> &rooms, QByteArrayView find);

// `endTour`: the tour ends and this room becomes the last room first. `tag` + `payload` asks for
// the next room ("[GOTORMNAME]" + name, "[ENTER ROOM]" + number).
void changeRoomFromList(connection::RoomChange &change, TourEnd &tour, bool endTour, QByteArrayView tag,
                        QByteArrayView payload);

} // namespace qo::tools
