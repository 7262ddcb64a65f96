// SPDX-License-Identifier: GPL-3.0-or-later
// The name plates the room picture shows (see name_plates.h).
#include "room/name_plates.h"

#include <algorithm>

namespace qo::room {

// Sorts each user's name plate into one of four kinds and keeps a snapshot of the kinds and
// display boxes, so a frame can tell whether the drawn picture still holds. record() fills the
// snapshot and stale() works the same values out again from live data; both go through plateOf()
// and displayOf(), so a change there reaches both sides. A whisper outranks the time since the
// user was heard.
Plate plateOf(const connection::RoomUserRec &u, const connection::WhisperList &whispers, std::uint32_t now)
{
    if (whispers.contains(u.name))
        return Plate::Whispered;
    const std::uint32_t quiet = now - u.entryTime; // the clock wraps; so does the difference
    // A difference of 30000 is still Heard, 30001 is Quiet and 60001 is Silent.
    return quiet < 30001 ? Plate::Heard : quiet < 60001 ? Plate::Quiet : Plate::Silent;
}

QRgb plateColour(Plate plate)
{
    static constexpr QRgb kColours[4] = {qRgb(100, 100, 128), qRgb(128, 128, 72), qRgb(160, 72, 72),
                                         qRgb(162, 162, 196)};
    return kColours[static_cast<std::size_t>(plate)];
}

NamePlates::Display NamePlates::displayOf(const FrameSettings &s)
{
    return {s.showNames, s.showWhispers, s.showUsersSendingAvs, s.showUsersByeByeing};
}

void NamePlates::record(const connection::RoomUsers &users, const connection::WhisperList &whispers,
                        const FrameSettings &s, std::uint32_t now)
{
    m_display = displayOf(s);
    for (int i = 0; i < connection::kMaxRoomUsers; ++i)
        m_plates[static_cast<std::size_t>(i)] = plateOf(users[i], whispers, now);
}

bool NamePlates::stale(const connection::RoomUsers &users, const connection::WhisperList &whispers,
                       const FrameSettings &s, std::uint32_t now) const
{
    if (displayOf(s) != m_display)
        return true;
    // The cap keeps plate(i) inside the array. Since record() kept every slot, one that came into
    // range later still has a value to compare with.
    const int last = std::min(users.lastUserIndex(), connection::kMaxRoomUsers - 1);
    for (int i = 0; i <= last; ++i)
        if (plateOf(users[i], whispers, now) != plate(i))
            return true;
    return false;
}

} // namespace qo::room
