// SPDX-License-Identifier: GPL-3.0-or-later
// The room sprite table's operations.
#include "connection/room_sprites.h"

#include <algorithm>

namespace qo::connection {

namespace {
// Clearing writes this value and out-of-range reads return it, so a reader sees the same for both.
constexpr RoomSprite kCleared{0, -100, -100, 0, 0};
}

void placeRoomSprite(RoomSprites &t, int n, int blob, qint64 x, qint64 y, qint64 z)
{
    // A number out of range lands on the nearest end, so 0 writes entry 1; clearRoomSprite ignores
    // such numbers instead.
    n = std::clamp(n, 1, kRoomSpriteSlots);
    RoomSprite &s = t.entries[static_cast<std::size_t>(n)];
    // Wraps rather than saturates: 65535 becomes -1.
    s.x = static_cast<std::int16_t>(static_cast<std::uint16_t>(x));
    s.y = static_cast<std::int16_t>(static_cast<std::uint16_t>(y));
    s.z = static_cast<std::uint8_t>(z);
    s.blob = static_cast<std::uint8_t>(std::clamp(blob, 1, kRoomBlobSlots));
    s.inUse = 1;
    // Only grows here, and clearing a single entry leaves it, so it can exceed the highest entry
    // in use.
    t.count = std::max(t.count, n);
}

void clearRoomSprite(RoomSprites &t, int n)
{
    if (n >= 1 && n <= kRoomSpriteSlots)
        t.entries[static_cast<std::size_t>(n)] = kCleared;
}

void clearRoomSprites(RoomSprites &t)
{
    for (int n = 1; n <= kRoomSpriteSlots; ++n)
        t.entries[static_cast<std::size_t>(n)] = kCleared;
    t.count = 0;
}

RoomSprite roomSprite(const RoomSprites &t, int n)
{
    return n >= 1 && n <= kRoomSpriteSlots ? t.entries[static_cast<std::size_t>(n)] : kCleared;
}

} // namespace qo::connection
