// SPDX-License-Identifier: GPL-3.0-or-later
// Room resets and look-ups beside the user table (see room_reset.h).
#include "connection/room_reset.h"

#include "common/text_codec.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qo::connection {

namespace {

// Bounds the length before taking the prefix, because first() must not be asked for more bytes
// than the view holds. The result is a copy, so a stored entry does not depend on the caller's
// buffer.
QByteArray cut(QByteArrayView v, qsizetype n)
{
    return v.first(std::min(v.size(), n)).toByteArray();
}

// The user-table part shared by both resets.
void blankSlots(RoomUsers &users)
{
    // Covers the whole table, not just the slots in use. Scale, sprite slots and pictures are left
    // alone here, since the two resets treat them differently.
    for (int i = 0; i < kMaxRoomUsers; ++i) {
        RoomUserRec &u = users[i];
        // Copies the shared blank AV, so prepareBlankAv must have run first; both callers do that.
        u.av = users.blankAv;
        u.name.clear();
        u.userId.clear();
        u.ident2.clear();
        u.ident3.clear();
        u.x = 0;
        u.y = 0;
        u.z = 63;
        u.brbBlink = u.byeBlink = u.transferState = 0;
        u.balloonCount = u.badge = u.balloonTimer = 0;
        u.brb = u.byeMode = u.transferring = u.flip = u.upsideDown = u.small = 0;
        u.staff = u.shunned = u.propGagged = u.ignored = 0;
        for (auto &b : u.balloons)
            b.clear();
        u.balloonKinds.fill(0);
    }
}

} // namespace

// Entries are 1-based: count is raised before it is used as the index, so the first entry lands in
// 1 and the last in 250. With 250 stored, the call changes nothing and returns false.
bool IdentityList::add(QByteArrayView userId, QByteArrayView ident2, QByteArrayView ident3)
{
    if (count >= kListEntries)
        return false;
    ++count;
    userIds[count] = cut(userId, kNameLength);
    ident2s[count] = cut(ident2, kNameLength);
    ident3s[count] = cut(ident3, kNameLength);
    return true;
}

bool IdentityList::matches(const RoomUserRec &user) const
{
    // Capping at the array's last index keeps the loop in bounds even if count was set too high
    // elsewhere.
    const int n = std::min(count, kListEntries);
    // An empty list field names nobody: a user listed without a second identifier must not
    // take every other user without one along.
    const auto same = [](const QByteArray &entry, const QByteArray &field) {
        return !entry.isEmpty() && entry == field;
    };
    for (int k = 1; k <= n; ++k) {
        // One equal identifier is enough; the other two may differ.
        if (same(userIds[k], user.userId) || same(ident2s[k], user.ident2) || same(ident3s[k], user.ident3))
            return true;
    }
    return false;
}

bool NoticeQueue::push(QByteArrayView text)
{
    if (count >= kNoticeSlots)
        return false;
    texts[++count] = cut(text, kNoticeLength);
    return true;
}

void NoticeQueue::shift()
{
    // A single notice stays in place. With more, slots 2..32 move to 1..31 and the last is
    // emptied; count and timer are not touched here.
    if (count > 1) {
        for (int k = 1; k < kNoticeSlots; ++k)
            texts[k] = texts[k + 1];
        texts[kNoticeSlots].clear();
    }
}

void NoticeQueue::clear()
{
    for (auto &t : texts)
        t.clear();
    count = 0;
    timer = 0;
}

bool WhisperList::contains(QByteArrayView name) const
{
    // Clamped because count is a plain public field. Slot 0 is never looked at, so an empty list
    // does not match even an empty name.
    const int n = std::clamp(count, 0, kWhisperSlots);
    for (int k = 1; k <= n; ++k) {
        if (names[k] == name)
            return true;
    }
    return false;
}

void WhisperList::clear()
{
    for (auto &n : names)
        n.clear();
    count = 0;
}

void prepareBlankAv(AvRec &blank)
{
    avatars::PropRec prop; // zero planes, one shared buffer
    // The ID is set before the fill so that every copy carries it.
    prop.setId(avatars::kBlankPropId);
    blank.props.fill(prop);
    blank.currentFrame = 1;
    blank.frameCount = 1;
    // Anchors are set after the fill, so only the first prop gets them.
    avatars::PropRec &first = blank.props[0];
    first.setAnchor(avatars::Anchor::TalkX, 66);
    first.setAnchor(avatars::Anchor::TalkY, 52);
    first.setAnchor(avatars::Anchor::ThinkX, 66);
    first.setAnchor(avatars::Anchor::ThinkY, 20);
    first.setAnchor(avatars::Anchor::StickyX, 60);
    first.setAnchor(avatars::Anchor::StickyY, 75);
    first.setAnchor(avatars::Anchor::NameY, 80);
}

void clearAllSprites(RoomUsers &users)
{
    for (int i = 0; i < kMaxRoomUsers; ++i) {
        RoomUserRec &u = users[i];
        u.spriteX.fill(kHiddenSprite);
        u.spriteY.fill(kHiddenSprite);
        u.spriteZ.fill(kHiddenSprite);
        for (auto &b : u.blobs) {
            // The ID has to be read before the record is overwritten below, or it would be lost
            // with the planes.
            const QByteArray id = b.id();
            avatars::BlobRec zero; // planes 0, shared until an ID is set
            // Skipping setId for a picture without an ID lets it keep the shared zero planes.
            if (!id.isEmpty())
                zero.setId(id);
            b = zero;
        }
        u.spriteCount = 0;
    }
}

void clearRoomUsers(RoomUsers &users, RoomLocalState &local, RoomView &view)
{
    view.requestRedraw();
    // Must come before blankSlots, which copies this AV into every slot.
    prepareBlankAv(users.blankAv);
    local.notices.clear();
    blankSlots(users);
    clearAllSprites(users);
    local.whispers.clear();
    users.lastLoggedInName.clear();
    view.requestRedraw();
}

void resetUserRecords(RoomUsers &users, RoomView &view)
{
    prepareBlankAv(users.blankAv);
    view.clearAvWorkImage();
    blankSlots(users);
    for (int i = 0; i < kMaxRoomUsers; ++i) {
        RoomUserRec &u = users[i];
        u.scale = 1.0;
        // In resetRoomView this runs before clearAllSprites, which then finds no IDs to keep and
        // leaves plain empty pictures.
        u.clearBlobIds();
        u.spriteBlob.fill(0);
        u.spriteX.fill(kHiddenSprite);
        u.spriteY.fill(kHiddenSprite);
        u.spriteZ.fill(kHiddenSprite);
        u.spriteCount = 0;
    }
    view.requestRedraw();
}

void resetRoomView(RoomUsers &users, RoomLocalState &local, RoomRec &room, RoomView &view, RoomMedia &media)
{
    view.hidePropsPanel();
    resetUserRecords(users, view);
    local.sprites.count = 0;
    view.clearViewImages();
    clearRoomRecord(room);
    media.stopRoomMedia();
    local.roomLocked = false;
    local.escapePressed = false;
    clearAllSprites(users);
    avatars::BlobRec empty;
    empty.setId(avatars::kEmptyBlobId);
    local.sprites.blobs.fill(empty);
    // Picture index 0 refers to no picture, as the pictures are numbered from 1.
    for (int k = 1; k <= kRoomSpriteSlots; ++k)
        local.sprites.entries[k] = RoomSprite{0, -100, -100, 0, 0};
    local.sprites.count = 0;
}

void clearRoomRecord(RoomRec &room)
{
    // The fresh all-zero record comes first; assigning it after the loop would wipe the label
    // defaults set there.
    room = RoomRec();
    for (int i = 1; i <= kRoomTableSize; ++i) {
        for (LabelByte f : {LabelByte::R, LabelByte::G, LabelByte::B, LabelByte::A, LabelByte::Z})
            room.setLabelByte(i, f, 255);
        room.setLabelByte(i, LabelByte::Size, 10);
    }
}

namespace {

constexpr char asciiUpper(char c)
{
    // Only a-z change, by 32: 'g' (103) becomes 'G' (71). The locale plays no part.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

bool isAscii(QByteArrayView text)
{
    const char *p = text.data();
    qsizetype n = text.size();
    // Tests eight bytes at once by their top bits; memcpy allows any alignment. An 11-byte name
    // takes one such pass, then three single bytes below.
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        if (w & 0x8080808080808080ULL)
            return false;
    }
    for (; n > 0; ++p, --n) {
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    }
    return true;
}

// An ASCII name against an ASCII name already upper-cased, as their keys compare.
bool asciiNamesMatch(QByteArrayView name, QByteArrayView upperWanted)
{
    const qsizetype n = name.size();
    if (n != upperWanted.size())
        return false;
    // Names of a room often share their start ("Guest1", "Guest2"): the last byte first.
    if (n > 0 && asciiUpper(name[n - 1]) != upperWanted[n - 1])
        return false;
    // Stops before the last byte, which was compared above.
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (asciiUpper(name[i]) != upperWanted[i])
            return false;
    }
    return true;
}

// `key` against an upper-cased ASCII name, unit by unit.
bool keyIsAsciiUpper(const QString &key, QByteArrayView upperName)
{
    if (key.size() != upperName.size())
        return false;
    const QChar *k = key.constData();
    for (qsizetype i = 0; i < upperName.size(); ++i) {
        // The cast cannot sign-extend, since upperName holds only bytes below 0x80.
        if (k[i].unicode() != static_cast<char16_t>(upperName[i]))
            return false;
    }
    return true;
}

} // namespace

int findUserByName(const RoomUsers &users, QByteArrayView name)
{
    // The loops below do not stop at a match, so the highest slot wins: matches in 2 and 5 give 5.
    int found = -1;
    if (isAscii(name)) {
        // Every line's sender is looked up here: ASCII names, the usual ones, compare by bytes.
        QVarLengthArray<char, 64> upper(name.size());
        std::transform(name.begin(), name.end(), upper.begin(), asciiUpper);
        const QByteArrayView wanted(upper.data(), upper.size());
        for (int i = 0; i <= users.lastUserIndex() && i < kMaxRoomUsers; ++i) {
            const RoomUserRec &u = users[i];
            const QString &key = u.lookupKey();
            // A key made from an ASCII name is compared through the name's raw bytes. Other names
            // need their key, which can still be plain ASCII: Qt upper-cases "ß" to "SS".
            if (u.keyFromAscii ? asciiNamesMatch(u.name, wanted) : keyIsAsciiUpper(key, wanted))
                found = i;
        }
        return found;
    }
    // Upper case as RoomUserRec::lookupKey makes it.
    const QString wanted = text::fromWire(name).toUpper();
    for (int i = 0; i <= users.lastUserIndex() && i < kMaxRoomUsers; ++i) {
        if (users[i].lookupKey() == wanted)
            found = i;
    }
    return found;
}

namespace {

bool listed(const RoomUsers &users, int slot, const IdentityList &list)
{
    // A slot of -1, as findUserByName returns for an unknown name, counts as not listed.
    if (slot < 0 || slot >= kMaxRoomUsers || list.count <= 0)
        return false;
    return list.matches(users[slot]);
}

} // namespace

bool isIgnored(const RoomUsers &users, int slot, const RoomLocalState &local)
{
    // Asks the list itself, not the slot's ignored byte. The resets above zero that byte but keep
    // the three lists, so an entry still applies after a room change.
    return listed(users, slot, local.ignoreList);
}

bool isShunned(const RoomUsers &users, int slot, const RoomLocalState &local)
{
    return listed(users, slot, local.shunList);
}

bool isPropGagged(const RoomUsers &users, int slot, const RoomLocalState &local)
{
    return listed(users, slot, local.propGagList);
}

QByteArray todayStamp(const QDate &date)
{
    // In Qt formats MM is the month and mm the minutes. 5 March 2024 gives "050324".
    return date.toString(QStringLiteral("ddMMyy")).toLatin1();
}

QByteArray todayStamp()
{
    return todayStamp(QDate::currentDate());
}

QByteArray padNumber3(int n)
{
    QByteArray s = QByteArray::number(n);
    // Two zeros suffice because a number has at least one digit: 7 gives "007", 42 gives "042",
    // and 1234 stays as it is.
    for (int i = 0; i < 2 && s.size() < 3; ++i)
        s.prepend('0');
    return s;
}

} // namespace qo::connection
