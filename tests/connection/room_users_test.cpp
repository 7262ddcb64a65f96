// SPDX-License-Identifier: GPL-3.0-or-later
// The room user table: entry payloads, the add, remove, reset and claim operations.
#include "connection/room_users.h"

#include "connection/room_reset.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/recording_own_avatar.h"
#include "support/fakes/recording_presence.h"

#include <gtest/gtest.h>

using namespace qo::connection;

namespace {

// The table over a context of fakes; my AV's announcement shows as "<AV>" among the sent lines.
struct Table : ArrivalSteps {
    // Writes a marker into the same list as the sent lines, because two separate recorders could
    // not show whether the announcement came before or after a given line.
    class Own : public qo::test::RecordingOwnAvatar {
    public:
        explicit Own(qo::test::RecordingSender &s) : sender(s) {}
        void sendAvChange() override
        {
            // The base call has to stay: avChanges() counts the "announce" entries that it
            // records.
            RecordingOwnAvatar::sendAvChange();
            sender.lines.append("<AV>");
        }
        qo::test::RecordingSender &sender;
    };

    // Members are initialised in the order they are declared. The context comes first because the
    // references and fakes below bind to its parts, and links comes last because it refers to own
    // and staff.
    qo::test::ContextFixture f;
    RoomUsers &users = f.users;
    qo::test::RecordingSender &sender = f.sender;
    Own own{f.sender};
    qo::test::RecordingStaffPowers staff{f.sender};
    std::vector<int> randoms;
    std::vector<std::pair<int, bool>> loggedIn;
    // Empty unless a test fills it, in which case blankProp() hands it out as the AV for arrivals.
    std::optional<qo::avatars::PropRec> blank;
    ArrivalLinks links{f.ctx, own, f.view, staff, *this};

    Table()
    {
        f.timers.setNow(4242);
        f.room.setLandingX(100);
        f.room.setLandingY(200);
        f.room.setLandingZ(7);
        // Returns the largest value a draw can give, so a test sees the bound itself: a bound of
        // 650 gives 649.
        users.random = [this](int bound) {
            randoms.push_back(bound);
            return bound - 1;
        };
        users.myName = "me";
    }
    std::optional<qo::avatars::PropRec> blankProp() override { return blank; }
    void loggedInSlotTaken(int slot, bool mine) override { loggedIn.emplace_back(slot, mine); }
    AddResult add(EntryTag tag, const QByteArray &name, const char *payload = "12,id")
    {
        return users.addRoomUser(tag, name, payload, links);
    }
    int avChanges() const { return int(own.calls.count("announce")); }
};

} // namespace

TEST(RoomUsers, EntryPayloadRules)
{
    struct Case {
        const char *payload;
        const char *userId, *ident2, *ident3;
        int room;
    };
    // The first "||" ends the user ID, and a "|||" after it separates the other two. In
    // "u1|||i2|||i3" the first two bars are taken as "||", which leaves "|i2" as the second
    // identifier. Without a "|||" the second and third are the whole text, and with no text at all
    // the three are made from the name. A room that is not a number gives -1.
    const Case cases[] = {
        {"12,abc", "abc", "abc", "abc", 12},
        {"12,", "bob319", "bob499", "bob1023", 12},
        {"12,u1||i2|||i3", "u1", "i2", "i3", 12},
        {"12,u1|||i2|||i3", "u1", "|i2", "i3", 12},
        {"12,||i2|||i3", "", "i2", "i3", 12},
        {"12,u1||i2", "u1", "u1||i2", "u1||i2", 12},
        {"x,abc", "abc", "abc", "abc", -1},
    };
    Table t;
    for (const Case &c : cases) {
        const auto ids = t.users.parseEntryPayload("bob", c.payload);
        EXPECT_EQ(ids.userId, QByteArray(c.userId)) << c.payload;
        EXPECT_EQ(ids.ident2, QByteArray(c.ident2)) << c.payload;
        EXPECT_EQ(ids.ident3, QByteArray(c.ident3)) << c.payload;
        EXPECT_EQ(ids.roomNumber, c.room) << c.payload;
    }
    // Identifiers longer than 32 bytes are cut, here from 40.
    EXPECT_EQ(t.users.parseEntryPayload("bob", "1," + QByteArray(40, 'z')).userId.size(), 32);
}

TEST(RoomUsers, NewcomerIsGreetedInOrder)
{
    Table t;
    t.add(EntryTag::LoggedIn, "me");
    ASSERT_EQ(t.users.myUserIndex(), 0);
    EXPECT_TRUE(t.f.view.frameReady);
    auto &me = t.users[0];
    me.flip = 1;
    me.small = 1;
    me.scale = 0.5;
    me.av.props[0].setAnchor(qo::avatars::Anchor::TalkX, 136);
    me.av.props[0].setAnchor(qo::avatars::Anchor::TalkY, 143);
    // Throws away the lines sent for my own arrival, so that the next list holds only the greeting
    // for "bob".
    t.sender.taken();
    t.staff.on = true;
    const int redraws = t.f.view.redraws;

    t.add(EntryTag::EnteredRoom, "bob");
    EXPECT_GT(t.f.view.redraws, redraws);
    // A newcomer gets my current state replayed, and the order is fixed: staff sign-on first, then
    // the AV, then size, flip, scale and talk anchor.
    EXPECT_EQ(t.sender.taken(), (QList<QByteArray>{"[REPOWERUP ]", "<AV>", "[SMALL ON  ]", "[FLIP ON   ]",
                                                  "[SCALE     ]63", "[SET TALKXY] 136,143"}));
    EXPECT_EQ(t.users.lastUserIndex(), 1);
    const auto &bob = t.users[1];
    // A newcomer stands at the room's landing point, and its entry time is the fake clock's value.
    EXPECT_EQ(bob.x, 100);
    EXPECT_EQ(bob.y, 200);
    EXPECT_EQ(bob.z, 7);
    EXPECT_EQ(bob.entryTime, 4242u);
    EXPECT_EQ(bob.spriteX[31], kHiddenSprite);

    // With a changed own AV, "[NAKED     ]" takes the place of the announcement and of the lines
    // that describe my look, although my slot is still small, flipped and scaled.
    t.own.changed = true;
    t.add(EntryTag::EnteredRoom, "cat");
    EXPECT_EQ(t.sender.taken(), (QList<QByteArray>{"[REPOWERUP ]", "[NAKED     ]"}));
}

TEST(RoomUsers, MyOwnArrival)
{
    Table t;
    // The saved AV is put on when my own entry arrives, frame count included.
    t.users.savedAv.props[0].setId("saved");
    t.users.savedAv.frameCount = 3;
    t.staff.on = true;
    // A landing point of -1 stands for no fixed place, so the position is drawn at random.
    t.f.room.setLandingX(-1);
    t.f.room.setLandingY(-1);
    t.add(EntryTag::UserInRoom, "me");
    EXPECT_EQ(t.sender.taken(), (QList<QByteArray>{"<AV>", "[REPOWERUP ]"})); // the re-sign-on after my AV's announcement
    EXPECT_EQ(t.users[0].av.props[0].id(), QByteArray("saved"));
    EXPECT_EQ(t.users[0].av.frameCount, 3);
    EXPECT_EQ(t.users.myPosX, 649); // random draws 0..649 and 0..349
    EXPECT_EQ(t.users.myPosY, 349);
    EXPECT_EQ(t.users.myRoomNumber, 12);

    t.own.changed = true;
    t.staff.on = false;
    // My name is added again rather than matched to slot 0, and my index moves to the newer slot.
    t.add(EntryTag::EnteredRoom, "me");
    EXPECT_EQ(t.sender.taken(), QList<QByteArray>{"[NAKED     ]"});
    EXPECT_EQ(t.users.myUserIndex(), 1);
}

TEST(RoomUsers, UserInRoomIsNotInitialised)
{
    Table t;
    // Leftovers placed in a slot that is not in use yet. A "UserInRoom" entry takes the slot over
    // as it is, while "EnteredRoom" sets it up first, with a scale of 1.0.
    t.users[0].balloonCount = 5;
    t.users[0].scale = 2.0;
    t.add(EntryTag::UserInRoom, "bob");
    EXPECT_EQ(t.users[0].balloonCount, 5);
    EXPECT_EQ(t.users[0].scale, 2.0);
    t.add(EntryTag::EnteredRoom, "cat");
    EXPECT_EQ(t.users[1].scale, 1.0);
}

TEST(RoomUsers, DuplicateLoginAndFullTableAreDropped)
{
    Table t;
    t.add(EntryTag::LoggedIn, "Bob");
    t.sender.taken();
    EXPECT_EQ(t.add(EntryTag::LoggedIn, "BOB", "1,x"), AddResult::Dropped);
    EXPECT_EQ(t.users.lastUserIndex(), 0);
    EXPECT_TRUE(t.sender.taken().isEmpty());
    // The name is noted even though the entry itself was dropped. claimNamelessSlot compares
    // against this value, so the update must not depend on a slot being filled.
    EXPECT_EQ(t.users.lastLoggedInName, QByteArray("BOB"));
    // The case-blind test is for "[LOGGED IN ]" only.
    EXPECT_EQ(t.add(EntryTag::EnteredRoom, "BOB", "1,x"), AddResult::Added);

    // Slots 0 and 1 are taken by "Bob" and "BOB", so filling from 2 brings the last index to 23
    // and leaves no free slot.
    for (int i = 2; i < kMaxRoomUsers; ++i)
        t.add(EntryTag::EnteredRoom, "u" + QByteArray::number(i));
    EXPECT_EQ(t.users.lastUserIndex(), 23);
    t.f.settings.setChecked(qo::Setting::RunInDebugMode, true);
    EXPECT_EQ(t.add(EntryTag::EnteredRoom, "late", "1,x"), AddResult::Dropped);
    EXPECT_EQ(t.users.lastUserIndex(), 23);
    // The list holds this line alone: the duplicate dropped earlier, before debug mode was
    // switched on, left no message.
    EXPECT_EQ(t.f.chat.lines, QList<QByteArray>{"Room user table full, entry dropped: late"});
}

TEST(RoomUsers, RemovePacksAndKeepsMyIndex)
{
    Table t;
    t.add(EntryTag::EnteredRoom, "a");
    t.add(EntryTag::EnteredRoom, "b");
    t.add(EntryTag::EnteredRoom, "me");
    t.users[2].av.props[0].setId("mine");
    t.users[2].balloonCount = 3;
    t.users.removeRoomUser(LeaveTag::LeftRoom, "a");
    EXPECT_EQ(t.users.lastUserIndex(), 1);
    EXPECT_EQ(t.users[0].name, QByteArray("b"));
    EXPECT_EQ(t.users[1].name, QByteArray("me"));
    // My slot moved down from 2 to 1 when "a" left, and the index has to follow or it would point
    // at the vacated slot.
    EXPECT_EQ(t.users.myUserIndex(), 1);
    EXPECT_TRUE(t.users[1].av.props[0].sharesStorageWith(t.users[2].av.props[0])); // moved by pointer
    EXPECT_EQ(t.users[2].balloonCount, 0); // the vacated slot of a "[LEFT ROOM ]"

    t.users.removeRoomUser(LeaveTag::SignedOff, "A"); // exact names only
    t.users.removeRoomUser(LeaveTag::SignedOff, "nobody");
    EXPECT_EQ(t.users.lastUserIndex(), 1);
}

TEST(RoomUsers, ResetClearsPlanesButKeepsNamesAndShares)
{
    Table t;
    t.add(EntryTag::EnteredRoom, "a");
    t.add(EntryTag::EnteredRoom, "b");
    qo::avatars::PropRec worn;
    worn.setId("worn");
    worn.setPixel(1, 1, {9, 9, 9, 9});
    t.users[0].av.props[0] = worn;
    // Both slots and the local variable now share one picture. The reset has to blank it for the
    // slots, keep the two slots sharing, and leave the local copy as it was.
    t.users[1].av.props[0] = worn;
    t.users[0].z = 5;
    t.users[1].flip = 1;
    t.users.resetUserSlots();
    // The names stay in their slots, but an index of -1 takes them out of use, so code that reads
    // a slot has to go by the index and not by whether a name is there.
    EXPECT_EQ(t.users.lastUserIndex(), -1);
    for (int s = 0; s < kMaxRoomUsers; ++s) {
        EXPECT_EQ(t.users[s].z, 63);
        EXPECT_EQ(t.users[s].av.frameCount, 1);
    }
    EXPECT_EQ(t.users[0].name, QByteArray("a"));
    EXPECT_EQ(t.users[0].av.props[0].id(), QByteArray("worn"));
    EXPECT_EQ(t.users[0].av.props[0].pixel(1, 1), qo::avatars::PlanePixel{});
    EXPECT_TRUE(t.users[0].av.props[0].sharesStorageWith(t.users[1].av.props[0]));
    EXPECT_EQ(t.users[1].flip, 0);
    EXPECT_EQ(worn.pixel(1, 1).r, 9); // other copies untouched
}

TEST(RoomUsers, ClaimNamesOnlyTheFirstEmptySlot)
{
    Table t;
    t.users.setLastUserIndex(2); // three blank slots, as after a room change
    t.users.lastLoggedInName = "zed";
    // The name is not in the table yet, so my AV is announced, and because it equals the last
    // logged-in name it is also given to slot 0. Slots 1 and 2 stay nameless for later arrivals.
    t.users.claimNamelessSlot("zed", t.own);
    EXPECT_EQ(t.users[0].name, QByteArray("zed"));
    EXPECT_EQ(t.users[1].name, QByteArray());
    EXPECT_EQ(t.avChanges(), 1);
    t.users.claimNamelessSlot("zed", t.own); // now in the table: nothing
    EXPECT_EQ(t.users[1].name, QByteArray());
    EXPECT_EQ(t.avChanges(), 1);
    t.users.claimNamelessSlot("other", t.own); // not the last logged-in name: announce, name nobody
    EXPECT_EQ(t.users[1].name, QByteArray());
    EXPECT_EQ(t.avChanges(), 2);
}

TEST(RoomUsers, ArrivalAvSources)
{
    Table t;
    qo::avatars::PropRec blank;
    blank.setId(qo::avatars::kBlankPropId);
    t.blank = blank;

    t.add(EntryTag::LoggedIn, "me");
    t.add(EntryTag::LoggedIn, "bob");
    // The step is called for logged-in entries only, with the slot number and whether it is mine.
    // The later "EnteredRoom" entry leaves the list at two.
    EXPECT_EQ(t.loggedIn, (std::vector<std::pair<int, bool>>{{0, true}, {1, false}}));

    // A stale frame count in the slot that "cat" will take; putting on the blank prop must bring
    // it back to 1.
    t.users[2].av.frameCount = 5;
    t.add(EntryTag::EnteredRoom, "cat");
    EXPECT_EQ(t.users[2].av.props[0].id(), QByteArray(qo::avatars::kBlankPropId));
    EXPECT_EQ(t.users[2].av.frameCount, 1);
    EXPECT_TRUE(t.users[2].av.props[0].sharesStorageWith(blank));
    EXPECT_EQ(t.loggedIn.size(), 2u);
}

// The local lists mark a newcomer as it arrives, by any of its three identifiers.
TEST(RoomUsers, ArrivalsCarryTheLocalListFlags)
{
    Table t;
    // Each list names its user by a different identifier, the first, second or third, so the three
    // columns are tested apart. "gus" matches through "g2", the part between "||" and "|||" in its
    // payload.
    t.f.local.ignoreList.add("idIvy", "", "");
    t.f.local.propGagList.add("", "g2", "");
    t.f.local.shunList.add("", "", "s3");
    struct Case {
        const char *name, *payload;
        std::uint8_t ignored, propGagged, shunned;
    };
    const Case cases[] = {
        {"ivy", "1,idIvy", 1, 0, 0},
        {"gus", "1,u||g2|||x", 0, 1, 0},
        {"sam", "1,u||x|||s3", 0, 0, 1},
        {"al", "1,u||x|||y", 0, 0, 0},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(t.add(EntryTag::EnteredRoom, c.name, c.payload), AddResult::Added);
        // The users pile up in one table over the cases, so the entry just added is the one at the
        // last index.
        const RoomUserRec &u = t.users[t.users.lastUserIndex()];
        EXPECT_EQ(u.ignored, c.ignored) << c.name;
        EXPECT_EQ(u.propGagged, c.propGagged) << c.name;
        EXPECT_EQ(u.shunned, c.shunned) << c.name;
    }
}
