// SPDX-License-Identifier: GPL-3.0-or-later
// User sprite routines: clearing sprites and offering blobs.
#include "scripting/sprite_routines.h"

#include "avatars/record_file.h"
#include "common/app_dir.h"
#include "common/file_names.h"
#include "common/text_codec.h"
#include "connection/room_reset.h"
#include "scripting/entry_lists.h"
#include "scripting/routine_adapter.h"
#include "scripting/script_writes.h"

#include <QFileInfo>

namespace qo::scripting {

// Sends the sprite lines of the script library, offers picture files to the room and applies a
// clear to another user's record. The sending routines clamp or pad their numbers, write one
// tagged line and, when it concerns sprites on show, ask for a redraw. The two clearing routines
// that take a user name send nothing and change the stored user record instead. Offering a picture
// goes from a name to a file, from the file's content to an ID, and then through the cache to the
// line that carries the ID. The adapters near the end bind these functions to the script
// declarations.
void clearSprite(HostServices &s, int n)
{
    s.send("[CLEARBLOB#]", QByteArray::number(clampTo(n, 1, connection::kUserSprites)));
    s.roomView().requestRedraw();
}

namespace {

// Null when there is no user list; both callers test the result before touching the record.
connection::RoomUserRec *named(HostServices &s, QByteArrayView name)
{
    if (!s.users)
        return nullptr;
    return s.users->at(connection::findUserByName(*s.users, name));
}

// Hides all of the user's sprites, whichever pictures are blanked. The blob bounds are inclusive,
// count from 1 and are not checked here, so callers must keep them within 1..kUserBlobs.
void hideAndBlank(HostServices &s, connection::RoomUserRec &u, int firstBlob, int lastBlob)
{
    for (int i = 0; i < connection::kUserSprites; ++i) {
        u.spriteX[std::size_t(i)] = connection::kHiddenSprite;
        u.spriteY[std::size_t(i)] = connection::kHiddenSprite;
        u.spriteZ[std::size_t(i)] = connection::kHiddenSprite;
    }
    for (int b = firstBlob; b <= lastBlob; ++b)
        u.blobs[std::size_t(b - 1)].fillPlanes(avatars::PlanePixel{0, 0, 0, 0});
    u.spriteCount = 0;
    s.roomView().requestRedraw();
}

} // namespace

void clearUserSprite(HostServices &s, int blob, QByteArrayView userName)
{
    // A number out of range is dropped, not clamped: clamping would blank picture 1 or 8 for a
    // number that names neither, and 0 would index before the array.
    if (blob < 1 || blob > connection::kUserBlobs)
        return;
    if (connection::RoomUserRec *u = named(s, userName))
        hideAndBlank(s, *u, blob, blob);
}

void clearUserSprites(HostServices &s, QByteArrayView userName)
{
    if (connection::RoomUserRec *u = named(s, userName))
        hideAndBlank(s, *u, 1, connection::kUserBlobs);
}

void clearSprites(HostServices &s)
{
    sendOrRaise(s, "[CLEARBLOBS]", {});
    s.roomView().requestRedraw();
}

// Only the sprite and picture numbers are clamped; the coordinates go out as given. Sprite 40 with
// picture 0 at 5, -6, 255 is sent as "32,1@5,-6,255".
void spriteXyz(HostServices &s, int sprite, int blob, int x, int y, int z)
{
    sendOrRaise(s, "[SETSPRITE#]", QByteArray::number(clampTo(sprite, 1, connection::kUserSprites)) + ','
                               + QByteArray::number(clampTo(blob, 1, connection::kUserBlobs)) + '@'
                               + QByteArray::number(x) + ',' + QByteArray::number(y) + ',' + QByteArray::number(z));
    s.roomView().requestRedraw();
}

void spritesXyz(HostServices &s, const QByteArray &list)
{
    sendOrRaise(s, "[SETSPRITES]", padEntries(list, connection::kUserSprites));
    s.roomView().requestRedraw();
}

void logRefusedName(HostServices &s, QByteArrayView name)
{
    s.chatLine("Script file name refused: " + name.toByteArray());
}

std::optional<QString> cachedBlob(HostServices &s, QByteArrayView id)
{
    if (id.isEmpty())
        return std::nullopt; // no blob, so no file
    const auto path = avatars::cachePath(id, ".blb", s.appDir.isEmpty() ? QString() : s.path(names::kCacheDir));
    if (!path) {
        logRefusedName(s, id);
        return std::nullopt;
    }
    // isFile also turns down a folder of that name, where a plain existence test would accept it.
    if (!QFileInfo(*path).isFile())
        return std::nullopt;
    return path;
}

std::optional<QString> namedBlobPath(HostServices &s, QByteArrayView name)
{
    // The joined name is a temporary that lives until this statement ends, so the view over it is
    // valid for the call only.
    auto path = paths::pathInFolder(s.path(names::kBlobsDir), QByteArrayView(name.toByteArray() + ".blb"));
    if (!path)
        logRefusedName(s, name);
    return path;
}

// The name only finds the file; what is offered is the ID of the blob read from it. A file that
// cannot be read is reported in the chat, and nothing is sent.
void createSpriteByName(HostServices &s, QByteArrayView name, int n)
{
    const auto path = namedBlobPath(s, name);
    if (!path || !QFileInfo::exists(*path))
        return;
    QString error;
    const auto blob = avatars::readBlobFile(*path, &error);
    if (!blob) {
        s.chatLine(text::toWire(error));
        return;
    }
    const QByteArray id = blob->id();
    const auto cached = avatars::cachePath(id, ".blb", s.appDir.isEmpty() ? QString() : s.path(names::kCacheDir));
    if (!cached) {
        logRefusedName(s, id);
        return;
    }
    // The cache copy is made before the offer goes out. A file already there is kept without being
    // compared, and a failed write is reported but does not hold back the offer.
    if (!QFileInfo::exists(*cached) && !avatars::writeBlobFile(*cached, *blob, &error))
        s.chatLine(text::toWire(error));
    // For n = 9 the payload is the ID in brackets followed by 8. The result of send is not used,
    // so a refused line does not end the run here, unlike in rCreateSpriteById.
    s.send("[OFFER BLOB]", '[' + id + ']' + QByteArray::number(clampTo(n, 1, connection::kUserBlobs)));
}

namespace {

void rClearSprite(const ScriptEnv &e, int n) { clearSprite(e.services(), n); }
void rCreateSpriteByName(const ScriptEnv &e, QByteArray name, int n) { createSpriteByName(e.services(), name, n); }

// Looks in the cache only, never in the blobs folder, so a script can offer by ID just what has
// been cached before. Otherwise nothing is sent.
void rCreateSpriteById(const ScriptEnv &e, QByteArray id, int n)
{
    HostServices &s = e.services();
    if (cachedBlob(s, id))
        sendOrRaise(s, "[OFFER BLOB]", '[' + id + ']' + QByteArray::number(clampTo(n, 1, connection::kUserBlobs)));
}

// A missing, refused or unreadable file (a wrong size included) is "not found".
QByteArray rGetBlobId(const ScriptEnv &e, QByteArray name)
{
    HostServices &s = e.services();
    const auto path = namedBlobPath(s, name);
    QString error;
    // path is tested first, since a refused name leaves nothing to dereference. The read error
    // stays in the local text and is not shown, unlike in createSpriteByName.
    const auto blob = path && QFileInfo(*path).isFile() ? avatars::readBlobFile(*path, &error) : std::nullopt;
    return blob ? blob->id() : QByteArray("not found");
}

void rSpriteXyz(const ScriptEnv &e, int sprite, int blob, int x, int y, int z) { spriteXyz(e.services(), sprite, blob, x, y, z); }
// SpriteXYZ with Z fixed at 255.
void rSetSprite(const ScriptEnv &e, int sprite, int blob, int x, int y) { spriteXyz(e.services(), sprite, blob, x, y, 255); }
void rSpritesXyz(const ScriptEnv &e, QByteArray list) { spritesXyz(e.services(), list); }

// The list is padded as for SpritesXYZ; only the tag differs, and the blank before its bracket is
// part of it.
void rSetSprites(const ScriptEnv &e, QByteArray list)
{
    sendOrRaise(e.services(), "[SET BLOBS ]", padEntries(list, connection::kUserSprites));
    e.services().roomView().requestRedraw();
}

void rClearSprites(const ScriptEnv &e) { clearSprites(e.services()); }

constexpr auto L1 = Library::List1;

constexpr RoutineRow kRows[] = {
    onMain<&rClearSprite>("Procedure ClearSprite(SpriteNumber : Integer)", L1),
    onMain<&rCreateSpriteByName>("Procedure CreateSpriteByName(SpriteName : String; SpriteNumber : Integer)", L1),
    onMain<&rCreateSpriteById>("Procedure CreateSpriteByID(SpriteIDHash : String; SpriteNumber : Integer)", L1),
    onMain<&rGetBlobId>("Function GetBlobId(SpriteName : String) : String", L1),
    onMain<&rSpriteXyz>("Procedure SpriteXYZ(SpriteNumber,SpriteDataNumber,X,Y,Z : Integer)", L1),
    onMain<&rSetSprite>("Procedure SetSprite(SpriteNumber,SpriteDataNumber,X,Y : Integer)", L1),
    onMain<&rSpritesXyz>("Procedure SpritesXYZ(S : String)", L1),
    onMain<&rSetSprites>("Procedure SetSprites(S : String)", L1),
    onMain<&rClearSprites>("Procedure ClearSprites", L1),
};

} // namespace

std::span<const RoutineRow> spriteRoutines() { return kRows; }

} // namespace qo::scripting
