// SPDX-License-Identifier: GPL-3.0-or-later
// The spot animation's target in frame tests: state changes are written into the record (as a
// spot state change would) and noted, with the redraws (passed on to `frame` when set), web spot
// refreshes and directory rows.
#pragma once

#include "connection/room_record.h"
#include "room/frame_composer.h"
#include "room/spot_animation.h"

#include <utility>
#include <vector>

namespace qo::test {

class RecordingSpotTarget : public room::SpotAnimationTarget {
public:
    explicit RecordingSpotTarget(connection::RoomRec &room) : m_room(room) {}
    void setSpotState(int spot, int state) override
    {
        sets.emplace_back(spot, state);
        m_room.setSpotByte(spot, connection::SpotByte::State, static_cast<std::uint8_t>(state));
        requestRedraw();
    }
    void requestRedraw() override
    {
        ++redraws;
        if (frame)
            frame->requestRedraw();
    }
    void refreshWebSpot(int webSpot) override { refreshed.push_back(webSpot); }
    room::DirectoryRow directoryRow(int row) override
    {
        return row >= 0 && row < int(rows.size()) ? rows[std::size_t(row)] : room::DirectoryRow{};
    }

    std::vector<std::pair<int, int>> sets;
    std::vector<int> refreshed;
    std::vector<room::DirectoryRow> rows;
    int redraws = 0;
    room::FrameComposer *frame = nullptr;

private:
    connection::RoomRec &m_room;
};

} // namespace qo::test
