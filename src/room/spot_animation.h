// SPDX-License-Identifier: GPL-3.0-or-later
// Spot animation, once per frame before composition: timed spots switch a spot after a delay,
// animated spots step through their states, web spots refresh, and counter, name and directory
// spots write live texts into the room's labels.
//
// Timers count frames (-1 stopped); a spot's delay is that of its current state. Every state
// change goes through `setSpotState` once per frame with the final state, so the states a
// ping-pong turns on never show. States stay within 0..200.
#pragma once

#include "connection/room_record.h"

#include <QByteArray>
#include <array>
#include <functional>

namespace qo::room {

// One row of the connect window's server directory: found-servers columns 0..3 and the servers
// grid's column 6 ("Yes" or other). Missing rows are empty.
struct DirectoryRow {
    QByteArray name, col1, col2, address;
    QByteArray col6;
};

struct SpotAnimationHooks {
    // SetSpotState; without it the state is written into the record and a redraw requested.
    std::function<void(int spot, int state)> setSpotState;
    std::function<void()> requestRedraw;
    std::function<bool()> webSpotsAllowed;
    std::function<bool(int webSpot)> webSpotShowsFlash; // a ".swf" spot is not refreshed
    std::function<void(int webSpot)> refreshWebSpot;
    std::function<DirectoryRow(int row)> directoryRow; // row 0..9
};

struct SpotAnimationInputs {
    int roomCount = 0;
    QByteArray myName;
    bool suppressAnimation = false;   // "Room Anims Off"
    bool roomEditorShowing = false;
};

class SpotAnimator {
public:
    explicit SpotAnimator(SpotAnimationHooks hooks = {});

    // Room loading and the editor's test button: timers -1, directions forward.
    void reset();
    void step(connection::RoomRec &room, const SpotAnimationInputs &in);

    int timer(int spot) const { return m_timers[static_cast<std::size_t>(spot)]; }
    void setTimer(int spot, int t) { m_timers[static_cast<std::size_t>(spot)] = t; }
    int direction(int spot) const { return m_directions[static_cast<std::size_t>(spot)]; }
    void setDirection(int spot, int d) { m_directions[static_cast<std::size_t>(spot)] = d; }

    SpotAnimationHooks &hooks() { return m_hooks; }

private:
    void setState(connection::RoomRec &room, int spot, int state);
    void timed(connection::RoomRec &room, int spot, int state, int d);
    void loop(connection::RoomRec &room, int spot, int state, int d);
    void slide(connection::RoomRec &room, int spot, int state, int d);
    void webRefresh(connection::RoomRec &room, int spot, int d);
    void directory(connection::RoomRec &room, int spot);

    SpotAnimationHooks m_hooks;
    std::array<int, connection::kSpotCount + 1> m_timers{};     // [1..64]
    std::array<int, connection::kSpotCount + 1> m_directions{}; // 1 forward, 0 backward
};

} // namespace qo::room
