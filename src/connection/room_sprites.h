// SPDX-License-Identifier: GPL-3.0-or-later
// The one set of operations on the room sprite table, for the server's sprite lines and the room
// scripts' local routines alike. Main thread only.
#pragma once

#include "connection/room_reset.h"

namespace qo::connection {

// Entry n (clamped to 1..256) in use with picture `blob` (clamped to 1..64), X and Y as their low
// 16 bits (signed) and Z as its low byte; the highest entry in use follows.
void placeRoomSprite(RoomSprites &table, int n, int blob, qint64 x, qint64 y, qint64 z);
// Entry n (1..256) cleared: -100, -100, Z 0, picture 0, not in use. Others: nothing.
void clearRoomSprite(RoomSprites &table, int n);
// Every entry cleared and none in use.
void clearRoomSprites(RoomSprites &table);
// Entry n; a cleared entry outside 1..256.
RoomSprite roomSprite(const RoomSprites &table, int n);

} // namespace qo::connection
