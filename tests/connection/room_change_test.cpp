// SPDX-License-Identifier: GPL-3.0-or-later
// The shared steps of leaving a room.
#include "connection/room_change.h"

#include "support/fakes/context_fixture.h"

#include <gtest/gtest.h>

namespace qo::connection {
namespace {

// Puts me and Bob in a room named "Hall" with a sign-on pending, so that each step of leaving has
// something visible to change. The frame count of 3 marks my AV, which lets a test recognise the
// saved copy. The base class is built before the members, so ctx is ready when change is
// constructed from it.
struct Fixture : test::ContextFixture {
    RoomChange change{ctx, media, view};
    Fixture()
    {
        session.myName = "Me";
        session.signOnPending = true;
        room.setName("Hall");
        users[0].setName("Me");
        users[0].av.frameCount = 3;
        users[1].setName("Bob");
        users.setLastUserIndex(1);
    }
};

// Each case starts from a new fixture, because prepare changes the session. The script call
// depends on the event and on readiness; saving my AV, stopping the media, clearing the pending
// sign-on and noting the room's name happen in all five cases.
TEST(RoomChange, PrepareRunsTheLeaveEventInTheOrderAskedOnlyWhileTheScriptIsReady)
{
    using E = RoomChange::LeaveEvent;
    const struct {
        E event;
        bool ready;
        QByteArrayList runs;
    } cases[] = {
        {E::RoomThenMe, true, {"room 6 Hall Me"}},
        {E::MeThenRoom, true, {"room 6 Me Hall"}},
        {E::RoomThenSender, true, {"room 6 Hall Zed"}},
        {E::None, true, {}},
        {E::RoomThenMe, false, {}},
    };
    for (const auto &c : cases) {
        // Packs both inputs into one number: the last digit is the ready flag, the digits before
        // it are the event.
        SCOPED_TRACE(int(c.event) * 10 + c.ready);
        Fixture f;
        f.session.roomScriptReady = c.ready;
        f.change.prepare(c.event, "Zed");
        EXPECT_EQ(f.scripts.calls, c.runs);
        EXPECT_EQ(f.users.savedAv.frameCount, 3);
        EXPECT_EQ(f.media.calls, QStringList{"stop room media"});
        EXPECT_FALSE(f.session.signOnPending);
        EXPECT_EQ(f.session.lastRoomName, "Hall");
        EXPECT_TRUE(f.sender.lines.isEmpty()); // the leave line is the caller's
    }
}

// The script is ready here, yet no leave event runs, and the session keeps its pending sign-on and
// its empty last room name.
TEST(RoomChange, ShortChangeKeepsMyAvAndStopsMediaOnly)
{
    Fixture f;
    f.session.roomScriptReady = true;
    f.change.keepAvAndStopMedia();
    EXPECT_TRUE(f.session.signOnPending);
    EXPECT_TRUE(f.session.lastRoomName.isEmpty());
    EXPECT_TRUE(f.scripts.calls.isEmpty());
    EXPECT_EQ(f.users.savedAv.frameCount, 3);
}

// A failed send reports its reason and leaves no line behind, so the later success yields exactly
// one. The reset comes after the send: Bob's place goes and the last index falls from 1 to 0.
TEST(RoomChange, TheLeaveLineAndTheResetAfterIt)
{
    Fixture f;
    f.sender.connected = false;
    QString error;
    EXPECT_FALSE(f.change.sendLeft(&error));
    EXPECT_EQ(error, QStringLiteral("not connected"));
    f.sender.connected = true;
    EXPECT_TRUE(f.change.sendLeft());
    EXPECT_EQ(f.sender.lines, QByteArrayList{"[LEFT ROOM ]"});
    f.change.finishLeave();
    EXPECT_EQ(f.users.lastUserIndex(), 0);
    EXPECT_TRUE(f.room.name().isEmpty());
    EXPECT_TRUE(f.view.calls.contains("clear view"));
    EXPECT_TRUE(f.view.calls.contains("hide props"));
}

} // namespace
} // namespace qo::connection
