// SPDX-License-Identifier: GPL-3.0-or-later
// Room resets and the look-ups beside the user table.
#include "connection/room_reset.h"

#include "common/text_codec.h"

#include "support/fakes/recording_room_media.h"
#include "support/fakes/recording_room_view.h"

#include <gtest/gtest.h>

namespace qo::connection {
namespace {

// Exercises the two room resets, the clearing of a room record and the small look-ups that work on
// the user table. The fixture gives three user slots and the local state values that differ from
// the blank ones, so that after a reset a field shows whether it was cleared, replaced or left
// alone. One helper checks what the two resets have in common, and a table of cases holds where
// they part. The look-up tests build their own user tables, because their results depend on exact
// bytes and on the last used index.
struct Fixture {
    RoomUsers users;
    RoomLocalState local;
    RoomRec room;
    test::RecordingRoomView view;
    test::RecordingRoomMedia media;

    Fixture()
    {
        users.setLastUserIndex(2);
        for (int i = 0; i < 3; ++i) {
            RoomUserRec &u = users[i];
            u.setName(QByteArray("user") + char('0' + i));
            u.userId = "id";
            u.x = 10;
            u.y = 20;
            u.z = 5;
            u.scale = 2.5;
            u.animFrame = 3;
            u.brb = u.flip = u.staff = 1;
            u.balloonCount = 2;
            u.setBalloon(0, "hi");
            u.balloonKinds[0] = 1;
            u.spriteCount = 4;
            u.spriteBlob.fill(3);
            u.spriteX.fill(7);
            avatars::BlobRec b;
            b.setId("sprite.blb");
            b.setPixel(1, 1, {1, 2, 3, 4});
            u.blobs.fill(b);
            avatars::PropRec prop;
            prop.setId("SOMEPROP");
            prop.setPixel(5, 5, {9, 9, 9, 9});
            u.av.props.fill(prop);
            u.av.frameCount = 5;
        }
        // Whisper entries count from slot 1, so with a count of 1 this is the whole list.
        local.whispers.names[1] = "user1";
        local.whispers.count = 1;
        local.notices.push("notice");
        local.notices.timer = 7;
        users.lastLoggedInName = "last";
    }
};

// Holds the part of the result that both resets share. The caller runs it over the whole table and
// not just the three filled slots, so a slot past lastUserIndex has to look blank as well. Props
// and sprites are sampled at a few indexes, the first and last prop among them.
void expectBlankAv(const RoomUserRec &u)
{
    EXPECT_EQ(u.av.frameCount, 1);
    EXPECT_EQ(u.av.currentFrame, 1);
    EXPECT_EQ(u.av.props[0].id(), QByteArray("0000000000000000"));
    EXPECT_EQ(u.av.props[15].id(), QByteArray("0000000000000000"));
    // The fixture painted exactly this pixel in every prop, so it shows that the planes were
    // blanked along with the ID.
    EXPECT_EQ(u.av.props[3].pixel(5, 5), (avatars::PlanePixel{0, 0, 0, 0}));
    EXPECT_EQ(u.av.props[0].anchor(avatars::Anchor::TalkX), 66);
    EXPECT_EQ(u.av.props[0].anchor(avatars::Anchor::TalkY), 52);
    EXPECT_EQ(u.av.props[0].anchor(avatars::Anchor::ThinkX), 66);
    EXPECT_EQ(u.av.props[0].anchor(avatars::Anchor::ThinkY), 20);
    EXPECT_EQ(u.av.props[0].anchor(avatars::Anchor::StickyX), 60);
    EXPECT_EQ(u.av.props[0].anchor(avatars::Anchor::StickyY), 75);
    EXPECT_EQ(u.av.props[0].anchor(avatars::Anchor::NameY), 80);
    EXPECT_TRUE(u.name.isEmpty());
    EXPECT_TRUE(u.userId.isEmpty());
    EXPECT_EQ(u.x, 0);
    EXPECT_EQ(u.y, 0);
    EXPECT_EQ(u.z, 63);
    // The fixture set each of the three flags to 1, so the sum falls from 3 to 0.
    EXPECT_EQ(u.brb + u.flip + u.staff, 0);
    EXPECT_EQ(u.balloonCount, 0);
    EXPECT_TRUE(u.balloons[0].isEmpty());
    EXPECT_EQ(u.balloonKinds[0], 0);
    EXPECT_EQ(u.spriteCount, 0);
    EXPECT_EQ(u.spriteX[0], -100);
    EXPECT_EQ(u.spriteY[31], -100);
    EXPECT_EQ(u.spriteZ[9], -100);
}

// The two user resets differ in Scale, sprite picture IDs and planes, and the whisper list.
TEST(RoomReset, ClearRoomUsersAndResetRoomViewDiffer)
{
    struct Case {
        const char *name;
        bool viewReset;
        double scale;
        QByteArray blobId;
        bool blobPlanesKept;
        int spriteBlob;
        int whisperCount;
        QByteArray lastName;
    };
    // clearRoomUsers leaves the scale at 2.5 and keeps the sprite blob IDs and numbers, but
    // empties the whispers, the notices and the last logged-in name. resetRoomView does the
    // reverse: the scale goes to 1.0 and the blob IDs and numbers are emptied, while whispers,
    // notices and that name survive. A field moved from one reset to the other shows up here.
    const Case cases[] = {
        {"ClearRoomUsers", false, 2.5, "sprite.blb", false, 3, 0, ""},
        {"ResetRoomView", true, 1.0, "", false, 0, 1, "last"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, since the first reset would otherwise leave the second nothing
        // to change.
        Fixture f;
        if (c.viewReset)
            resetRoomView(f.users, f.local, f.room, f.view, f.media);
        else
            clearRoomUsers(f.users, f.local, f.view);
        for (int i = 0; i < kMaxRoomUsers; ++i)
            expectBlankAv(f.users[i]);
        const RoomUserRec &u = f.users[1];
        EXPECT_EQ(u.animFrame, 3); // not touched by either reset
        EXPECT_EQ(u.scale, c.scale);
        EXPECT_EQ(u.blobs[0].id(), c.blobId);
        // False is expected from both resets: the painted blob pixel has to go even where the blob
        // keeps its ID.
        EXPECT_EQ(u.blobs[0].pixel(1, 1) == (avatars::PlanePixel{1, 2, 3, 4}), c.blobPlanesKept);
        EXPECT_EQ(u.spriteBlob[0], c.spriteBlob);
        EXPECT_EQ(f.local.whispers.count, c.whisperCount);
        EXPECT_EQ(f.users.lastLoggedInName, c.lastName);
        EXPECT_EQ(f.local.notices.count, c.viewReset ? 1 : 0);
        EXPECT_GE(f.view.redraws, 1);
    }
}

TEST(RoomReset, ResetRoomViewClearsRoomSpritesAndRecord)
{
    Fixture f;
    f.local.sprites.count = 9;
    f.local.sprites.entries[4] = RoomSprite{1, 5, 6, 7, 8};
    f.local.roomLocked = true;
    f.room.setName("Old room");
    f.room.setSpotByte(3, SpotByte::State, 4);
    resetRoomView(f.users, f.local, f.room, f.view, f.media);
    // The whole list is compared, so the order counts and an extra recorded call would fail too.
    // Redraws are counted apart and do not appear in it.
    EXPECT_EQ(f.view.calls, (QByteArrayList{"hide props", "clear av work", "clear view"}));
    EXPECT_EQ(f.media.calls, QStringList{"stop room media"});
    EXPECT_FALSE(f.local.roomLocked);
    EXPECT_EQ(f.local.sprites.count, 0);
    // Room sprites and their blobs are numbered from 1, so the loops start there and include the
    // last slot.
    for (int k = 1; k <= kRoomSpriteSlots; ++k) {
        EXPECT_EQ(f.local.sprites.entries[k].x, -100);
        EXPECT_EQ(f.local.sprites.entries[k].y, -100);
        EXPECT_EQ(f.local.sprites.entries[k].inUse, 0);
    }
    for (int k = 1; k <= kRoomBlobSlots; ++k)
        EXPECT_EQ(f.local.sprites.blobs[k].id(), QByteArray("0000000000.blb"));
    EXPECT_TRUE(f.room.name().isEmpty());
}

TEST(RoomReset, ClearRoomRecordFieldByField)
{
    // The values are spread over the header, the passwords, the AV, web, label and spot tables, so
    // that a region missed by the clearing leaves nonzero bytes behind.
    RoomRec room;
    room.setNumber(12);
    room.setUid("UID");
    room.setOwnerPassword("secret");
    room.setAvCount(3);
    room.setRoomAvPropId(2, 5, "PROP");
    room.setWebUrl(2, "http://x");
    room.setWebCoord(2, WebCoord::W, 40);
    room.setRoomKind(2);
    room.setFlag(RoomFlag::SmallAvs, true);
    room.setLabelText(7, "label");
    room.setLabelByte(7, LabelByte::Visible, 1);
    room.setLabelX(7, 33);
    room.setSpotRect(5, {1, 2, 3, 4});
    room.setSpotByte(5, SpotByte::Kind, 220);
    // State 0 and state 200 entries: a new room must not inherit either.
    room.setStateByte(5, 0, StateByte::Image, 9);
    room.setStateWord(5, 0, StateWord::Delay, 300);
    room.setStateByte(5, 200, StateByte::Value, 4);
    room.setSpotWord(5, 77);
    clearRoomRecord(room);

    ASSERT_EQ(room.bytes().size(), RoomRec::kSize);
    for (int i = 1; i <= kRoomTableSize; ++i) {
        for (LabelByte b : {LabelByte::R, LabelByte::G, LabelByte::B, LabelByte::A, LabelByte::Z})
            EXPECT_EQ(room.labelByte(i, b), 255);
        EXPECT_EQ(room.labelByte(i, LabelByte::Size), 10);
        EXPECT_EQ(room.labelByte(i, LabelByte::Visible), 0);
    }
    // Everything else is zero: count the bytes that are not.
    qsizetype nonZero = 0;
    for (char c : room.bytes())
        nonZero += c != 0;
    // Each of the 64 labels keeps six nonzero bytes, the five at 255 and the size of 10, which
    // makes 384. A leftover in any field not read by name, such as the password or state 200,
    // would raise the count.
    EXPECT_EQ(nonZero, 6 * 64);
    EXPECT_EQ(room.stateByte(5, 0, StateByte::Image), 0);
    EXPECT_EQ(room.stateWord(5, 0, StateWord::Delay), 0);
}

TEST(RoomReset, FindUserByNameTakesTheLastMatchInAnyCase)
{
    RoomUsers users;
    users.setLastUserIndex(3);
    users[0].setName("Bob");
    users[1].setName("alice");
    users[2].setName("BOB");
    users[3].setName("");
    users[5].setName("ghost"); // past lastUserIndex
    // Slots 0 and 2 both match; the higher one is returned.
    EXPECT_EQ(findUserByName(users, "bob"), 2);
    EXPECT_EQ(findUserByName(users, "ALICE"), 1);
    EXPECT_EQ(findUserByName(users, "carol"), -1);
    EXPECT_EQ(findUserByName(users, "ghost"), -1);
    // An empty name is searched for like any other and finds slot 3, so a caller that means "no
    // name" has to test for that before asking.
    EXPECT_EQ(findUserByName(users, ""), 3);
    // The two spellings differ in a byte outside ASCII, so folding only the letters A to Z would
    // miss this match.
    users[1].setName("\xe9mile"); // é, matched by É
    EXPECT_EQ(findUserByName(users, "\xc9MILE"), 1);
    // With -1 the table counts as empty, although the names are still in their slots.
    users.setLastUserIndex(-1);
    EXPECT_EQ(findUserByName(users, "bob"), -1);
}

// The look-up key is kept beside the name; every way a name changes must reach the look-up.
TEST(RoomReset, FindByNameFollowsEveryNameChange)
{
    RoomUsers users;
    users.setLastUserIndex(2);
    users[0].setName("Ann");
    users[1].setName("Bob");
    users[2].setName("Cy");
    // Looking up once before the first change gives a key kept from this search the chance to be
    // stale in the next one.
    ASSERT_EQ(findUserByName(users, "bob"), 1);
    // This write goes through neither setName nor an assignment, yet the old name must stop
    // matching and "Rob" must be found.
    users[1].name[0] = 'R'; // written in place
    EXPECT_EQ(findUserByName(users, "bob"), -1);
    EXPECT_EQ(findUserByName(users, "ROB"), 1);
    users[1].name = "Bob"; // back again
    EXPECT_EQ(findUserByName(users, "bob"), 1);
    users[2] = users[0]; // a slot copied over another (as the table packs itself)
    EXPECT_EQ(findUserByName(users, "cy"), -1);
    EXPECT_EQ(findUserByName(users, "ANN"), 2); // the highest slot wins
    users[0].name.clear();
    users[2].name.clear();
    EXPECT_EQ(findUserByName(users, "ann"), -1);
    // Slots 0 and 2 are now both nameless while slot 1 still holds "Bob", so the higher of the two
    // empty ones is the answer.
    EXPECT_EQ(findUserByName(users, ""), 2);
}

// ASCII senders are compared by bytes where the bytes decide, through the key otherwise: every
// pair of a table of names must come out as the decoded, upper-cased comparison says.
TEST(RoomReset, FindUserByNameAgreesWithTheDecodedComparison)
{
    // QString::toUpper turns a sharp s into "SS", so names of different byte length can still be
    // equal. A shortcut that refuses a match on length alone is therefore only valid while both
    // names are plain ASCII.
    const QByteArray names[] = {"bob", "BOB", "Bo", "bobby", "", "b\xf6b", "B\xd6B", "stra\xdf" "e", "STRASSE",
                                "strasse", "stra", "\xff", "\x9f", "\xb5", "\x9a" "x", "\x8a" "X", "Bob\xe9", "BOB\xc9"};
    for (const QByteArray &held : names) {
        RoomUsers users;
        users.setLastUserIndex(2);
        // The neighbours equal none of the names in the table, so a result of 1 can come only from
        // the held name, and any other index is a wrong match.
        users[0].setName("someone");
        users[1].setName(held);
        users[2].setName("else");
        // The expected answer is worked out here from the decoded text, independently of the key
        // kept in the user table.
        const QString key = qo::text::fromWire(held).toUpper();
        for (const QByteArray &wanted : names) {
            const bool same = qo::text::fromWire(wanted).toUpper() == key;
            EXPECT_EQ(findUserByName(users, wanted), same ? 1 : -1) << held.toHex().constData() << " / "
                                                                    << wanted.toHex().constData();
        }
    }
}

TEST(RoomReset, ListsMatchIdentifiersByteForByte)
{
    RoomUsers users;
    users.setLastUserIndex(0);
    users[0].setName("Eve");
    users[0].userId = "UID1";
    users[0].ident2 = "AbC";
    users[0].ident3 = "333";
    // Its empty identifiers matter in the last check of this test, where the list entry has empty
    // fields as well.
    users[1].userId = "other";   // no second or third identifier
    RoomLocalState local;
    EXPECT_FALSE(isIgnored(users, 0, local)); // empty list

    struct Case {
        QByteArray id, i2, i3;
        bool match;
    };
    // One equal identifier is enough, but it must be equal in full: "UID" does not match "UID1",
    // and a trailing space in "AbC " is a difference. An empty field in an entry is skipped, so an
    // entry of three empty strings matches nobody.
    const Case cases[] = {
        {"other", "AbC", "x", true},  // second identifier alone
        {"other", "abc", "x", false}, // case differs
        {"UID1", "", "", true},
        {"x", "y", "333", true},
        {"UID", "AbC ", "33", false}, // lengths differ
        {"Eve", "Eve", "Eve", false}, // the name plays no part
        {"", "", "", false},          // empty fields name nobody
    };
    for (const Case &c : cases) {
        RoomLocalState l;
        l.shunList.add(c.id, c.i2, c.i3);
        l.ignoreList.add(c.id, c.i2, c.i3);
        l.propGagList.add(c.id, c.i2, c.i3);
        EXPECT_EQ(isShunned(users, 0, l), c.match) << c.id.constData() << "/" << c.i2.constData();
        EXPECT_EQ(isIgnored(users, 0, l), c.match);
        EXPECT_EQ(isPropGagged(users, 0, l), c.match);
    }
    RoomLocalState l;
    l.ignoreList.add("UID1", "", "");
    // The entry's text is still in the list; the count alone decides how much of it is searched.
    l.ignoreList.count = 0;
    EXPECT_FALSE(isIgnored(users, 0, l));
    // Slot 30 lies outside the user table, and the answer is false.
    EXPECT_FALSE(isIgnored(users, 30, l));
    RoomLocalState byId;
    byId.shunList.add("UID1", "", "");
    EXPECT_TRUE(isShunned(users, 0, byId));
    // The entry's empty second and third fields equal those of this user, and that must not count
    // as a match.
    EXPECT_FALSE(isShunned(users, 1, byId));
}

TEST(RoomReset, StampsAndPadding)
{
    EXPECT_EQ(todayStamp(QDate(2026, 3, 7)), QByteArray("070326"));
    // Without an argument the stamp changes from day to day, so only its length can be checked:
    // two digits each for day, month and year.
    EXPECT_EQ(todayStamp().size(), 6);
    // Zeros are put in front of the finished text until it has three characters. The minus sign
    // counts as one of them, hence "0-5", and longer text such as "1234" is not cut.
    const std::pair<int, const char *> pads[] = {{7, "007"}, {63, "063"}, {1234, "1234"}, {-5, "0-5"}, {0, "000"}};
    for (const auto &[n, text] : pads)
        EXPECT_EQ(padNumber3(n), QByteArray(text)) << n;
}

TEST(RoomReset, NoticeQueueShiftsAndCaps)
{
    NoticeQueue q;
    for (int i = 0; i < 40; ++i)
        q.push(QByteArray::number(i));
    // Texts "0" to "31" fill slots 1 to 32, and the eight pushes after that do not raise the
    // count.
    EXPECT_EQ(q.count, 32);
    q.shift();
    // The front text "0" has gone and "1" has moved from slot 2 to slot 1, so the pushes beyond
    // the limit did not push out the oldest texts.
    EXPECT_EQ(q.texts[1], QByteArray("1"));
    EXPECT_TRUE(q.texts[32].isEmpty());
    NoticeQueue one;
    one.push("only");
    one.shift(); // one text does not move
    EXPECT_EQ(one.texts[1], QByteArray("only"));
}

} // namespace
} // namespace qo::connection
