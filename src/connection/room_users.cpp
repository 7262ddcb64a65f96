// SPDX-License-Identifier: GPL-3.0-or-later
// The four membership operations of the room user table.
#include "connection/room_users.h"

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/numbers.h"
#include "common/settings_store.h"
#include "common/text_codec.h"
#include "common/timers.h"
#include "connection/client_context.h"
#include "connection/own_avatar.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/room_view.h"
#include "connection/staff_powers.h"

#include <QHash>

#include <algorithm>

namespace qo::connection {

namespace {

QByteArray cut(QByteArrayView v, int n)
{
    return v.first(std::min<qsizetype>(v.size(), n)).toByteArray();
}

bool sameNoCase(QByteArrayView a, QByteArrayView b)
{
    // Only ASCII letters are folded, so bytes from 0x80 up must match exactly; lookupKey() folds
    // more than this does.
    return a.size() == b.size() && QByteArray(a.data(), a.size()).toUpper() == QByteArray(b.data(), b.size()).toUpper();
}

// Lets the clearing code skip planes that are already zero, since a write would detach a shared
// buffer for nothing.
bool planesZero(const avatars::PropRec &p)
{
    const char *d = p.bytes().constData();
    for (qsizetype i = 0; i < 4 * avatars::kPropPlaneSize; ++i)
        if (d[i] != 0)
            return false;
    return true;
}

} // namespace

const QString &RoomUserRec::remadeLookupKey() const
{
    // Compared by bytes, so a name written back to what it was keeps its key; shared again
    // either way, so that the next look-up finds the same buffer.
    if (keyMadeFrom != name) {
        key = text::fromWire(name).toUpper();
        keyFromAscii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }
    keyMadeFrom = name;
    return key;
}

// An index outside the table is ignored, and a longer text is cut to 255 bytes.
void RoomUserRec::setBalloon(int i, QByteArrayView v)
{
    if (i >= 0 && i < kBalloonSlots)
        balloons[std::size_t(i)] = cut(v, kBalloonLength);
}

void RoomUserRec::clearFlags()
{
    brb = byeMode = transferring = flip = upsideDown = small = staff = shunned = propGagged = ignored = 0;
}

void RoomUserRec::hideSprites()
{
    spriteCount = 0;
    spriteBlob.fill(0);
    spriteX.fill(kHiddenSprite);
    spriteY.fill(kHiddenSprite);
    spriteZ.fill(kHiddenSprite);
}

void RoomUserRec::clearBlobIds()
{
    for (auto &b : blobs)
        if (!b.id().isEmpty())
            b.setId({});
}

void RoomUserRec::clearPropPlanes()
{
    for (auto &p : av.props)
        if (!planesZero(p))
            std::memset(p.planeData(avatars::Plane::R), 0, 4 * avatars::kPropPlaneSize);
}

RoomUserRec *RoomUsers::at(int slot)
{
    // The check is against the table's size, not lastUserIndex(), so a slot above the last user
    // yields a record with stale data.
    if (slot < 0 || slot >= kMaxRoomUsers)
        return nullptr;
    return &m_users[std::size_t(slot)];
}

void RoomUsers::setLastUserIndex(int v)
{
    m_lastUserIndex = std::clamp(v, -1, kMaxRoomUsers - 1);
}

int RoomUsers::findExact(QByteArrayView name) const
{
    // Runs downwards, so of two records with the same name the higher slot wins; findNoCase runs
    // upwards and returns the lower. An empty table has index -1 and skips the loop.
    for (int s = m_lastUserIndex; s >= 0; --s)
        if (m_users[std::size_t(s)].name == name)
            return s;
    return -1;
}

int RoomUsers::findNoCase(QByteArrayView name) const
{
    for (int s = 0; s <= m_lastUserIndex; ++s)
        if (sameNoCase(m_users[std::size_t(s)].name, name))
            return s;
    return -1;
}

int RoomUsers::randomBelow(int bound)
{
    // Also keeps the modulo below from dividing by zero.
    if (bound <= 0)
        return 0;
    // Clamped, so an injected generator cannot break the 0..bound-1 range that callers rely on.
    if (random)
        return std::clamp(random(bound), 0, bound - 1);
    // xorshift64*: enough for scattering arrivals, never for secrets.
    m_prng ^= m_prng >> 12;
    m_prng ^= m_prng << 25;
    m_prng ^= m_prng >> 27;
    // The shift leaves the top 31 bits of the product, which fit a non-negative int. The
    // generator's state must never be zero, because the steps above would then yield zero for
    // good.
    return static_cast<int>((m_prng * 2685821657736338717ull >> 33) % std::uint64_t(bound));
}

RoomUsers::Identifiers RoomUsers::parseEntryPayload(QByteArrayView sender, QByteArrayView payload)
{
    Identifiers ids;
    const qsizetype comma = payload.indexOf(',');
    const QByteArrayView roomText = comma < 0 ? payload : payload.first(comma);
    QByteArrayView r = comma < 0 ? QByteArrayView() : payload.sliced(comma + 1);
    ids.roomNumber = qo::wholeNumber(roomText);

    // All three start as the whole text after the comma, and whatever the separators below do not
    // split off keeps that value. With no text, each becomes the sender plus its own random
    // number, such as "Ann17", still cut to 32 bytes.
    ids.userId = ids.ident2 = ids.ident3 = cut(r, kNameLength);
    if (ids.userId.isEmpty())
        ids.userId = cut(sender.toByteArray() + QByteArray::number(randomBelow(320)), kNameLength);
    if (ids.ident2.isEmpty())
        ids.ident2 = cut(sender.toByteArray() + QByteArray::number(randomBelow(500)), kNameLength);
    if (ids.ident3.isEmpty())
        ids.ident3 = cut(sender.toByteArray() + QByteArray::number(randomBelow(1024)), kNameLength);

    // "12,bob||x|||y" gives room 12, userId "bob", ident2 "x" and ident3 "y". With "12,bob||x"
    // there is no second separator, so ident2 and ident3 both stay "bob||x".
    const qsizetype two = r.indexOf("||");
    if (two >= 0) {
        ids.userId = cut(r.first(two), kNameLength);
        r = r.sliced(two + 2);
        const qsizetype three = r.indexOf("|||");
        if (three >= 0) {
            ids.ident2 = cut(r.first(three), kNameLength);
            ids.ident3 = cut(r.sliced(three + 3), kNameLength);
        }
    }
    return ids;
}

namespace {

// The table's lines: a failed send is the connection's to report, not the table's.
void send(const ArrivalLinks &links, const char *tag, QByteArrayView payload = {})
{
    links.ctx.sender.sendLine(QByteArrayView(tag), payload);
}

} // namespace

void RoomUsers::placeAtLanding(RoomUserRec &u, const ArrivalLinks &links)
{
    const RoomRec &room = links.ctx.room;
    // A landing coordinate of -1 means scatter, decided for each axis alone: x falls in 0..649 and
    // y in 0..349.
    u.x = room.landingX() == -1 ? randomBelow(650) : room.landingX();
    u.y = room.landingY() == -1 ? randomBelow(350) : room.landingY();
}

void RoomUsers::initialiseNewcomer(RoomUserRec &u, const ArrivalLinks &links)
{
    u.balloonCount = u.balloonTimer = u.badge = u.brbBlink = u.byeBlink = u.transferState = 0;
    u.inRoomMs = 0;
    u.clearFlags();
    u.scale = 1.0;
    u.entryTime = links.ctx.timers.now();
    u.clearBlobIds();
    u.hideSprites();
    placeAtLanding(u, links);
    u.z = links.ctx.room.landingZ();
}

// My AV state once more, so that the newcomer sees it.
void RoomUsers::greetNewcomer(const ArrivalLinks &links)
{
    if (links.own.localAvChanged()) {
        send(links, "[NAKED     ]");
        return;
    }
    links.own.sendAvChange();
    const RoomUserRec *me = at(m_myUserIndex);
    if (!me)
        return;
    // Only states that are on are sent; no line reports one that is off.
    if (me->upsideDown)
        send(links, "[UPSIDE ON ]");
    if (me->small)
        send(links, "[SMALL ON  ]");
    if (me->flip)
        send(links, "[FLIP ON   ]");
    // The scale travels as a whole number of 127ths, truncated: 1.0 is sent as 127 and 1.5 as 190.
    send(links, "[SCALE     ]", QByteArray::number(static_cast<long long>(me->scale * 127)));
    const auto &prop1 = me->av.props[0];
    send(links, "[SET TALKXY]", " " + QByteArray::number(prop1.anchor(avatars::Anchor::TalkX)) + "," +
                                    QByteArray::number(prop1.anchor(avatars::Anchor::TalkY)));
}

AddResult RoomUsers::addRoomUser(EntryTag tag, QByteArrayView sender, QByteArrayView payload, const ArrivalLinks &links)
{
    if (tag == EntryTag::LoggedIn) {
        // Recorded before the duplicate check, so even a dropped line updates the name that
        // claimNamelessSlot compares with.
        lastLoggedInName = sender.toByteArray();
        if (findNoCase(sender) >= 0)
            return AddResult::Dropped;
    }
    if (m_lastUserIndex >= kMaxRoomUsers - 1) {
        // Nothing in the protocol bounds the room; a 25th user is not shown rather than written
        // past the table.
        if (links.ctx.settings.checked(Setting::RunInDebugMode))
            links.ctx.chat.addChatLine("Room user table full, entry dropped: " + sender.toByteArray());
        return AddResult::Dropped;
    }
    // The slot counts as occupied from here on, but its record carries the former user's name
    // until setName below.
    const int s = ++m_lastUserIndex;
    RoomUserRec &u = m_users[std::size_t(s)];
    const bool mine = sender == QByteArrayView(myName);

    // A "[USERINROOM]" slot skips this and keeps what the record holds, such as the values
    // resetUserSlots left.
    if (tag != EntryTag::UserInRoom)
        initialiseNewcomer(u, links);
    if (tag == EntryTag::EnteredRoom) {
        // Without the blank prop file the slot keeps the props it already had.
        if (auto blank = links.steps.blankProp()) {
            u.av.props[0] = *blank;
            u.av.frameCount = 1;
        }
    } else if (tag == EntryTag::LoggedIn) {
        links.steps.loggedInSlotTaken(s, mine);
    }

    // The only placement for "[USERINROOM]". The other tags were placed by initialiseNewcomer
    // already, and a landing coordinate of -1 is drawn again here.
    placeAtLanding(u, links);
    // The list checks below receive only the table and the slot number, so the name and
    // identifiers must be in the record first.
    u.setName(sender);
    const Identifiers ids = parseEntryPayload(sender, payload);
    u.userId = ids.userId;
    u.ident2 = ids.ident2;
    u.ident3 = ids.ident3;
    // Taken from every entry line that is added, not just from my own.
    myRoomNumber = ids.roomNumber;

    const RoomLocalState &local = links.ctx.local;
    // The three checks only set flags; clearing them is left to initialiseNewcomer and
    // resetUserSlots.
    if (isIgnored(*this, s, local))
        u.ignored = 1;
    if (isPropGagged(*this, s, local))
        u.propGagged = 1;
    if (isShunned(*this, s, local))
        u.shunned = 1;

    const bool empowered = links.staff.empowered();
    if (mine) {
        myPosX = u.x;
        myPosY = u.y;
        m_myUserIndex = s;
        if (tag == EntryTag::LoggedIn) {
            links.own.sendAvChange();
        } else if (links.own.localAvChanged()) {
            send(links, "[NAKED     ]");
        } else {
            // My saved AV goes back into the new slot before it is announced, unless an
            // unannounced change made me naked above.
            u.av = savedAv;
            links.own.sendAvChange();
        }
        links.view.setFrameReady();
        if (empowered)
            links.staff.sendRepowerUp();
    } else {
        if (empowered)
            links.staff.sendRepowerUp();
        greetNewcomer(links);
    }
    links.view.requestRedraw();
    return AddResult::Added;
}

void RoomUsers::removeRoomUser(LeaveTag tag, QByteArrayView sender)
{
    const int k = findExact(sender);
    if (k < 0)
        return;
    // Closes the gap so that users stay in slots 0..lastUserIndex(): with slot 2 leaving and 5 the
    // last, slots 3..5 move to 2..4.
    for (int j = k; j < m_lastUserIndex; ++j) {
        m_users[std::size_t(j)] = m_users[std::size_t(j + 1)]; // shares the pictures, copies no planes
        // My own index has to follow my record when it moves down a slot.
        if (m_users[std::size_t(j)].name == myName)
            m_myUserIndex = j;
    }
    if (tag == LeaveTag::LeftRoom) {
        // The slot being vacated still holds the last user's record, or the leaver's own when the
        // leaver was last. The index drops only afterwards, because the loop and this line need
        // the old one.
        RoomUserRec &v = m_users[std::size_t(m_lastUserIndex)];
        v.balloonCount = v.balloonTimer = v.badge = 0;
        v.staff = 0;
    }
    --m_lastUserIndex;
}

void RoomUsers::resetUserSlots()
{
    m_lastUserIndex = -1;
    // Props that share a buffer are cleared once and keep sharing the result.
    QHash<const char *, avatars::PropRec> cleared;
    // Covers all 24 slots, not just those in use. Names, identifiers, x, y and scale stay in the
    // records, but the name searches find nothing while the last index is -1.
    for (auto &u : m_users) {
        u.balloonCount = u.balloonTimer = u.badge = u.brbBlink = u.byeBlink = u.transferState = u.animTick = 0;
        u.clearFlags();
        u.z = 63;
        u.av.currentFrame = u.av.frameCount = u.animFrame = 1;
        u.clearBlobIds();
        u.hideSprites();
        for (auto &p : u.av.props) {
            // The address is read before the write, because clearing a shared buffer moves this
            // prop to a new one while the others still point to the old. If all 384 props share
            // one picture, it is scanned and zeroed once.
            const char *key = p.bytes().constData();
            auto it = cleared.constFind(key);
            if (it != cleared.constEnd()) {
                p = *it;
                continue;
            }
            if (!planesZero(p))
                std::memset(p.planeData(avatars::Plane::R), 0, 4 * avatars::kPropPlaneSize);
            // Stored after the clearing, so that later props with the same address receive the
            // zeroed buffer.
            cleared.insert(key, p);
        }
    }
}

void RoomUsers::claimNamelessSlot(QByteArrayView sender, OwnAvatar &own)
{
    if (findExact(sender) < 0) {
        // Only the first nameless slot is named, and my AV is announced once: naming every empty
        // slot would give two records one name, and a leave would then remove only one of them.
        for (int s = 0; s <= m_lastUserIndex; ++s) {
            RoomUserRec &u = m_users[std::size_t(s)];
            if (!u.name.isEmpty())
                continue;
            // For any other sender the slot stays nameless, yet my AV is still announced.
            if (lastLoggedInName == sender)
                u.setName(sender);
            own.sendAvChange();
            break;
        }
    }
}

} // namespace qo::connection
