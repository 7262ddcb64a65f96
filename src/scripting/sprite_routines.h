// SPDX-License-Identifier: GPL-3.0-or-later
// Sprite routines that the dispatcher and the room view also call directly, on the main thread.
#pragma once

#include "scripting/host_services.h"

#include <QByteArrayView>

namespace qo::scripting {

// ClearSprite: "[CLEARBLOB#]" + n, n clamped to 1..32; redraw.
void clearSprite(HostServices &s, int n);
// For "[CLEARBLOB#]": the named user's 32 sprites hidden, the planes of blob 1..8 blanked (its ID
// stays), sprite count 0; redraw. An unknown name or a blob outside 1..8 changes nothing.
void clearUserSprite(HostServices &s, int blob, QByteArrayView userName);
// For "[CLEARBLOBS]": the same for all 8 blobs.
void clearUserSprites(HostServices &s, QByteArrayView userName);
// Reads blobs/<name>.blb, copies it into the cache under its ID when not there yet and offers it
// as my sprite picture n (clamped to 1..8). A missing file does nothing; a refused name is logged.
void createSpriteByName(HostServices &s, QByteArrayView name, int n);

} // namespace qo::scripting
