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

#include <QFileInfo>

namespace qo::scripting {

void clearSprite(HostServices &s, int n)
{
    s.send("[CLEARBLOB#]", QByteArray::number(clampTo(n, 1, connection::kUserSprites)));
    s.roomView().requestRedraw();
}

namespace {

connection::RoomUserRec *named(HostServices &s, QByteArrayView name)
{
    if (!s.users)
        return nullptr;
    return s.users->at(connection::findUserByName(*s.users, name));
}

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

void createSpriteByName(HostServices &s, QByteArrayView name, int n)
{
    const auto path = paths::pathInFolder(s.path(names::kBlobsDir), QByteArrayView(name.toByteArray() + ".blb"));
    if (!path) {
        s.chatLine("Sprite name refused: " + name.toByteArray());
        return;
    }
    if (!QFileInfo::exists(*path))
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
        s.chatLine("Sprite name refused: " + id);
        return;
    }
    if (!QFileInfo::exists(*cached) && !avatars::writeBlobFile(*cached, *blob, &error))
        s.chatLine(text::toWire(error));
    s.send("[OFFER BLOB]", '[' + id + ']' + QByteArray::number(clampTo(n, 1, connection::kUserBlobs)));
}

namespace {

void rClearSprite(const ScriptEnv &e, int n) { clearSprite(e.services(), n); }
void rCreateSpriteByName(const ScriptEnv &e, QByteArray name, int n) { createSpriteByName(e.services(), name, n); }

constexpr auto L1 = Library::List1;

constexpr RoutineRow kRows[] = {
    onMain<&rClearSprite>("Procedure ClearSprite(SpriteNumber : Integer)", L1),
    onMain<&rCreateSpriteByName>("Procedure CreateSpriteByName(SpriteName : String; SpriteNumber : Integer)", L1),
};

} // namespace

std::span<const RoutineRow> spriteRoutines() { return kRows; }

} // namespace qo::scripting
