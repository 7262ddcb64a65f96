// SPDX-License-Identifier: GPL-3.0-or-later
// Room resets and look-ups beside the user table: what is thrown away when I leave a room, change
// server or lose the connection, and the small tests the rest of the client asks of a slot (by
// name; against the local ignore, shun and prop-gag lists). Main thread only, no locks.
//
// The room-side state the resets clear that no other record holds lives here too: the notice
// queue, the whisper list, the room sprite table and the three local identity lists.
#pragma once

#include "avatars/blob_record.h"
#include "connection/room_media.h"
#include "connection/room_record.h"
#include "connection/room_users.h"
#include "connection/room_view.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <array>
#include <cstdint>
#include <functional>

namespace qo::connection {

inline constexpr int kListEntries = 250;     // the ignore, shun and prop-gag lists
inline constexpr int kNoticeSlots = 32;
inline constexpr int kNoticeLength = 255;
inline constexpr int kWhisperSlots = 100;
inline constexpr int kWhisperNameLength = 50;
inline constexpr int kRoomSpriteSlots = 256;
inline constexpr int kRoomBlobSlots = 64;

// One local list: three parallel arrays of string[32], entries 1..count (index 0 unused).
struct IdentityList {
    std::array<QByteArray, kListEntries + 1> userIds, ident2s, ident3s;
    int count = 0; // 0..250

    // Appends an entry (cut to 32 bytes each); false when the list is full.
    bool add(QByteArrayView userId, QByteArrayView ident2, QByteArrayView ident3);
    // True when some entry k in 1..count has the user's ID, Ident2 or Ident3, byte for byte; an
    // empty entry field matches nothing.
    bool matches(const RoomUserRec &user) const;
};

// The notices waiting to be shown: texts 1..32 (index 0 unused), their count, and the frames the
// first stays on show.
struct NoticeQueue {
    std::array<QByteArray, kNoticeSlots + 1> texts;
    int count = 0;
    int timer = 0;

    bool push(QByteArrayView text); // false when 32 are queued
    void shift();                   // texts move up one place when more than one is queued
    void clear();
};

// The names I whisper to: 1..100 (index 0 unused) and their count.
struct WhisperList {
    std::array<QByteArray, kWhisperSlots + 1> names;
    int count = 0;

    // Names compare byte for byte; a negative count is read as 0.
    bool contains(QByteArrayView name) const;
    void clear();
};

// The room's own sprites 1..256 with the highest in use, and their pictures 1..64 (index 0 unused).
struct RoomSprite {
    std::uint8_t inUse = 0;
    std::int16_t x = -100, y = -100;
    std::uint8_t blob = 0; // 1..64, an index into blobs
    std::uint8_t z = 0;
};

struct RoomSprites {
    std::array<RoomSprite, kRoomSpriteSlots + 1> entries{};
    int count = 0; // the highest entry in use
    std::array<avatars::BlobRec, kRoomBlobSlots + 1> blobs{};
};

// The room-side state that the resets clear beside the user table and the room record.
struct RoomLocalState {
    IdentityList ignoreList, shunList, propGagList;
    NoticeQueue notices;
    WhisperList whispers;
    RoomSprites sprites;
    bool roomLocked = false;
    bool escapePressed = false;
    // Presence lines echoed to the chat log as "*** Debug: " + the line; the text commands
    // DEBUG1 and DEBUG0 set and clear it.
    bool presenceDebug = false;
};


// --- resets ---

// The blank AV: 16 zero-plane props with the blank ID, one frame, prop 1's anchors
// 66,52 / 66,20 / 60,75 / name 80. All 16 share one picture buffer.
void prepareBlankAv(AvRec &blank);

// After a disconnect or before a connect: every slot to the blank AV and empty, sprites hidden
// with zero pictures, notices, whispers and the last signed-on name cleared. Scale, the animation
// frame and tick, the entry and in-room times and the sprite picture IDs stay.
void clearRoomUsers(RoomUsers &users, RoomLocalState &local, RoomView &view);

// The user records of a room left: as clearRoomUsers for the slots, with scale 1.0, the sprite
// picture IDs emptied (their planes kept), sprite slots hidden directly; whispers and the last
// name stay.
void resetUserRecords(RoomUsers &users, RoomView &view);

// The room left: the AV selector hidden, resetUserRecords, the view images, the room record,
// media, lock and escape flags, clearAllSprites and the room sprite table with its pictures.
void resetRoomView(RoomUsers &users, RoomLocalState &local, RoomRec &room, RoomView &view, RoomMedia &media);

// Every user's 32 sprite slots at -100, the planes of the 8 pictures zeroed (IDs kept), sprite
// count 0.
void clearAllSprites(RoomUsers &users);

// The room record emptied: every field 0 or empty, all 201 states of every spot included (the
// last room must not leak its state-0 entries into the next room), label R, G, B, A and Z 255,
// label size 10.
void clearRoomRecord(RoomRec &room);

// --- look-ups ---

// The last slot 0..lastUserIndex whose name equals `name` ignoring case (Windows-1252 letters
// included), or -1.
int findUserByName(const RoomUsers &users, QByteArrayView name);

bool isIgnored(const RoomUsers &users, int slot, const RoomLocalState &local);
bool isShunned(const RoomUsers &users, int slot, const RoomLocalState &local);
bool isPropGagged(const RoomUsers &users, int slot, const RoomLocalState &local);

// "ddmmyy" of `date`; the overload without a date uses today's local date.
QByteArray todayStamp();
QByteArray todayStamp(const QDate &date);

// n in decimal with "0" put in front at most twice while shorter than 3 characters.
QByteArray padNumber3(int n);

} // namespace qo::connection
