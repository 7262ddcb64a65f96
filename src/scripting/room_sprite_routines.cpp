// SPDX-License-Identifier: GPL-3.0-or-later
// Room sprite routines (room scripts only): the room's pictures offered and requested, the sprite
// lines, the local sprite table (the same operations as the server's sprite lines), two collision
// tests and the confirmed save of a room picture as a blob file.
#include "avatars/record_file.h"
#include "common/file_names.h"
#include "common/prompts.h"
#include "common/text_codec.h"
#include "connection/room_sprites.h"
#include "scripting/entry_lists.h"
#include "scripting/routine_adapter.h"
#include "scripting/script_writes.h"
#include "scripting/sprite_routines.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>

namespace qo::scripting {

namespace {

using connection::kRoomBlobSlots;
using connection::kRoomSpriteSlots;

// Blob slots and sprite numbers count from 1, so 0 or less means the first. The result is used
// directly as an index into the blob table.
int roomBlob(int b) { return clampTo(b, 1, kRoomBlobSlots); }
int roomSpriteNumber(int n) { return clampTo(n, 1, kRoomSpriteSlots); }

// Null while there is no local state; each caller checks it before touching the table.
connection::RoomSprites *table(HostServices &s) { return s.local ? &s.local->sprites : nullptr; }

void redraw(HostServices &s) { s.roomView().requestRedraw(); }

// The cache's copy of a blob: Cache/<id>.blb read whole. Nothing when it is missing, the wrong
// size or the ID is refused as a file name (logged).
std::optional<avatars::BlobRec> cachedRoomBlob(HostServices &s, QByteArrayView id, bool *refused)
{
    *refused = false;
    // An empty appDir is passed on as an empty folder instead of being joined with the cache
    // folder's name.
    const auto path = avatars::cachePath(id, ".blb", s.appDir.isEmpty() ? QString() : s.path(names::kCacheDir));
    // No path can mean an empty ID or a refused one; only the refused one is flagged and logged,
    // so the caller can tell it from a plain miss.
    if (!path) {
        *refused = !id.isEmpty();
        if (*refused)
            logRefusedName(s, id);
        return std::nullopt;
    }
    QString error;
    // The error text is dropped: an unreadable copy counts as a miss, and createByIdLocal then
    // asks for the blob.
    return QFileInfo(*path).isFile() ? avatars::readBlobFile(*path, &error) : std::nullopt;
}

// True when the cache held the blob.
bool createByIdLocal(HostServices &s, const QByteArray &id, int b)
{
    // Fills a blob slot from the cache or else asks for the blob. The slot must already be limited
    // by roomBlob, because it indexes the table unchecked.
    if (id.isEmpty())
        return false; // no blob to read or ask for
    bool refused = false;
    auto blob = cachedRoomBlob(s, id, &refused);
    if (refused)
        return false;
    if (blob) {
        if (connection::RoomSprites *t = table(s))
            t->blobs[std::size_t(b)] = std::move(*blob);
        // True even without a local table: the result speaks of the cache, not of the slot.
        return true;
    }
    s.chatLine("Requesting room sprite: " + id + ".blb");
    // Slot 3 and ID abc send "[3]abc.blb".
    sendOrRaise(s, "[SENDRMBLOB]", '[' + QByteArray::number(b) + ']' + id + ".blb");
    return false;
}

// The script parameter called SpriteNumber is a blob slot here, not a sprite number, hence
// roomBlob.
void rCreateRoomSpriteByIdLocal(const ScriptEnv &e, QByteArray id, int n) { createByIdLocal(e.services(), id, roomBlob(n)); }

void rCreateRoomSpriteById(const ScriptEnv &e, QByteArray id, int n)
{
    HostServices &s = e.services();
    const int b = roomBlob(n);
    // The offer goes out only when the cache held the blob; after a miss, a request has been sent
    // instead.
    if (createByIdLocal(s, id, b))
        sendOrRaise(s, "[OFFERRMBLB]", '[' + id + ']' + QByteArray::number(b));
}

// Starts from a named blob file rather than an ID. A readable file is put in the slot, copied to
// the cache under its own ID and then offered by that ID; a missing or unreadable one is requested
// by name.
void rCreateRoomSpriteByName(const ScriptEnv &e, QByteArray name, int n)
{
    HostServices &s = e.services();
    const int b = roomBlob(n);
    const auto path = namedBlobPath(s, name);
    if (!path)
        return;
    QString error;
    std::optional<avatars::BlobRec> blob = QFileInfo(*path).isFile() ? avatars::readBlobFile(*path, &error) : std::nullopt;
    if (!blob) {
        s.chatLine("Requesting room sprite: " + name + ".blb");
        sendOrRaise(s, "[SENDRMBLBN]", '[' + QByteArray::number(b) + ']' + name + ".blb");
        return;
    }
    const QByteArray id = blob->id();
    const auto cached = avatars::cachePath(id, ".blb", s.appDir.isEmpty() ? QString() : s.path(names::kCacheDir));
    // Checked before the slot is filled, so a blob whose ID cannot be a file name changes nothing.
    if (!cached) {
        logRefusedName(s, id);
        return;
    }
    if (connection::RoomSprites *t = table(s))
        t->blobs[std::size_t(b)] = *blob;
    // A copy already in the cache is left alone. A failed write is only reported in the chat, and
    // the offer still follows.
    if (!QFileInfo::exists(*cached)) {
        QDir().mkpath(QFileInfo(*cached).absolutePath());
        if (!avatars::writeBlobFile(*cached, *blob, &error))
            s.chatLine(text::toWire(error));
    }
    sendOrRaise(s, "[OFFERRMBLB]", '[' + id + ']' + QByteArray::number(b));
}

void rRoomSpriteXyz(const ScriptEnv &e, int n, int b, int x, int y, int z)
{
    HostServices &s = e.services();
    // Sprite 2 showing blob 3 at 10, 20 with Z 5 sends "2,3@10,20,5". The local table is not
    // changed here.
    sendOrRaise(s, "[SETRMSPRT#]", QByteArray::number(roomSpriteNumber(n)) + ',' + QByteArray::number(roomBlob(b)) + '@'
                               + QByteArray::number(x) + ',' + QByteArray::number(y) + ',' + QByteArray::number(z));
    redraw(s);
}

void rRoomSpritesXyz(const ScriptEnv &e, QByteArray list)
{
    sendOrRaise(e.services(), "[SETRMSPRTS]", padEntries(list, kRoomSpriteSlots));
    redraw(e.services());
}

void rClearRoomSprite(const ScriptEnv &e, int n)
{
    sendOrRaise(e.services(), "[CLRRMBLOB#]", QByteArray::number(roomSpriteNumber(n)));
    redraw(e.services());
}

void rClearRoomSprites(const ScriptEnv &e)
{
    sendOrRaise(e.services(), "[CLEARRMBLB]", {});
    redraw(e.services());
}

// Changes the local table and sends nothing, unlike rRoomSpriteXyz.
void rRoomSpriteXyzLocal(const ScriptEnv &e, int n, int b, int x, int y, int z)
{
    if (connection::RoomSprites *t = table(e.services()))
        connection::placeRoomSprite(*t, n, b, x, y, z);
    redraw(e.services());
}

// Entries "N,B,X,Y,Z|"; one whose five numbers do not all read is skipped.
void rRoomSpritesXyzLocal(const ScriptEnv &e, QByteArray list)
{
    connection::RoomSprites *t = table(e.services());
    forEachEntry(list, [t](const QByteArrayList &fields) {
        if (!t || fields.size() < 5)
            return;
        // All five fields are read before anything is placed, so a bad last number cannot leave a
        // half-applied entry. Spaces around a number are accepted and fields after the fifth are
        // ignored.
        qint64 v[5];
        for (int i = 0; i < 5; ++i) {
            bool ok = false;
            v[i] = fields[i].trimmed().toLongLong(&ok);
            if (!ok)
                return;
        }
        // Clamps rather than wraps: 5000000000 becomes 2147483647, where plain truncation would
        // give 705032704, an unrelated number.
        const auto narrow = [](qint64 n) { return int(std::clamp<qint64>(n, INT32_MIN, INT32_MAX)); };
        connection::placeRoomSprite(*t, narrow(v[0]), narrow(v[1]), v[2], v[3], v[4]);
    });
    redraw(e.services());
}

void rClearRoomSpriteLocal(const ScriptEnv &e, int n)
{
    // The number is limited first, so 0 clears sprite 1.
    if (connection::RoomSprites *t = table(e.services()))
        connection::clearRoomSprite(*t, roomSpriteNumber(n));
    redraw(e.services());
}

void rClearRoomSpritesLocal(const ScriptEnv &e)
{
    if (connection::RoomSprites *t = table(e.services()))
        connection::clearRoomSprites(*t);
    redraw(e.services());
}

connection::RoomSprite entryOf(const ScriptEnv &e, int n)
{
    const connection::RoomSprites *t = table(e.services());
    // Without a table the getters still answer, from this fixed entry, instead of raising an
    // error.
    return t ? connection::roomSprite(*t, n) : connection::RoomSprite{0, -100, -100, 0, 0};
}

int rBlobNumber(const ScriptEnv &e, int n) { return entryOf(e, n).blob; }
int rSpriteX(const ScriptEnv &e, int n) { return entryOf(e, n).x; }
int rSpriteY(const ScriptEnv &e, int n) { return entryOf(e, n).y; }
int rSpriteZ(const ScriptEnv &e, int n) { return entryOf(e, n).z; }

// "or", as the system has it: sprites in one column or one row of 64 pixels collide.
bool rRectCollision(const ScriptEnv &e, int s1, int s2)
{
    const connection::RoomSprite a = entryOf(e, s1), b = entryOf(e, s2);
    // Compares placements only: sprites at (0, 0) and (10, 500) collide because their columns
    // differ by 10. Whether either shows a picture plays no part, unlike in rCollision.
    return std::abs(b.x - a.x) < 64 || std::abs(b.y - a.y) < 64;
}

// Tests for two overlapping pixels that are both not fully transparent. Numbers out of range give
// false here rather than being limited to the nearest sprite.
bool rCollision(const ScriptEnv &e, int s1, int s2)
{
    const connection::RoomSprites *t = table(e.services());
    if (!t || s1 < 1 || s1 > kRoomSpriteSlots || s2 < 1 || s2 > kRoomSpriteSlots)
        return false;
    const connection::RoomSprite a = connection::roomSprite(*t, s1), b = connection::roomSprite(*t, s2);
    // Blob 0 stands for no picture, so there are no pixels to compare.
    if (a.blob == 0 || b.blob == 0)
        return false;
    const int dx = b.x - a.x, dy = b.y - a.y;
    if (std::abs(dx) >= 64 || std::abs(dy) >= 64)
        return false; // no pixel of the one lies over the other
    // The loops visit only the shared area. With dx = 10 and dy = -5, x runs 10 to 63 and y 0 to
    // 58, and pixel (10, 0) of the first meets (0, 5) of the second. Both pairs of indexes thus
    // stay within 0 to 63.
    const avatars::BlobRec &pa = t->blobs[a.blob], &pb = t->blobs[b.blob];
    // Pixel (x, y) of the first covers room pixel (a.x + x, a.y + y), which is (x - dx, y - dy) of the second.
    for (int x = std::max(0, dx); x <= std::min(63, 63 + dx); ++x)
        for (int y = std::max(0, dy); y <= std::min(63, 63 + dy); ++y)
            if (pa.pixel(x, y).a != 0 && pb.pixel(x - dx, y - dy).a != 0)
                return true;
    return false;
}

void rSaveRoomBlob(const ScriptEnv &e, int n, QByteArray name)
{
    HostServices &s = e.services();
    const int b = roomBlob(n);
    const auto path = namedBlobPath(s, name);
    if (!path || !table(s))
        return;
    // Remembered from before the write, since afterwards the file exists either way and the count
    // below could not tell a new one.
    const bool exists = QFileInfo::exists(*path);
    if (exists) {
        // The visit can change while the question waits for its answer, so the generation is
        // compared and the table looked up again afterwards.
        const unsigned generation = s.visit.generation;
        // With no prompts object the answer counts as "no" and the file is kept.
        const bool yes = s.prompts && s.prompts->askYesNo(text::fromWire(name + ".blb already exists, Overwrite?"));
        if (!yes || generation != s.visit.generation || !table(s))
            return; // "no", or the room changed while the question was open
    } else if (s.visit.blobFilesCreated >= s.caps.blobFiles.load()) {
        // Only new files meet this limit; overwriting is still possible once it is reached. With a
        // limit of 3, the fourth new file raises the error.
        throw script::HostError("Blob file limit reached: " + (name + ".blb").toStdString());
    }
    QDir().mkpath(QFileInfo(*path).absolutePath());
    QString error;
    // The slot is read after the question, so the file gets the picture it holds at that moment.
    if (!avatars::writeBlobFile(*path, table(s)->blobs[std::size_t(b)], &error)) {
        s.chatLine(text::toWire(error));
        return;
    }
    // Counted only after a successful write, so a failed save uses up none of the limit.
    if (!exists)
        ++s.visit.blobFilesCreated;
}

constexpr auto L2 = Library::List2;

// Local variants change or read only this client's table, while the others also send lines. The
// declared parameters must keep the order and types of the C++ functions.
constexpr RoutineRow kRows[] = {
    onMain<&rCreateRoomSpriteById>("Procedure CreateRoomSpriteByID(SpriteIDHash : String; SpriteNumber : Integer)", L2),
    onMain<&rCreateRoomSpriteByName>("Procedure CreateRoomSpriteByName(SpriteName : String; SpriteNumber : Integer)", L2),
    onMain<&rCreateRoomSpriteByIdLocal>("Procedure CreateRoomSpriteByIDLocal(SpriteIDHash : String; SpriteNumber : Integer)", L2),
    onMain<&rRoomSpriteXyz>("Procedure RoomSpriteXYZ(SpriteNumber,SpriteDataNumber,X,Y,Z : Integer)", L2),
    onMain<&rRoomSpritesXyz>("Procedure RoomSpritesXYZ(S : String)", L2),
    onMain<&rClearRoomSprite>("Procedure ClearRoomSprite(SpriteNumber : Integer)", L2),
    onMain<&rClearRoomSprites>("Procedure ClearRoomSprites", L2),
    onMain<&rRoomSpriteXyzLocal>("Procedure RoomSpriteXYZLocal(SpriteNumber,SpriteDataNumber,X,Y,Z : Integer)", L2),
    onMain<&rRoomSpritesXyzLocal>("Procedure RoomSpritesXYZLocal(S : String)", L2),
    onMain<&rClearRoomSpriteLocal>("Procedure ClearRoomSpriteLocal(SpriteNumber : Integer)", L2),
    onMain<&rClearRoomSpritesLocal>("Procedure ClearRoomSpritesLocal", L2),
    onMain<&rBlobNumber>("Function GetRoomSpriteBlobNumber(SpriteNumber : Integer) : Integer;", L2),
    onMain<&rSpriteX>("Function GetRoomSpriteX(SpriteNumber : Integer) : Integer;", L2),
    onMain<&rSpriteY>("Function GetRoomSpriteY(SpriteNumber : Integer) : Integer;", L2),
    onMain<&rSpriteZ>("Function GetRoomSpriteZ(SpriteNumber : Integer) : Integer;", L2),
    onMain<&rRectCollision>("Function RoomSpriteRectCollision(Sprite1, Sprite2 : integer) : Boolean;", L2),
    onMain<&rCollision>("Function RoomSpriteCollision(Sprite1, Sprite2 : integer) : Boolean;", L2),
    onMain<&rSaveRoomBlob>("Procedure SaveRoomBlob(BlobNumber : Integer; BlobName : String);", L2),
};

} // namespace

std::span<const RoutineRow> roomSpriteRoutines() { return kRows; }

} // namespace qo::scripting
