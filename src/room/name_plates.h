// SPDX-License-Identifier: GPL-3.0-or-later
// What the room picture shows of the users' names: each plate's colour and the display boxes the
// names and tell-tales were last composed with. The whisper list, the clock (the time since a
// user was last heard from) and the boxes change that without anyone asking for a redraw, so the
// frame compares it with what it drew and recomposes when it went stale. Main thread only.
#pragma once

#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "room/frame_settings.h"

#include <QRgb>
#include <array>
#include <cstdint>

namespace qo::room {

// A plate: whispered to, or by the time since the user was last heard from: below 30001 ms
// (heard), below 60001 ms (quiet), longer (silent).
enum class Plate : std::uint8_t { Heard, Quiet, Silent, Whispered };

Plate plateOf(const connection::RoomUserRec &u, const connection::WhisperList &whispers, std::uint32_t now);
// The plate's fill: (100, 100, 128), (128, 128, 72), (160, 72, 72), whispered (162, 162, 196).
QRgb plateColour(Plate plate);

class NamePlates {
public:
    // Keeps what a composition at `now` draws: the plates of every slot and the display boxes.
    void record(const connection::RoomUsers &users, const connection::WhisperList &whispers, const FrameSettings &s,
                std::uint32_t now);
    // True when the boxes or a plate of slots 0..LastUserIndex differ from what was kept.
    bool stale(const connection::RoomUsers &users, const connection::WhisperList &whispers, const FrameSettings &s,
               std::uint32_t now) const;
    // The plate kept for slot i (0..23).
    Plate plate(int i) const { return m_plates[static_cast<std::size_t>(i)]; }

private:
    struct Display {
        bool names = false, whispers = false, sending = false, byeBye = false;
        friend bool operator==(const Display &, const Display &) = default;
    };
    static Display displayOf(const FrameSettings &s);

    Display m_display;
    std::array<Plate, connection::kMaxRoomUsers> m_plates{};
};

} // namespace qo::room
