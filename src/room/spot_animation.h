// SPDX-License-Identifier: GPL-3.0-or-later
// Spot animation, once per frame before composition: timed spots switch a spot after a delay,
// animated spots step through their states, web spots refresh, and counter, name and directory
// spots write live texts into the room's labels.
//
// Timers count frames (-1 stopped, 0 after a room load or a state change); a spot's delay is that
// of its current state. Every state change goes through SetSpotState once per frame with the
// final state, so the states a ping-pong turns on never show. States stay within 0..200.
#pragma once

#include "connection/room_record.h"

#include <QByteArray>
#include <array>

namespace qo::room {

// One row of the connect window's server directory: found-servers columns 0..3 and the servers
// grid's column 6 ("Yes" or other). Missing rows are empty.
struct DirectoryRow {
    QByteArray name, col1, col2, address;
    QByteArray col6;
};

// What spot animation changes beyond the room record. The composition root implements it over
// the room's spot states, web spots and the connect window's server directory.
class SpotAnimationTarget {
public:
    virtual ~SpotAnimationTarget() = default;
    // SetSpotState: spot 1..64, state 0..200; it requests the redraw itself.
    virtual void setSpotState(int spot, int state) = 0;
    // RedrawFlag := "True".
    virtual void requestRedraw() = 0;
    // Web spot 1..4 shows its page again, unless web spots are not allowed or it shows Flash.
    virtual void refreshWebSpot(int webSpot) = 0;
    // Row 0..9 of the server directory; missing rows are empty.
    virtual DirectoryRow directoryRow(int row) = 0;
};

struct SpotAnimationInputs {
    int roomCount = 0;
    QByteArray myName;
    bool suppressAnimation = false;   // "Room Anims Off"
    bool roomEditorShowing = false;
};

// SpotTimers and SpotDirections live here, the one table that state changes, room loading, the
// editor's test button and the frame's step all use.
class SpotAnimator {
public:
    explicit SpotAnimator(SpotAnimationTarget &target);

    // Room loading and the editor's test button: timers 0, directions forward.
    void reset();
    void step(connection::RoomRec &room, const SpotAnimationInputs &in);

    int timer(int spot) const { return m_timers[static_cast<std::size_t>(spot)]; }
    void setTimer(int spot, int t) { m_timers[static_cast<std::size_t>(spot)] = t; }
    int direction(int spot) const { return m_directions[static_cast<std::size_t>(spot)]; }
    void setDirection(int spot, int d) { m_directions[static_cast<std::size_t>(spot)] = d; }

private:
    void setState(int spot, int state);
    void timed(connection::RoomRec &room, int spot, int state, int d);
    void loop(connection::RoomRec &room, int spot, int state, int d);
    void slide(connection::RoomRec &room, int spot, int state, int d);
    void webRefresh(connection::RoomRec &room, int spot, int d);
    void directory(connection::RoomRec &room, int spot);

    SpotAnimationTarget &m_target;
    std::array<int, connection::kSpotCount + 1> m_timers{};     // [1..64]
    std::array<int, connection::kSpotCount + 1> m_directions{}; // 1 forward, 0 backward
};

} // namespace qo::room
