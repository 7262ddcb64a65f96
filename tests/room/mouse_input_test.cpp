// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/mouse_input.h"

#include "fake_timers.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/recording_input_windows.h"

#include <gtest/gtest.h>

using namespace qo::room;
using namespace qo::connection;

namespace {

// The signed-on user "Me" sits in slot 0 of a connected session. Steps that wait go through seq on
// fake timers, so they run only when a test advances the time. One windows object fills two of the
// roles MouseInput asks for and records both in a single call list.
struct Fixture : qo::test::ContextFixture {
    qo::test::RecordingInputWindows windows;
    qo::test::FakeTimers timers;
    StepSequencer seq{timers.generations(), timers.schedule()};
    RoomChange change{ctx, media, view};
    MouseInput mouse{ctx, seq, change, windows, windows, view};

    Fixture()
    {
        users.myName = "Me";
        users[0].setName("Me");
        users.setLastUserIndex(0);
        users.setMyUserIndex(0);
        session.connected = true;
        windows.room = &room;
        // The generator returns its highest possible value, which makes random spot states
        // predictable.
        mouse.randomBelow = [](int n) { return n - 1; };
    }
    // target is the spot or room the kind acts on, value the state to set, and link a url number
    // with 0 for none. The State byte is not written, so tests that need one set it themselves.
    void spot(int i, int kind, SpotRect r = {100, 100, 50, 50}, int target = 0, int value = 0, int link = 0)
    {
        room.setSpotRect(i, r);
        room.setSpotByte(i, SpotByte::Kind, static_cast<std::uint8_t>(kind));
        room.setSpotByte(i, SpotByte::Target, static_cast<std::uint8_t>(target));
        room.setSpotByte(i, SpotByte::TargetValue, static_cast<std::uint8_t>(value));
        room.setSpotByte(i, SpotByte::UrlTarget, static_cast<std::uint8_t>(link));
    }
    // This goes straight to spotClick, past leftButtonReleased, so there is no room click event
    // and no pause before the effects.
    void click(int mx, int my, bool ctrl = false, bool alt = false)
    {
        ClickState c;
        c.mx = mx;
        c.my = my;
        c.ctrl = ctrl;
        c.alt = alt;
        mouse.spotClick(c);
    }
    // The calls of one kind ("link ", "spot ") the windows saw, without their prefix.
    QByteArrayList seen(const QByteArray &prefix) const
    {
        QByteArrayList out;
        for (const QByteArray &c : windows.calls)
            if (c.startsWith(prefix))
                out << c.mid(prefix.size());
        return out;
    }
};

} // namespace

// The box is measured from the user's position with both edges excluded. Slot 0 at x 0 misses at
// 25, and slot 1 at x 10 is hit at 208, an offset of 198, but missed at 209. Where boxes overlap,
// the higher slot wins.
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
    // newState is the state the target should take, with -1 for no change. line is the tag and
    // payload joined, and is empty when nothing goes to the server.
    struct Case {
        int kind, targetState, value;
        bool locked;
        int newState;
        QByteArray line;
    };
    // Kind 20 switches its target between 0 and 1 and leaves any other state alone, as state 2
    // shows. Kinds 21 and 22 step up and down and wrap at the ends of a byte: 255 becomes 0, and 0
    // becomes 255. Kinds 120 to 122 do the same but also tell the server. Kind 123 only sends its
    // state and returns -1, so the local state is not changed by the click itself.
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
        // Spot 1 is the one clicked and spot 5 its target. The starting state is set on 5, since
        // switching and stepping depend on the target's state and not on that of the clicked spot.
        room.setSpotByte(1, SpotByte::TargetValue, static_cast<std::uint8_t>(c.value));
        room.setSpotByte(5, SpotByte::State, static_cast<std::uint8_t>(c.targetState));
        const KindAction a = kindAction(room, 1, c.locked, [](int n) { return n - 1; });
        EXPECT_EQ(a.newState, c.newState) << c.kind << "/" << c.targetState;
        EXPECT_EQ(a.tag + a.payload, c.line) << c.kind;
    }
    RoomRec room;
    // These targets name no spot, so neither a new state nor a line may come back. The generator
    // is left empty because kind 121 draws no number.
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
    // The pointer is meant to be the middle of the figure, so 112 is taken off both coordinates:
    // (500, 400) gives (388, 288). Here 10 - 112 = -102 is raised to the lower limit of -25.
    EXPECT_EQ(walkTarget(10, 10, 1014, 694, 80), (Point{-25, -25}));
    EXPECT_EQ(walkTarget(500, 400, 1014, 694, 80), (Point{388, 288}));
    // 708 - 112 = 596 is exactly the lowest row allowed, 694 - 80 - 18. The next line clicks two
    // pixels further down and gets the same 596.
    EXPECT_EQ(walkTarget(500, 708, 1014, 694, 80), (Point{388, 596}));
    EXPECT_EQ(walkTarget(500, 710, 1014, 694, 80), (Point{388, 694 - 80 - 18}));
    // 1200 - 112 = 1088 is cut to 914, which is 100 less than the width. The last argument, 80,
    // lowers only the vertical limit.
    EXPECT_EQ(walkTarget(1200, 300, 1014, 694, 80), (Point{914, 188}));
}

TEST(MouseInput, PlainClickWalksAndDoorsNeedCtrl)
{
    Fixture f;
    f.spot(1, 1, {100, 100, 50, 50}, 7);
    // Without Ctrl the door is ignored and the click walks to 120 - 112 = 8 on both axes.
    f.click(120, 120);
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[MOVE TO XY]8,8"});
    EXPECT_EQ(f.users[0].x, 8);
    f.click(120, 120, true);
    // The door and no walk after it.
    EXPECT_EQ(f.sender.taken(), (QList<QByteArray>{"[LEFT ROOM ]", "[ENTER ROOM]7"}));
}

// Both doors lie under the pointer, and the first also has a link. A link that changes the room
// replaces that door, or the click would start two room changes. Any other link is followed and
// the door to 7 is taken as well.
TEST(MouseInput, DoorWithRoomLinkOnlyFollowsTheLink)
{
    for (const char *url : {"RM:Lobby", "http://x"}) {
        Fixture f;
        f.room.setUrl(1, url);
        f.spot(1, 1, {100, 100, 50, 50}, 7, 0, 1);
        f.spot(2, 1, {100, 100, 50, 50}, 8);
        f.click(120, 120, true);
        EXPECT_EQ(f.seen("link "), QByteArrayList{url});
        EXPECT_EQ(f.sender.lines.contains("[ENTER ROOM]7"), !QByteArray(url).startsWith("RM"));
    }
}

TEST(MouseInput, OverlappingSpotsAllActAndLinksDecideTheWalk)
{
    Fixture f;
    f.room.setUrl(1, "one");
    f.room.setUrl(2, "two");
    // Both spots act on spot 3 and are handled in number order. The first sets it to 4, and the
    // second, a switch, then reads that new state rather than the one from before the click.
    f.spot(1, 0, {100, 100, 50, 50}, 3, 4, 1);
    f.spot(2, 20, {110, 110, 50, 50}, 3, 0, 2);
    f.click(120, 120);
    EXPECT_EQ(f.seen("link "), (QByteArrayList{"one", "two"}));
    EXPECT_EQ(f.seen("spot "), QByteArrayList{"3=4"});  // the switch sees state 4: nothing
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[MOVE TO XY]8,8"}); // a plain link still walks

    // DontMove: no walk line, but the position still changes.
    f.room.setSpotByte(2, SpotByte::DontMove, 1);
    f.click(130, 130);
    EXPECT_TRUE(f.sender.taken().isEmpty());
    // 130 - 112 = 18 is stored as the own position, while the user's slot keeps the 8 of the first
    // click.
    EXPECT_EQ(f.users.myPosX, 18);
    EXPECT_EQ(f.users[0].x, 8);
}

// The click at 120 would give 8,8, but a spot of kind 2 sends the stored 40,50 and then follows
// its link. Working out the new position before sending would put the wrong place on the line.
TEST(MouseInput, TeleportSendsThePositionFromBeforeTheClick)
{
    Fixture f;
    f.users.myPosX = 40;
    f.users.myPosY = 50;
    f.room.setUrl(1, "rm:Other");
    f.spot(1, 2, {100, 100, 50, 50}, 0, 0, 1);
    f.click(120, 120);
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[MOVE TO XY]40,50"});
    EXPECT_EQ(f.seen("link "), QByteArrayList{"rm:Other"});
}

TEST(MouseInput, StateAboveTwoHundredHasNoLink)
{
    Fixture f;
    f.spot(1, 0, {100, 100, 50, 50});
    f.room.setSpotByte(1, SpotByte::State, 250);
    f.click(120, 120);
    EXPECT_TRUE(f.seen("link ").isEmpty());
}

// A visible label with a link takes the click inside its text's box and stops the walk; a hidden
// one, or one without a link, leaves the click to walking.
TEST(MouseInput, LabelLinksTakeClicksInsideTheirText)
{
    Fixture f;
    f.room.setUrl(2, "rm:Garden");
    f.room.setLabelText(1, "To the garden");
    f.room.setLabelX(1, 400);
    f.room.setLabelY(1, 300);
    // The label refers to url number 2 and not to its own number 1, so a mix-up of the two would
    // find no link.
    f.room.setLabelByte(1, LabelByte::Url, 2);
    const std::optional<QRect> box = labelLinkBox(f.room, 1);
    EXPECT_FALSE(box); // not visible
    f.room.setLabelByte(1, LabelByte::Visible, 1);
    ASSERT_TRUE(labelLinkBox(f.room, 1));
    const QRect r = *labelLinkBox(f.room, 1);
    EXPECT_EQ(r.topLeft(), QPoint(400, 300));
    // The exact width depends on the font, so only a lower bound is checked.
    EXPECT_GT(r.width(), 40);
    f.click(r.left() + 2, r.top() + 2);
    EXPECT_EQ(f.seen("link "), QByteArrayList{"rm:Garden"});
    EXPECT_TRUE(f.sender.taken().isEmpty()); // no walk
    // The link from the first click has to go, or the check after the second click would still
    // find it.
    f.windows.calls.clear();
    f.click(r.right() + 5, r.top() + 2); // beside the text: a walk
    EXPECT_TRUE(f.seen("link ").isEmpty());
    EXPECT_EQ(f.sender.taken().size(), 1);
    // Url number 0 means no link, and then even a visible label has no box.
    f.room.setLabelByte(1, LabelByte::Url, 0);
    EXPECT_FALSE(labelLinkBox(f.room, 1));
}

TEST(MouseInput, ClickingAUserTogglesTheWhisperUnlessAltIsHeld)
{
    Fixture f;
    f.users[1].setName("Bob");
    f.users.setLastUserIndex(1);
    // The user to act on is read from this index and not worked out again from the click position.
    f.users.mouseUserIndex = 1;
    f.click(300, 300);
    EXPECT_TRUE(f.local.whispers.contains("Bob"));
    EXPECT_TRUE(f.sender.taken().isEmpty());
    // Starting a whisper reports a status as well as the image. Ending it only hides the image.
    EXPECT_EQ(f.windows.taken(), (QByteArrayList{"whisper status", "whisper image shown"}));
    f.click(300, 300);
    EXPECT_EQ(f.local.whispers.count, 0);
    EXPECT_EQ(f.windows.taken(), QByteArrayList{"whisper image hidden"});
    // With Alt held the user is passed over, and the click walks to 300 - 112 = 188.
    f.click(300, 300, false, true);
    EXPECT_EQ(f.local.whispers.count, 0);
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[MOVE TO XY]188,188"});
}

namespace {

// It keeps spot 1 under edit and collects each rectangle it is told to show, so the length of
// shown counts the drags that were reported.
struct FakeEditor : SpotEditor {
    bool visible = true;
    int spot = 1;
    QList<QRect> shown;
    bool isVisible() const override { return visible; }
    int editedSpot() const override { return spot; }
    void showSpotRect(int x, int y, int w, int h) override { shown.append(QRect(x, y, w, h)); }
    bool roomEditMode() const override { return false; }
    void showSpotClampedToZero(bool, bool) override {}
};

} // namespace

TEST(MouseInput, EdgeDraggingNeedsTheOpenEditorAndAHandle)
{
    RoomRec room;
    room.setSpotRect(1, {100, 100, 50, 40});
    FakeEditor editor;
    // The dragged edge follows the pointer: 153 - 100 makes the width 53. In the next drag 137 -
    // 100 makes the height 37.
    EXPECT_TRUE(dragSpotEdges(room, &editor, 153, 120)); // right handle at (150, 120)
    EXPECT_EQ(room.spotRect(1).w, 53);
    EXPECT_TRUE(dragSpotEdges(room, &editor, 126, 137)); // bottom handle at (125, 140)
    EXPECT_EQ(room.spotRect(1).h, 37);
    EXPECT_FALSE(dragSpotEdges(room, &editor, 130, 120)); // inside, on no handle
    editor.visible = false;
    // This is the point of the first drag, refused now because the editor is hidden. A null editor
    // is refused in the same way.
    EXPECT_FALSE(dragSpotEdges(room, &editor, 153, 120));
    EXPECT_FALSE(dragSpotEdges(room, nullptr, 153, 120));
    // Only the two drags that took effect reached the editor.
    EXPECT_EQ(editor.shown.size(), 2);

    // After a drag the release sends no walk line.
    Fixture f;
    ClickState c;
    c.mx = c.my = 300;
    // The flag tells the release that the button was used to drag an edge and not to click.
    c.spotEdgeDragged = true;
    f.mouse.spotClick(c);
    EXPECT_TRUE(f.sender.taken().isEmpty());
}

// With the room script ready, a release first runs event 3 with the position and the user's name,
// then waits 200 ms before the click acts. The delayed step belongs to the room it was queued in,
// so raising the room generation makes it lapse.
TEST(MouseInput, RoomClickEventPausesAndARoomChangeDropsTheRest)
{
    for (bool roomChanges : {false, true}) {
        Fixture f;
        f.session.roomScriptReady = true;
        ClickState c;
        c.mx = 300;
        c.my = 310;
        f.mouse.leftButtonReleased(c);
        EXPECT_EQ(f.scripts.calls, QByteArrayList{"room 3 300,310 Me"});
        EXPECT_TRUE(f.sender.lines.isEmpty());
        if (roomChanges)
            ++f.timers.gens.room;
        f.timers.advance(200);
        // In the unchanged room the walk goes to 300 - 112 and 310 - 112.
        EXPECT_EQ(f.sender.taken(), roomChanges ? QList<QByteArray>{} : QList<QByteArray>{"[MOVE TO XY]188,198"});
    }
}

TEST(MouseInput, AClickKeepsItsTargetThroughThePause)
{
    // The click must act on the user who was under the pointer at the release. Both the slot and
    // the name have to be kept, because either may change before the delayed step runs.
    Fixture f;
    f.users[1].setName("Bob");
    f.users[1].x = 400;
    f.users[1].y = 400;
    f.users.setLastUserIndex(1);
    f.session.roomScriptReady = true;
    ClickState c;
    c.mx = c.my = 500;
    f.users.mouseUserIndex = 1;
    f.mouse.leftButtonReleased(c);
    f.users.mouseUserIndex = -1; // the pointer moved on during the pause
    f.timers.advance(200);
    EXPECT_EQ(f.local.whispers.count, 1);
    EXPECT_TRUE(f.sender.taken().isEmpty()); // a click on a user does not walk

    // Bob left during the pause and Cid took the slot: no whisper toggle for Cid.
    f.users.mouseUserIndex = 1;
    f.mouse.leftButtonReleased(c);
    f.users[1].setName("Cid");
    f.timers.advance(200);
    // Bob was already being whispered to, so a second toggle would have brought the count to 0. It
    // stays at 1 because the name in the slot no longer matches. The whisper names start at index
    // 1.
    EXPECT_EQ(f.local.whispers.count, 1);
    EXPECT_EQ(f.local.whispers.names[1], "Bob");
}

namespace {

// This sets up what leaving should save or clear: a ready room script so that the leave event
// runs, an avatar with 5 frames, a second user, and room number 12 to return to.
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
    // The reset has no flag of its own, so it is recognised by the call that clears the view.
    bool reset() const { return view.calls.contains("clear view"); }
};

} // namespace

TEST(MouseInput, PopLeavesAndEntersAgainAfterThePauseUnlessTheConnectionChanged)
{
    for (bool reconnect : {false, true}) {
        LeaveFixture f;
        qo::test::FakeTimers timers;
        StepSequencer seq(timers.generations(), timers.schedule());
        // The leaving half runs at once; only the entering half is queued.
        popOutAndBackIn(seq, f.change);
        EXPECT_EQ(f.media.calls.first(), QStringLiteral("stop room media"));
        EXPECT_EQ(f.scripts.calls, QByteArrayList{"room 6 Hall Me"});
        EXPECT_TRUE(f.reset());
        EXPECT_EQ(f.session.lastRoomName, "Hall");
        EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[LEFT ROOM ]"});
        EXPECT_EQ(f.users.savedAv.frameCount, 5);
        EXPECT_EQ(f.users.lastUserIndex(), 0);
        EXPECT_TRUE(f.session.roomScriptReady); // cleared only after the pause
        // Only the connection generation moves. The queued step must then lapse, or it would send
        // an enter line on a connection that never left the room.
        if (reconnect)
            ++timers.gens.connection;
        // 199 ms is still too early, and the next millisecond completes the pause of 200.
        timers.advance(199);
        EXPECT_TRUE(f.sender.lines.isEmpty());
        timers.advance(1);
        EXPECT_EQ(f.sender.taken(), reconnect ? QList<QByteArray>{} : QList<QByteArray>{"[ENTER ROOM]12"});
        // The flag is cleared by the delayed step, so it stays true when a reconnect made that
        // step lapse.
        EXPECT_EQ(f.session.roomScriptReady, reconnect);
    }
}

TEST(MouseInput, AFailedLeaveEndsThePopAndTheDoor)
{
    LeaveFixture f;
    // The leave line cannot be sent, so the pop must end before the view is reset.
    f.sender.connected = false;
    qo::test::FakeTimers timers;
    StepSequencer seq(timers.generations(), timers.schedule());
    popOutAndBackIn(seq, f.change);
    EXPECT_TRUE(timers.due.empty()); // the enter step was dropped
    EXPECT_FALSE(f.reset());
    EXPECT_EQ(f.chat.lines.last(), "Error changing rooms: not connected");

    LeaveFixture g;
    // A door uses the same leave and enter lines as the pop but has no pause, so both are out and
    // the script flag is cleared when the call returns.
    takeDoor(g.change, 7);
    EXPECT_EQ(g.sender.taken(), (QList<QByteArray>{"[LEFT ROOM ]", "[ENTER ROOM]7"}));
    EXPECT_FALSE(g.session.roomScriptReady);
}
