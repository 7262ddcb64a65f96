// SPDX-License-Identifier: GPL-3.0-or-later
// The four membership operations of the room user table.
#include "connection/room_users.h"

#include "common/clock.h"
#include "common/numbers.h"

#include <QHash>

namespace qo::connection {

namespace {

QByteArray cut(QByteArrayView v, int n)
{
    return v.first(std::min<qsizetype>(v.size(), n)).toByteArray();
}

bool sameNoCase(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && QByteArray(a.data(), a.size()).toUpper() == QByteArray(b.data(), b.size()).toUpper();
}

bool planesZero(const avatars::PropRec &p)
{
    const char *d = p.bytes().constData();
    for (qsizetype i = 0; i < 4 * avatars::kPropPlaneSize; ++i)
        if (d[i] != 0)
            return false;
    return true;
}

} // namespace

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

RoomUsers::RoomUsers(RoomUsersHooks hooks) : m_hooks(std::move(hooks))
{
}

RoomUserRec *RoomUsers::at(int slot)
{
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

void RoomUsers::send(const char *tag, QByteArrayView payload)
{
    if (m_hooks.sender)
        m_hooks.sender->sendLine(QByteArrayView(tag), payload);
}

std::uint32_t RoomUsers::now() const
{
    return m_hooks.clock ? m_hooks.clock() : qo::tickCount();
}

int RoomUsers::randomBelow(int bound)
{
    if (bound <= 0)
        return 0;
    if (m_hooks.random)
        return std::clamp(m_hooks.random(bound), 0, bound - 1);
    // xorshift64*: enough for scattering arrivals, never for secrets.
    m_prng ^= m_prng >> 12;
    m_prng ^= m_prng << 25;
    m_prng ^= m_prng >> 27;
    return static_cast<int>((m_prng * 2685821657736338717ull >> 33) % std::uint64_t(bound));
}

void RoomUsers::redraw()
{
    if (m_hooks.requestRedraw)
        m_hooks.requestRedraw();
}

RoomUsers::Identifiers RoomUsers::parseEntryPayload(QByteArrayView sender, QByteArrayView payload)
{
    Identifiers ids;
    const qsizetype comma = payload.indexOf(',');
    const QByteArrayView roomText = comma < 0 ? payload : payload.first(comma);
    QByteArrayView r = comma < 0 ? QByteArrayView() : payload.sliced(comma + 1);
    ids.roomNumber = qo::wholeNumber(roomText);

    ids.userId = ids.ident2 = ids.ident3 = cut(r, kNameLength);
    if (ids.userId.isEmpty())
        ids.userId = cut(sender.toByteArray() + QByteArray::number(randomBelow(320)), kNameLength);
    if (ids.ident2.isEmpty())
        ids.ident2 = cut(sender.toByteArray() + QByteArray::number(randomBelow(500)), kNameLength);
    if (ids.ident3.isEmpty())
        ids.ident3 = cut(sender.toByteArray() + QByteArray::number(randomBelow(1024)), kNameLength);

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

void RoomUsers::placeAtLanding(RoomUserRec &u)
{
    const Landing l = m_hooks.landing ? m_hooks.landing() : Landing{};
    u.x = l.x == -1 ? randomBelow(650) : l.x;
    u.y = l.y == -1 ? randomBelow(350) : l.y;
}

void RoomUsers::initialiseNewcomer(RoomUserRec &u)
{
    u.balloonCount = u.balloonTimer = u.badge = u.brbBlink = u.byeBlink = u.transferState = 0;
    u.inRoomMs = 0;
    u.clearFlags();
    u.scale = 1.0;
    u.entryTime = now();
    u.clearBlobIds();
    u.hideSprites();
    placeAtLanding(u);
    u.z = m_hooks.landing ? m_hooks.landing().z : 0;
}

void RoomUsers::greetNewcomer()
{
    if (m_hooks.localAvChanged && m_hooks.localAvChanged()) {
        send("[NAKED     ]", {});
        return;
    }
    if (m_hooks.sendAvChange)
        m_hooks.sendAvChange();
    const RoomUserRec *me = at(m_myUserIndex);
    if (!me)
        return;
    if (me->upsideDown)
        send("[UPSIDE ON ]", {});
    if (me->small)
        send("[SMALL ON  ]", {});
    if (me->flip)
        send("[FLIP ON   ]", {});
    send("[SCALE     ]", QByteArray::number(static_cast<long long>(me->scale * 127)));
    const auto &prop1 = me->av.props[0];
    send("[SET TALKXY]", " " + QByteArray::number(prop1.anchor(avatars::Anchor::TalkX)) + "," +
                             QByteArray::number(prop1.anchor(avatars::Anchor::TalkY)));
}

AddResult RoomUsers::addRoomUser(EntryTag tag, QByteArrayView sender, QByteArrayView payload)
{
    if (tag == EntryTag::LoggedIn) {
        lastLoggedInName = sender.toByteArray();
        if (findNoCase(sender) >= 0)
            return AddResult::Dropped;
    }
    if (m_lastUserIndex >= kMaxRoomUsers - 1) {
        // Nothing in the protocol bounds the room; a 25th user is not shown rather than written
        // past the table.
        if (m_hooks.debugLog)
            m_hooks.debugLog("Room user table full, entry dropped: " + sender.toByteArray());
        return AddResult::Dropped;
    }
    const int s = ++m_lastUserIndex;
    RoomUserRec &u = m_users[std::size_t(s)];
    const bool mine = sender == QByteArrayView(myName);

    if (tag != EntryTag::UserInRoom)
        initialiseNewcomer(u);
    if (tag == EntryTag::EnteredRoom) {
        if (m_hooks.loadBlankProp) {
            if (auto blank = m_hooks.loadBlankProp()) {
                u.av.props[0] = *blank;
                u.av.frameCount = 1;
            }
        }
    } else if (tag == EntryTag::LoggedIn && m_hooks.loggedInAvSteps) {
        m_hooks.loggedInAvSteps(s, mine);
    }

    placeAtLanding(u);
    u.setName(sender);
    const Identifiers ids = parseEntryPayload(sender, payload);
    u.userId = ids.userId;
    u.ident2 = ids.ident2;
    u.ident3 = ids.ident3;
    myRoomNumber = ids.roomNumber;

    if (m_hooks.isIgnored && m_hooks.isIgnored(u))
        u.ignored = 1;
    if (m_hooks.isPropGagged && m_hooks.isPropGagged(u))
        u.propGagged = 1;
    if (m_hooks.isShunned && m_hooks.isShunned(u))
        u.shunned = 1;

    const bool empowered = m_hooks.empowered && m_hooks.empowered();
    if (mine) {
        myPosX = u.x;
        myPosY = u.y;
        m_myUserIndex = s;
        if (tag == EntryTag::LoggedIn) {
            if (m_hooks.sendAvChange)
                m_hooks.sendAvChange();
        } else if (m_hooks.localAvChanged && m_hooks.localAvChanged()) {
            send("[NAKED     ]", {});
        } else {
            u.av = savedAv;
            if (m_hooks.sendAvChange)
                m_hooks.sendAvChange();
        }
        if (m_hooks.frameReady)
            m_hooks.frameReady();
        if (empowered)
            send("[REPOWERUP ]", {});
    } else {
        if (empowered)
            send("[REPOWERUP ]", {});
        greetNewcomer();
    }
    redraw();
    return AddResult::Added;
}

void RoomUsers::removeRoomUser(LeaveTag tag, QByteArrayView sender)
{
    const int k = findExact(sender);
    if (k < 0)
        return;
    for (int j = k; j < m_lastUserIndex; ++j) {
        m_users[std::size_t(j)] = m_users[std::size_t(j + 1)]; // shares the pictures, copies no planes
        if (m_users[std::size_t(j)].name == myName)
            m_myUserIndex = j;
    }
    if (tag == LeaveTag::LeftRoom) {
        RoomUserRec &v = m_users[std::size_t(m_lastUserIndex)];
        v.balloonCount = v.balloonTimer = v.badge = 0;
        v.staff = 0;
    }
    --m_lastUserIndex;
    redraw();
}

void RoomUsers::resetUserSlots()
{
    m_lastUserIndex = -1;
    // Props that share a buffer are cleared once and keep sharing the result.
    QHash<const char *, avatars::PropRec> cleared;
    for (auto &u : m_users) {
        u.balloonCount = u.balloonTimer = u.badge = u.brbBlink = u.byeBlink = u.transferState = u.animTick = 0;
        u.clearFlags();
        u.z = 63;
        u.av.currentFrame = u.av.frameCount = u.animFrame = 1;
        u.clearBlobIds();
        u.hideSprites();
        for (auto &p : u.av.props) {
            const char *key = p.bytes().constData();
            auto it = cleared.constFind(key);
            if (it != cleared.constEnd()) {
                p = *it;
                continue;
            }
            if (!planesZero(p))
                std::memset(p.planeData(avatars::Plane::R), 0, 4 * avatars::kPropPlaneSize);
            cleared.insert(key, p);
        }
    }
    redraw();
}

void RoomUsers::claimNamelessSlot(QByteArrayView sender)
{
    if (findExact(sender) < 0) {
        // Only the first nameless slot is named, and my AV is announced once: naming every empty
        // slot would give two records one name, and a leave would then remove only one of them.
        for (int s = 0; s <= m_lastUserIndex; ++s) {
            RoomUserRec &u = m_users[std::size_t(s)];
            if (!u.name.isEmpty())
                continue;
            if (lastLoggedInName == sender)
                u.setName(sender);
            if (m_hooks.sendAvChange)
                m_hooks.sendAvChange();
            break;
        }
    }
    redraw();
}

} // namespace qo::connection
