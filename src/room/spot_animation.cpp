// SPDX-License-Identifier: GPL-3.0-or-later
// Spot animation (see spot_animation.h).
#include "room/spot_animation.h"

#include <algorithm>

namespace qo::room {

using connection::RoomRec;
using connection::SpotByte;
using connection::StateByte;
using connection::StateWord;

namespace {

// A state past 200 has no picture.
bool hasPicture(const RoomRec &room, int spot, int state)
{
    // The range test comes first so that the image byte is read only for a valid state. Callers
    // pass state + 1, which is 201 when a spot stands at 200.
    return RoomRec::validState(state) && room.stateByte(spot, state, StateByte::Image) != 0;
}

} // namespace

SpotAnimator::SpotAnimator(SpotAnimationTarget &target) : m_target(target)
{
    // Needed because the member initialisers leave the directions at 0, which means backward;
    // reset() sets them to forward.
    reset();
}

void SpotAnimator::reset()
{
    m_timers.fill(0);
    m_directions.fill(1);
}

void SpotAnimator::setState(int spot, int state)
{
    // The value can come straight from a record byte, which holds up to 255: a stored 230 becomes
    // 200.
    m_target.setSpotState(spot, std::clamp(state, 0, connection::kMaxState));
}

void SpotAnimator::timed(RoomRec &room, int spot, int state, int d)
{
    int &t = m_timers[static_cast<std::size_t>(spot)];
    // A stopped timer stays stopped until a state change or reset() puts it back to 0, so each
    // delay fires once.
    if (t < 0)
        return;
    ++t;
    // The count goes up before the test, so delays 0 and 1 both fire on the first frame and a
    // delay of 3 on the third.
    if (d <= t) {
        // The stop is written before the state change because SetSpotState restarts the changed
        // spot's timer. In the other order a spot that targets itself would stay stopped after its
        // first switch.
        t = -1;
        const int target = room.stateWord(spot, state, StateWord::Target) & 0xFF;
        if (RoomRec::validSpot(target))
            setState(target, room.stateByte(spot, state, StateByte::Value));
    }
}

void SpotAnimator::loop(RoomRec &room, int spot, int state, int d)
{
    int &t = m_timers[static_cast<std::size_t>(spot)];
    ++t;
    if (d <= t) {
        t = 0;
        int next = state + 1;
        // The first state without a picture ends the cycle: with pictures in 1 to 3 the spot shows
        // 1, 2, 3, 1. It wraps to 1, not 0, so state 0 is never part of the loop.
        if (!hasPicture(room, spot, next))
            next = 1;
        setState(spot, next);
    }
}

void SpotAnimator::slide(RoomRec &room, int spot, int state, int d)
{
    int &t = m_timers[static_cast<std::size_t>(spot)];
    int &dir = m_directions[static_cast<std::size_t>(spot)];
    ++t;
    if (d > t)
        return;
    t = 0;
    int next;
    // With pictures in states 1 to 3 the spot shows 1, 2, 3, 2, 1, 2. At 3 going forward, state 4
    // has no picture, so it steps to 2 and turns; at 1 going backward, 0 is out of bounds, so it
    // goes to 2 and turns again. The end states are not shown twice.
    if (dir == 1) {
        next = state + 1;
        if (!hasPicture(room, spot, next)) {
            next = state - 1; // the turn: state + 1 - 2
            dir = 0;
        }
    } else {
        next = state - 1;
        if (next <= 0) {
            next = 2;
            dir = 1;
        }
    }
    // From state 0 with no picture in state 1, the turn gives -1, which is held at 0.
    setState(spot, std::max(next, 0));
}

void SpotAnimator::webRefresh(RoomRec &room, int spot, int d)
{
    int &t = m_timers[static_cast<std::size_t>(spot)];
    ++t;
    // A delay of 0 never refreshes. With a delay of 10 the first refresh comes when the timer
    // reaches 90.
    if (d > 0 && t >= 9 * d) {
        m_target.requestRedraw();
        // Here -1 does not stop the timer, since this method never tests for it; it only makes the
        // next round one frame longer, 91 frames for a delay of 10.
        t = -1;
        const int web = room.spotByte(spot, SpotByte::Target);
        if (web >= 1 && web <= connection::kWebSpotCount)
            m_target.refreshWebSpot(web);
    }
}

void SpotAnimator::directory(RoomRec &room, int spot)
{
    const int target = room.spotByte(spot, SpotByte::Target);
    int h = room.spotByte(spot, SpotByte::TargetValue);
    // The spot's value byte is the row height in pixels; 0 falls back to 20.
    if (h < 1)
        h = 20;
    const connection::SpotRect r = room.spotRect(spot);
    for (int row = 0; row < 10; ++row) {
        const DirectoryRow d = m_target.directoryRow(row);
        // Overwrites the room's URLs 1 to 10, so that each row's labels can point at its server's
        // address through their Url byte.
        room.setUrl(row + 1, d.address);
        const bool flagged = d.col6 == "Yes";
        const QByteArray texts[3] = {d.name, d.col2, d.col1};
        const int dx[3] = {0, 35, 80};
        for (int col = 0; col < 3; ++col) {
            // Labels are numbered column by column, ten to a column: a target of 5 puts the names
            // in 5 to 14, col2 in 15 to 24 and col1 in 25 to 34. Numbers past the label table are
            // skipped; step() has already ruled out a target of 0.
            const int n = target + col * 10 + row;
            if (n > connection::kRoomTableSize)
                continue;
            using connection::LabelByte;
            room.setLabelByte(n, LabelByte::Visible, 1);
            room.setLabelByte(n, LabelByte::Url, static_cast<std::uint8_t>(row + 1));
            room.setLabelByte(n, LabelByte::A, 255);
            // Flagged rows come out red (255, 64, 64), the others green (64, 255, 64).
            room.setLabelByte(n, LabelByte::R, flagged ? 255 : 64);
            room.setLabelByte(n, LabelByte::G, flagged ? 64 : 255);
            room.setLabelByte(n, LabelByte::B, 64);
            room.setLabelY(n, static_cast<std::int16_t>(r.y + row * h));
            room.setLabelX(n, static_cast<std::int16_t>(r.x + dx[col]));
            room.setLabelText(n, texts[col]);
        }
    }
}

void SpotAnimator::step(RoomRec &room, const SpotAnimationInputs &in)
{
    for (int spot = 1; spot <= connection::kSpotCount; ++spot) {
        // Read inside the loop, so a state that a lower-numbered spot has just changed in the
        // record counts in this same frame.
        const int kind = room.spotByte(spot, SpotByte::Kind);
        const int state = room.spotByte(spot, SpotByte::State);
        // The state byte can hold more than 200, and the delay is read only for a valid state. An
        // animated spot at such a state gets delay 0 and returns to a valid state at its next
        // step.
        const int d = RoomRec::validState(state) ? room.stateWord(spot, state, StateWord::Delay) : 0;
        const int target = room.spotByte(spot, SpotByte::Target);
        switch (kind) {
        case 0:
            timed(room, spot, state, d);
            break;
        case 124:
            if (!in.roomEditorShowing)
                timed(room, spot, state, d);
            break;
        case 231:
            if (state > 0)
                webRefresh(room, spot, d);
            break;
        case 10:
        case 12:
            // Kinds 10 and 11 run from any state, while 12 and 13 rest in state 0 until something
            // moves them out of it. While animation is suppressed the timers do not count, so they
            // go on from where they stood.
            if (!in.suppressAnimation && (kind == 10 || state > 0))
                loop(room, spot, state, d);
            break;
        case 11:
        case 13:
            if (!in.suppressAnimation && (kind == 11 || state > 0))
                slide(room, spot, state, d);
            break;
        case 202:
            if (target > 0 && target <= connection::kRoomTableSize)
                room.setLabelText(target, QByteArray::number(in.roomCount));
            break;
        case 203:
            if (target > 0 && target <= connection::kRoomTableSize)
                room.setLabelText(target, in.myName);
            break;
        case 204:
            if (target > 0)
                directory(room, spot);
            break;
        default:
            break;
        }
    }
}

} // namespace qo::room
