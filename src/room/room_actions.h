// SPDX-License-Identifier: GPL-3.0-or-later
// What a click or a typed line does to the room beyond its record: a spot's state change with its
// link, medium and redraw, and following a link. The client's composition root implements it over
// the room's spot states and its link router.
#pragma once

#include <QByteArrayView>

namespace qo::room {

class RoomActions {
public:
    virtual ~RoomActions() = default;
    // Here only: spot 1..64 takes `state` (0..200), its link is followed, its sound
    // played and the room redrawn; nothing is sent.
    virtual void setSpotState(int spot, int state) = 0;
    // Follows a server, room, prop or web link (Windows-1252 bytes in their own case).
    virtual void followLink(QByteArrayView url) = 0;
};

} // namespace qo::room
