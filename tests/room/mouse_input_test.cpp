// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/mouse_input.h"

#include "fake_timers.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/recording_sender.h"

#include <gtest/gtest.h>

using namespace qo::room;
using namespace qo::connection;
using qo::test::RecordingChatLog;
using qo::test::RecordingSender;

namespace {

struct Fixture {
    RoomRec room;
    RoomUsers users;
    RoomLocalState local;
    RecordingSender sender;
    RecordingChatLog chat;
    QList<QByteArray> urls;
    QList<QPair<int, int>> states;
    QList<int> doors;
    ClickHooks hooks;

    Fixture()
    {
        users.myName = "Me";
        users[0].setName("Me");
        users.setLastUserIndex(0);
        users.setMyUserIndex(0);
        hooks.sender = &sender;
        hooks.chat = &chat;
        hooks.connected = [] { return true; };
        hooks.setSpotState = [this](int s, int v) {
            states.append({s, v});
            room.setSpotByte(s, SpotByte::State, static_cast<std::uint8_t>(v));
        };
        hooks.dispatchUrl = [this](const QByteArray &u) { urls.append(u); };
        hooks.takeDoor = [this](int r) { doors.append(r); };
        hooks.randomBelow = [](int n) { return n - 1; };
    }
    void spot(int i, int kind, SpotRect r = {100, 100, 50, 50}, int target = 0, int value = 0, int link = 0)
    {
        room.setSpotRect(i, r);
        room.setSpotByte(i, SpotByte::Kind, static_cast<std::uint8_t>(kind));
        room.setSpotByte(i, SpotByte::Target, static_cast<std::uint8_t>(target));
        room.setSpotByte(i, SpotByte::TargetValue, static_cast<std::uint8_t>(value));
        room.setSpotByte(i, SpotByte::UrlTarget, static_cast<std::uint8_t>(link));
    }
    void click(int mx, int my, bool ctrl = false, bool alt = false)
    {
        ClickState c;
        c.mx = mx;
        c.my = my;
        c.ctrl = ctrl;
        c.alt = alt;
        spotClick(room, users, local, c, hooks);
    }
};

} // namespace

TEST(MouseInput, UserHitBoxIsStrictAndTheLastSlotWins)
{
    RoomUsers users;
    users[0].x = 0;
    users[0].y = 0;
    users[1].x = 10;
    users[1].y = 10;
    users.setLastUserIndex(1);
    EXPECT_EQ(userUnderPointer(users, 25, 100), -1);  // on the margin
    EXPECT_EQ(userUnderPointer(users, 30, 30), 0);
    EXPECT_EQ(userUnderPointer(users, 100, 100), 1);  // both hold it
    EXPECT_EQ(userUnderPointer(users, 208, 100), 1);
    EXPECT_EQ(userUnderPointer(users, 209, 100), -1);
}

TEST(MouseInput, KindActionTable)
{
    struct Case {
        int kind, targetState, value;
        bool locked;
        int newState;
        QByteArray line;
    };
    const Case cases[] = {
        {3, 0, 0, false, -1, "[LOCK ROOM ]"},
        {3, 0, 0, true, -1, "[UNLOCKROOM]"},
        {20, 0, 0, false, 1, ""},
        {20, 1, 0, false, 0, ""},
        {20, 2, 0, false, -1, ""},
        {120, 0, 0, false, 1, "[SPOT STATE]5,1"},
        {120, 1, 0, false, 0, "[SPOT STATE]5,0"},
        {120, 2, 0, false, -1, ""},
        {21, 255, 0, false, 0, ""},
        {22, 0, 0, false, 255, ""},
        {121, 7, 0, false, 8, "[SPOT STATE]5,8"},
        {122, 7, 0, false, 6, "[SPOT STATE]5,6"},
        {23, 0, 4, false, 4, ""},   // 1 + (4 - 1) from the fake generator
        {23, 0, 0, false, 1, ""},
        {123, 0, 3, false, -1, "[SPOT STATE]5,3"},
        {125, 0, 9, false, -1, ""},
        {1, 0, 9, false, -1, ""},
        {31, 0, 9, false, -1, ""},
        {204, 0, 9, false, -1, ""},
        {231, 0, 9, false, -1, ""},
        {0, 0, 9, false, 9, ""},
        {124, 0, 2, false, 2, ""},
    };
    for (const Case &c : cases) {
        RoomRec room;
        room.setSpotByte(1, SpotByte::Kind, static_cast<std::uint8_t>(c.kind));
        room.setSpotByte(1, SpotByte::Target, 5);
        room.setSpotByte(1, SpotByte::TargetValue, static_cast<std::uint8_t>(c.value));
        room.setSpotByte(5, SpotByte::State, static_cast<std::uint8_t>(c.targetState));
        const KindAction a = kindAction(room, 1, c.locked, [](int n) { return n - 1; });
        EXPECT_EQ(a.newState, c.newState) << c.kind << "/" << c.targetState;
        EXPECT_EQ(a.tag + a.payload, c.line) << c.kind;
    }
    RoomRec room;
    for (int target : {0, 65, 200}) {
        room.setSpotByte(1, SpotByte::Kind, 121);
        room.setSpotByte(1, SpotByte::Target, static_cast<std::uint8_t>(target));
        const KindAction a = kindAction(room, 1, false, {});
        EXPECT_EQ(a.newState, -1);
        EXPECT_TRUE(a.tag.isEmpty());
    }
    room.setSpotByte(1, SpotByte::Kind, 201);
    EXPECT_TRUE(kindAction(room, 1, false, {}).focusJoystick);
}

TEST(MouseInput, WalkTargetClamps)
{
    EXPECT_EQ(walkTarget(10, 10, 1014, 694, 80), (Point{-25, -25}));
    EXPECT_EQ(walkTarget(500, 400, 1014, 694, 80), (Point{388, 288}));
    EXPECT_EQ(walkTarget(500, 708, 1014, 694, 80), (Point{388, 596}));
    EXPECT_EQ(walkTarget(500, 710, 1014, 694, 80), (Point{388, 694 - 80 - 18}));
    EXPECT_EQ(walkTarget(1200, 300, 1014, 694, 80), (Point{914, 188}));
}

TEST(MouseInput, PlainClickWalksAndDoorsNeedCtrl)
{
    Fixture f;
    f.spot(1, 1, {100, 100, 50, 50}, 7);
    f.click(120, 120);
    EXPECT_TRUE(f.doors.isEmpty());
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[MOVE TO XY]8,8"});
    EXPECT_EQ(f.users[0].x, 8);
    f.click(120, 120, true);
    EXPECT_EQ(f.doors, QList<int>{7});
    EXPECT_TRUE(f.sender.taken().isEmpty()); // no walk after a door
}

TEST(MouseInput, DoorWithRoomLinkOnlyFollowsTheLink)
{
    for (const char *url : {"RM:Lobby", "http://x"}) {
        Fixture f;
        f.room.setUrl(1, url);
        f.spot(1, 1, {100, 100, 50, 50}, 7, 0, 1);
        f.spot(2, 1, {100, 100, 50, 50}, 8);
        f.click(120, 120, true);
        EXPECT_EQ(f.urls, QList<QByteArray>{url});
        EXPECT_EQ(f.doors, QByteArray(url).startsWith("RM") ? QList<int>{} : QList<int>{7});
    }
}

TEST(MouseInput, OverlappingSpotsAllActAndLinksDecideTheWalk)
{
    Fixture f;
    f.room.setUrl(1, "one");
    f.room.setUrl(2, "two");
    f.spot(1, 0, {100, 100, 50, 50}, 3, 4, 1);
    f.spot(2, 20, {110, 110, 50, 50}, 3, 0, 2);
    f.click(120, 120);
    EXPECT_EQ(f.urls, (QList<QByteArray>{"one", "two"}));
    EXPECT_EQ(f.states, (QList<QPair<int, int>>{{3, 4}}));  // the switch sees state 4: nothing
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[MOVE TO XY]8,8"}); // a plain link still walks

    // DontMove: no walk line, but the position still changes.
    f.room.setSpotByte(2, SpotByte::DontMove, 1);
    f.click(130, 130);
    EXPECT_TRUE(f.sender.taken().isEmpty());
    EXPECT_EQ(f.users.myPosX, 18);
    EXPECT_EQ(f.users[0].x, 8);
}

TEST(MouseInput, TeleportSendsThePositionFromBeforeTheClick)
{
    Fixture f;
    f.users.myPosX = 40;
    f.users.myPosY = 50;
    f.room.setUrl(1, "rm:Other");
    f.spot(1, 2, {100, 100, 50, 50}, 0, 0, 1);
    f.click(120, 120);
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[MOVE TO XY]40,50"});
    EXPECT_EQ(f.urls, QList<QByteArray>{"rm:Other"});
}

TEST(MouseInput, StateAboveTwoHundredHasNoLink)
{
    Fixture f;
    f.spot(1, 0, {100, 100, 50, 50});
    f.room.setSpotByte(1, SpotByte::State, 250);
    f.click(120, 120);
    EXPECT_TRUE(f.urls.isEmpty());
}

TEST(MouseInput, ClickingAUserTogglesTheWhisperUnlessAltIsHeld)
{
    Fixture f;
    f.users[1].setName("Bob");
    f.users.setLastUserIndex(1);
    f.users.mouseUserIndex = 1;
    f.click(300, 300);
    EXPECT_TRUE(f.local.whispers.contains("Bob"));
    EXPECT_TRUE(f.sender.taken().isEmpty());
    f.click(300, 300);
    EXPECT_EQ(f.local.whispers.count, 0);
    f.click(300, 300, false, true);
    EXPECT_EQ(f.local.whispers.count, 0);
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[MOVE TO XY]188,188"});
}

namespace {

struct FakeEditor : SpotEditor {
    bool visible = true;
    int spot = 1;
    QList<QRect> shown;
    bool isVisible() const override { return visible; }
    int editedSpot() const override { return spot; }
    void showSpotRect(int x, int y, int w, int h) override { shown.append(QRect(x, y, w, h)); }
};

} // namespace

TEST(MouseInput, EdgeDraggingNeedsTheOpenEditorAndAHandle)
{
    RoomRec room;
    room.setSpotRect(1, {100, 100, 50, 40});
    FakeEditor editor;
    EXPECT_TRUE(dragSpotEdges(room, &editor, 153, 120)); // right handle at (150, 120)
    EXPECT_EQ(room.spotRect(1).w, 53);
    EXPECT_TRUE(dragSpotEdges(room, &editor, 126, 137)); // bottom handle at (125, 140)
    EXPECT_EQ(room.spotRect(1).h, 37);
    EXPECT_FALSE(dragSpotEdges(room, &editor, 130, 120)); // inside, on no handle
    editor.visible = false;
    EXPECT_FALSE(dragSpotEdges(room, &editor, 153, 120));
    EXPECT_FALSE(dragSpotEdges(room, nullptr, 153, 120));
    EXPECT_EQ(editor.shown.size(), 2);

    // After a drag the release sends no walk line.
    Fixture f;
    ClickState c;
    c.mx = c.my = 300;
    c.spotEdgeDragged = true;
    spotClick(f.room, f.users, f.local, c, f.hooks);
    EXPECT_TRUE(f.sender.taken().isEmpty());
}

TEST(MouseInput, RoomClickEventPausesAndARoomChangeDropsTheRest)
{
    for (bool roomChanges : {false, true}) {
        Fixture f;
        QList<QByteArray> events;
        f.hooks.roomScriptReady = [] { return true; };
        f.hooks.runRoomScript = [&events](int e, const QByteArray &a, const QByteArray &b) {
            events.append(QByteArray::number(e) + "|" + a + "|" + b);
        };
        Generations gens;
        std::function<void()> fire;
        StepSequencer seq([&gens] { return gens; }, [&fire](int, std::function<void()> f) { fire = std::move(f); });
        ClickState c;
        c.mx = 300;
        c.my = 310;
        leftButtonReleased(seq, f.room, f.users, f.local, c, f.hooks);
        EXPECT_EQ(events, QList<QByteArray>{"3|300,310|Me"});
        EXPECT_TRUE(f.sender.lines.isEmpty());
        if (roomChanges)
            ++gens.room;
        ASSERT_TRUE(fire);
        fire();
        EXPECT_EQ(f.sender.taken(), roomChanges ? QList<QByteArray>{} : QList<QByteArray>{"[MOVE TO XY]188,198"});
    }
}

TEST(MouseInput, AClickKeepsItsTargetThroughThePause)
{
    Fixture f;
    f.users[1].setName("Bob");
    f.users[1].x = 400;
    f.users[1].y = 400;
    f.users.setLastUserIndex(1);
    f.hooks.roomScriptReady = [] { return true; };
    qo::test::FakeTimers timers;
    StepSequencer seq(timers.generations(), timers.schedule());
    ClickState c;
    c.mx = c.my = 500;
    f.users.mouseUserIndex = 1;
    leftButtonReleased(seq, f.room, f.users, f.local, c, f.hooks);
    f.users.mouseUserIndex = -1; // the pointer moved on during the pause
    timers.advance(200);
    EXPECT_EQ(f.local.whispers.count, 1);
    EXPECT_TRUE(f.sender.taken().isEmpty()); // a click on a user does not walk

    // Bob left during the pause and Cid took the slot: no whisper toggle for Cid.
    f.users.mouseUserIndex = 1;
    leftButtonReleased(seq, f.room, f.users, f.local, c, f.hooks);
    f.users[1].setName("Cid");
    timers.advance(200);
    EXPECT_EQ(f.local.whispers.count, 1);
    EXPECT_EQ(f.local.whispers.names[1], "Bob");
}

namespace {

struct LeaveFixture : qo::test::ContextFixture {
    qo::connection::RoomChange change{ctx, media, view};

    LeaveFixture()
    {
        session.myName = "Me";
        session.roomScriptReady = true;
        users[0].setName("Me");
        users[0].av.frameCount = 5;
        users[1].setName("Bob");
        users.setLastUserIndex(1);
        users.myRoomNumber = 12;
        room.setName("Hall");
    }
    bool reset() const { return view.calls.contains("clear view"); }
};

} // namespace

TEST(MouseInput, PopLeavesAndEntersAgainAfterThePauseUnlessTheConnectionChanged)
{
    for (bool reconnect : {false, true}) {
        LeaveFixture f;
        qo::test::FakeTimers timers;
        StepSequencer seq(timers.generations(), timers.schedule());
        popOutAndBackIn(seq, f.change);
        EXPECT_EQ(f.media.calls.first(), QStringLiteral("stop room media"));
        EXPECT_EQ(f.scripts.calls, QByteArrayList{"room 6 Hall Me"});
        EXPECT_TRUE(f.reset());
        EXPECT_EQ(f.session.lastRoomName, "Hall");
        EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[LEFT ROOM ]"});
        EXPECT_EQ(f.users.savedAv.frameCount, 5);
        EXPECT_EQ(f.users.lastUserIndex(), 0);
        EXPECT_TRUE(f.session.roomScriptReady); // cleared only after the pause
        if (reconnect)
            ++timers.gens.connection;
        timers.advance(199);
        EXPECT_TRUE(f.sender.lines.isEmpty());
        timers.advance(1);
        EXPECT_EQ(f.sender.taken(), reconnect ? QList<QByteArray>{} : QList<QByteArray>{"[ENTER ROOM]12"});
        EXPECT_EQ(f.session.roomScriptReady, reconnect);
    }
}

TEST(MouseInput, AFailedLeaveEndsThePopAndTheDoor)
{
    LeaveFixture f;
    f.sender.connected = false;
    qo::test::FakeTimers timers;
    StepSequencer seq(timers.generations(), timers.schedule());
    popOutAndBackIn(seq, f.change);
    EXPECT_TRUE(timers.due.empty()); // the enter step was dropped
    EXPECT_FALSE(f.reset());
    EXPECT_EQ(f.chat.lines.last(), "Error changing rooms: not connected");

    LeaveFixture g;
    takeDoor(g.change, 7);
    EXPECT_EQ(g.sender.taken(), (QList<QByteArray>{"[LEFT ROOM ]", "[ENTER ROOM]7"}));
    EXPECT_FALSE(g.session.roomScriptReady);
}
