// SPDX-License-Identifier: GPL-3.0-or-later
// The room user table: entry payloads, the add, remove, reset and claim operations.
#include "connection/room_users.h"
#include "support/fakes/recording_sender.h"

#include <gtest/gtest.h>

using namespace qo::connection;

namespace {

struct Table {
    qo::test::RecordingSender sender;
    int avChanges = 0;
    int redraws = 0;
    bool localAvChanged = false;
    bool empowered = false;
    Landing landing{100, 200, 7};
    std::vector<int> randoms;
    QByteArrayList debug;
    RoomUsers users;

    Table()
    {
        RoomUsersHooks h;
        h.sender = &sender;
        h.clock = [] { return 4242u; };
        h.random = [this](int bound) {
            randoms.push_back(bound);
            return bound - 1;
        };
        h.sendAvChange = [this] {
            ++avChanges;
            sender.lines.append("<AV>");
        };
        h.localAvChanged = [this] { return localAvChanged; };
        h.empowered = [this] { return empowered; };
        h.landing = [this] { return landing; };
        h.requestRedraw = [this] { ++redraws; };
        h.debugLog = [this](QByteArrayView t) { debug << t.toByteArray(); };
        users = RoomUsers(h);
        users.myName = "me";
    }
    void add(EntryTag tag, const char *name, const char *payload = "12,id")
    {
        users.addRoomUser(tag, name, payload);
    }
};

} // namespace

TEST(RoomUsers, EntryPayloadRules)
{
    struct Case {
        const char *payload;
        const char *userId, *ident2, *ident3;
        int room;
    };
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
    EXPECT_EQ(t.users.parseEntryPayload("bob", "1," + QByteArray(40, 'z')).userId.size(), 32);
}

TEST(RoomUsers, NewcomerIsGreetedInOrder)
{
    Table t;
    t.add(EntryTag::LoggedIn, "me");
    ASSERT_EQ(t.users.myUserIndex(), 0);
    auto &me = t.users[0];
    me.flip = 1;
    me.small = 1;
    me.scale = 0.5;
    me.av.props[0].setAnchor(qo::avatars::Anchor::TalkX, 136);
    me.av.props[0].setAnchor(qo::avatars::Anchor::TalkY, 143);
    t.sender.taken();
    t.empowered = true;

    t.add(EntryTag::EnteredRoom, "bob");
    EXPECT_EQ(t.sender.taken(), (QList<QByteArray>{"[REPOWERUP ]", "<AV>", "[SMALL ON  ]", "[FLIP ON   ]",
                                                  "[SCALE     ]63", "[SET TALKXY] 136,143"}));
    EXPECT_EQ(t.users.lastUserIndex(), 1);
    const auto &bob = t.users[1];
    EXPECT_EQ(bob.x, 100);
    EXPECT_EQ(bob.y, 200);
    EXPECT_EQ(bob.z, 7);
    EXPECT_EQ(bob.entryTime, 4242u);
    EXPECT_EQ(bob.spriteX[31], kHiddenSprite);

    t.localAvChanged = true;
    t.add(EntryTag::EnteredRoom, "cat");
    EXPECT_EQ(t.sender.taken(), (QList<QByteArray>{"[REPOWERUP ]", "[NAKED     ]"}));
}

TEST(RoomUsers, MyOwnArrival)
{
    Table t;
    t.users.savedAv.props[0].setId("saved");
    t.users.savedAv.frameCount = 3;
    t.empowered = true;
    t.landing = {-1, -1, 0};
    t.add(EntryTag::UserInRoom, "me");
    EXPECT_EQ(t.sender.taken(), (QList<QByteArray>{"<AV>", "[REPOWERUP ]"})); // re-power after step 7
    EXPECT_EQ(t.users[0].av.props[0].id(), QByteArray("saved"));
    EXPECT_EQ(t.users[0].av.frameCount, 3);
    EXPECT_EQ(t.users.myPosX, 649); // random draws 0..649 and 0..349
    EXPECT_EQ(t.users.myPosY, 349);
    EXPECT_EQ(t.users.myRoomNumber, 12);

    t.localAvChanged = true;
    t.empowered = false;
    t.add(EntryTag::EnteredRoom, "me");
    EXPECT_EQ(t.sender.taken(), QList<QByteArray>{"[NAKED     ]"});
    EXPECT_EQ(t.users.myUserIndex(), 1);
}

TEST(RoomUsers, UserInRoomIsNotInitialised)
{
    Table t;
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
    EXPECT_EQ(t.users.addRoomUser(EntryTag::LoggedIn, "BOB", "1,x"), AddResult::Dropped);
    EXPECT_EQ(t.users.lastUserIndex(), 0);
    EXPECT_TRUE(t.sender.taken().isEmpty());
    EXPECT_EQ(t.users.lastLoggedInName, QByteArray("BOB"));
    // The case-blind test is for "[LOGGED IN ]" only.
    EXPECT_EQ(t.users.addRoomUser(EntryTag::EnteredRoom, "BOB", "1,x"), AddResult::Added);

    for (int i = 2; i < kMaxRoomUsers; ++i)
        t.add(EntryTag::EnteredRoom, QByteArray("u" + QByteArray::number(i)).constData());
    EXPECT_EQ(t.users.lastUserIndex(), 23);
    EXPECT_EQ(t.users.addRoomUser(EntryTag::EnteredRoom, "late", "1,x"), AddResult::Dropped);
    EXPECT_EQ(t.users.lastUserIndex(), 23);
    ASSERT_EQ(t.debug.size(), 1);
    EXPECT_TRUE(t.debug[0].contains("late"));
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
    t.users[1].av.props[0] = worn;
    t.users[0].z = 5;
    t.users[1].flip = 1;
    t.users.resetUserSlots();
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
    t.users.claimNamelessSlot("zed");
    EXPECT_EQ(t.users[0].name, QByteArray("zed"));
    EXPECT_EQ(t.users[1].name, QByteArray());
    EXPECT_EQ(t.avChanges, 1);
    t.users.claimNamelessSlot("zed"); // now in the table: nothing
    EXPECT_EQ(t.users[1].name, QByteArray());
    EXPECT_EQ(t.avChanges, 1);
    t.users.claimNamelessSlot("other"); // not the last logged-in name: announce, name nobody
    EXPECT_EQ(t.users[1].name, QByteArray());
    EXPECT_EQ(t.avChanges, 2);
}

TEST(RoomUsers, ArrivalAvSources)
{
    Table t;
    std::vector<std::pair<int, bool>> loggedIn;
    t.users.hooks().loggedInAvSteps = [&](int slot, bool mine) { loggedIn.emplace_back(slot, mine); };
    qo::avatars::PropRec blank;
    blank.setId(qo::avatars::kBlankPropId);
    t.users.hooks().loadBlankProp = [&] { return std::optional(blank); };

    t.add(EntryTag::LoggedIn, "me");
    t.add(EntryTag::LoggedIn, "bob");
    EXPECT_EQ(loggedIn, (std::vector<std::pair<int, bool>>{{0, true}, {1, false}}));

    t.users[2].av.frameCount = 5;
    t.add(EntryTag::EnteredRoom, "cat");
    EXPECT_EQ(t.users[2].av.props[0].id(), QByteArray(qo::avatars::kBlankPropId));
    EXPECT_EQ(t.users[2].av.frameCount, 1);
    EXPECT_TRUE(t.users[2].av.props[0].sharesStorageWith(blank));
    EXPECT_EQ(loggedIn.size(), 2u);
}
