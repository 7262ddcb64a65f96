// SPDX-License-Identifier: GPL-3.0-or-later
// The room user table: 24 slots of users present in the current room and the four operations that
// change who is in it (add on an entry line, remove on a leave, reset on a definition start, name
// a nameless slot). An arrival reaches beyond the table (the room, my AV, the writer) through the
// links its caller hands in; the other operations change the table only, and the redraw that
// follows them is the caller's. Main thread only, no locks.
//
// Invariant: the users occupy slots 0..lastUserIndex() without gaps; slots above hold stale data.
// Records hold their props and blobs as shared, copy-on-write buffers, so copying or packing a
// slot moves reference counts, not pictures.
#pragma once

#include "avatars/blob_record.h"
#include "avatars/prop_record.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace qo::connection {

inline constexpr int kMaxRoomUsers = 24;
inline constexpr int kAvProps = 16;
inline constexpr int kUserSprites = 32;
inline constexpr int kUserBlobs = 8;
inline constexpr int kBalloonSlots = 32;
inline constexpr int kHiddenSprite = -100;
inline constexpr int kNameLength = 32;      // string[32]: Name, UserID, Ident2, Ident3
inline constexpr int kBalloonLength = 255;  // string[255]

// An AV: up to 16 props; frames are 1-based.
struct AvRec {
    std::array<avatars::PropRec, kAvProps> props{}; // props[0] is prop 1
    int currentFrame = 1;
    int frameCount = 1; // 1..16; a naked user has 1

    // Counts read from lines and files are kept in 1..16.
    void setFrameCount(int n) { frameCount = std::clamp(n, 1, kAvProps); }
    void setCurrentFrame(int n) { currentFrame = std::clamp(n, 1, kAvProps); }
};

// One user of the room. Texts are Windows-1252 bytes, kept within their string[n] lengths by the
// setters.
struct RoomUserRec {
    QByteArray name;
    // lookupKey()'s cache, beside the name that every line's look-up reads: the name it was made
    // from, whether that name is all ASCII (its key is then the name upper-cased, one unit per
    // byte), and the key.
    mutable QByteArray keyMadeFrom;
    mutable bool keyFromAscii = true;
    mutable QString key;
    QByteArray userId, ident2, ident3;
    AvRec av;
    int animFrame = 1;
    int x = 0, y = 0, z = 0;
    int animTick = 0, brbBlink = 0, byeBlink = 0, transferState = 0;
    int balloonCount = 0, badge = 0, balloonTimer = 0;
    double scale = 1.0;
    std::uint32_t inRoomMs = 0, entryTime = 0; // milliseconds of the timers' clock (Timers::now)
    int spriteCount = 0;
    std::array<int, kUserSprites> spriteBlob{}, spriteX{}, spriteY{}, spriteZ{};
    std::array<avatars::BlobRec, kUserBlobs> blobs{};
    std::uint8_t brb = 0, byeMode = 0, transferring = 0, flip = 0, upsideDown = 0, small = 0,
                 staff = 0, shunned = 0, propGagged = 0, ignored = 0;
    std::array<QByteArray, kBalloonSlots> balloons{};
    std::array<std::uint8_t, kBalloonSlots> balloonKinds{};

    void setName(QByteArrayView v) { name = v.first(std::min<qsizetype>(v.size(), kNameLength)).toByteArray(); }
    // The name as look-ups by name compare it: decoded and upper-cased (ASCII and the Windows-1252
    // letters). Every line's sender is looked up among all users, so the key is kept beside the
    // name and made again only when the name bytes changed, whoever wrote them.
    const QString &lookupKey() const
    {
        // The cache shares the name's buffer until the name is written, which detaches it: the
        // same buffer is the same name. An empty name has the empty key the cache starts with.
        if (keyMadeFrom.constData() == name.constData() && keyMadeFrom.size() == name.size())
            return key;
        return remadeLookupKey();
    }
    void setBalloon(int i, QByteArrayView v);
    void clearFlags();
    void hideSprites();        // all 32 at -100 with picture 0, count 0
    void clearBlobIds();       // the IDs of the 8 sprite pictures emptied
    void clearPropPlanes();    // the four planes of all 16 props zeroed; other fields kept

    // lookupKey() once the name's buffer changed: the key made again when the bytes did.
    const QString &remadeLookupKey() const;
};

enum class EntryTag { LoggedIn, UserInRoom, EnteredRoom };  // "[LOGGED IN ]", "[USERINROOM]", "[ENTERED RM]"
enum class LeaveTag { LeftRoom, SignedOff };                // "[LEFT ROOM ]", "[SIGNED OFF]"

enum class AddResult {
    Added,
    Dropped, // a duplicate "[LOGGED IN ]" or a full table: no later step acts on the line
};

struct ClientContext;
class OwnAvatar;
class RoomView;
class StaffPowers;

// The presence tags' part of an arrival, run from inside it.
class ArrivalSteps {
public:
    virtual ~ArrivalSteps() = default;
    // The blank prop Cache/0000000000000000.prp, when the file is there.
    virtual std::optional<avatars::PropRec> blankProp() = 0;
    // "[LOGGED IN ]" once slot `slot` is taken and initialised, before it is named: the chat
    // line, the chime and the slot's AV.
    virtual void loggedInSlotTaken(int slot, bool mine) = 0;
};

// What an arrival reads and reaches beyond the table. The presence tags hand it over with each
// entry line; every member must be given.
struct ArrivalLinks {
    ClientContext &ctx; // the room's landing point, the local lists, the clock, the writer, settings
    OwnAvatar &own;     // my AV announced again, or its unannounced change
    RoomView &view;     // the redraw, and frames running again after my own arrival
    StaffPowers &staff; // "[REPOWERUP ]" while empowered
    ArrivalSteps &steps;
};

class RoomUsers {
public:
    RoomUserRec &operator[](int slot) { return m_users[static_cast<std::size_t>(slot)]; }
    const RoomUserRec &operator[](int slot) const { return m_users[static_cast<std::size_t>(slot)]; }
    // The slot, or nothing when outside 0..23.
    RoomUserRec *at(int slot);

    int lastUserIndex() const { return m_lastUserIndex; }
    void setLastUserIndex(int v); // clamped to -1..23
    int count() const { return m_lastUserIndex + 1; }
    int myUserIndex() const { return m_myUserIndex; }
    void setMyUserIndex(int v) { m_myUserIndex = v; }
    int mouseUserIndex = -1;

    QByteArray myName;
    int myRoomNumber = -1;
    int myPosX = 0, myPosY = 0;
    QByteArray lastLoggedInName;
    AvRec blankAv;
    AvRec savedAv;

    // Test seam: the random numbers of the arrivals' defaults, 0..bound-1; empty, the table's own
    // generator.
    std::function<int(int bound)> random;

    // Entry line: payload is "<room number>,<identifiers>". Places the newcomer, reads the lists,
    // announces my AV (to the newcomer, or mine on my own arrival) and redraws.
    AddResult addRoomUser(EntryTag tag, QByteArrayView sender, QByteArrayView payload, const ArrivalLinks &links);
    void removeRoomUser(LeaveTag tag, QByteArrayView sender);
    void resetUserSlots();
    // A line from a sender not in the table: the first nameless slot takes the name of the last
    // "[LOGGED IN ]" sender, and my AV is announced again.
    void claimNamelessSlot(QByteArrayView sender, OwnAvatar &own);

    // Highest slot 0..lastUserIndex whose name equals `name` exactly, or -1.
    int findExact(QByteArrayView name) const;
    // First slot 0..lastUserIndex whose name matches ignoring case, or -1.
    int findNoCase(QByteArrayView name) const;

    // The identifier rules of the entry payload, alone (for tests and the room list).
    struct Identifiers {
        QByteArray userId, ident2, ident3;
        int roomNumber = -1;
    };
    Identifiers parseEntryPayload(QByteArrayView sender, QByteArrayView payload);

private:
    int randomBelow(int bound);
    void initialiseNewcomer(RoomUserRec &u, const ArrivalLinks &links);
    void placeAtLanding(RoomUserRec &u, const ArrivalLinks &links);
    void greetNewcomer(const ArrivalLinks &links);

    std::array<RoomUserRec, kMaxRoomUsers> m_users{};
    int m_lastUserIndex = -1;
    int m_myUserIndex = 0;
    std::uint64_t m_prng = 0x9E3779B97F4A7C15ull;
};

} // namespace qo::connection
