// SPDX-License-Identifier: GPL-3.0-or-later
// Sprite routines that the dispatcher and the room view also call directly, on the main thread.
#pragma once

#include "scripting/host_services.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace qo::scripting {

// ClearSprite: "[CLEARBLOB#]" + n, n clamped to 1..32; redraw.
void clearSprite(HostServices &s, int n);
// The next three are the routines' own lines: a line the writer refuses ends the run
// (script_writes.h).
// ClearSprites: "[CLEARBLOBS]"; redraw.
void clearSprites(HostServices &s);
// SpriteXYZ: "[SETSPRITE#]" + sprite (1..32) + "," + picture (1..8) + "@" + X + "," + Y + "," + Z;
// redraw.
void spriteXyz(HostServices &s, int sprite, int blob, int x, int y, int z);
// SpritesXYZ: "[SETSPRITES]" + the list in its 32-entry form, nothing clamped; redraw.
void spritesXyz(HostServices &s, const QByteArray &list);
// For "[CLEARBLOB#]": the named user's 32 sprites hidden, the planes of blob 1..8 blanked (its ID
// stays), sprite count 0; redraw. An unknown name or a blob outside 1..8 changes nothing.
void clearUserSprite(HostServices &s, int blob, QByteArrayView userName);
// For "[CLEARBLOBS]": the same for all 8 blobs.
void clearUserSprites(HostServices &s, QByteArrayView userName);
// Reads blobs/<name>.blb, copies it into the cache under its ID when not there yet and offers it
// as my sprite picture n (clamped to 1..8). A missing file does nothing; a refused name is logged.
void createSpriteByName(HostServices &s, QByteArrayView name, int n);

// Script texts that become file names pass the one validator; a refused one is logged as
// "Script file name refused: " + name and the routine answers as for a missing file.
void logRefusedName(HostServices &s, QByteArrayView name);
// Cache/<id>.blb when the cache holds that blob; a refused ID is logged.
std::optional<QString> cachedBlob(HostServices &s, QByteArrayView id);
// blobs/<name>.blb (found without regard to case), existing or not; a refused name is logged.
std::optional<QString> namedBlobPath(HostServices &s, QByteArrayView name);

} // namespace qo::scripting
