// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/room_history.h"

#include "support/fakes/context_fixture.h"

#include <gtest/gtest.h>

using namespace qo::room;
using qo::test::RecordingChatLog;
using qo::test::RecordingSender;

namespace {

struct Fixture : qo::test::ContextFixture {
    RoomHistory history;
    qo::connection::RoomChange hooks{ctx, media, view};

    Fixture()
    {
        users[0].setName("Me");
        users.setLastUserIndex(0);
    }
    // Counts how often the view was cleared, which tells a room change that went out from one that
    // failed.
    int resets() const { return int(view.calls.count("clear view")); }
};

} // namespace

TEST(RoomHistory, BackLowersTheCountAndForwardFollowsTheKeptEntries)
{
    Fixture f;
    EXPECT_FALSE(goBack(f.history, f.hooks)); // no room yet
    f.history.arrived("Hall", 0);
    EXPECT_FALSE(goBack(f.history, f.hooks)); // one room: nothing, not even the leave line
    EXPECT_TRUE(f.sender.lines.isEmpty());
    f.history.arrived("Pool", 0);
    f.history.arrived("Roof", 0);

    f.session.roomScriptReady = true;
    // With Hall, Pool and Roof visited and Roof current, back asks for Pool, the entry before the
    // last.
    EXPECT_TRUE(goBack(f.history, f.hooks));
    // taken() also empties the sender's list, so the check after goForward sees just the lines
    // that call sent.
    EXPECT_EQ(f.sender.taken(), (QList<QByteArray>{"[LEFT ROOM ]", "[GOTORMNAME]Pool"}));
    EXPECT_FALSE(f.session.roomScriptReady);
    EXPECT_EQ(f.resets(), 1);
    f.history.arrived("Pool", 0); // the server's answer loads it
    // Hall and Pool count, while Roof stays stored beyond the count. Losing it on this arrival
    // would leave goForward nothing to ask for.
    EXPECT_EQ(f.history.count(), 2);

    EXPECT_TRUE(goForward(f.history, f.hooks));
    EXPECT_EQ(f.sender.taken(), (QList<QByteArray>{"[LEFT ROOM ]", "[GOTORMNAME]Roof"}));
    f.history.arrived("Roof", 0);
    EXPECT_EQ(f.history.count(), 3);
    EXPECT_FALSE(goForward(f.history, f.hooks)); // nothing after the current room
}

TEST(RoomHistory, KeepsTheLastThirtyTwoRoomsAndReportsFailedSends)
{
    Fixture f;
    // Forty arrivals into 32 places push out the first 8, so entry 1, the oldest, is R9 and entry
    // 32 is R40.
    for (int i = 1; i <= 40; ++i)
        f.history.arrived("R" + QByteArray::number(i), 0);
    EXPECT_EQ(f.history.count(), kRoomHistoryEntries);
    EXPECT_EQ(f.history.entry(1), "R9");
    EXPECT_EQ(f.history.entry(32), "R40");

    // With the send failing, going back must leave the current room on screen, hence no view reset
    // below.
    f.sender.connected = false;
    EXPECT_FALSE(goBack(f.history, f.hooks));
    EXPECT_EQ(f.chat.lines.last(), "Error going back.");
    EXPECT_EQ(f.resets(), 0);
}

// The history belongs to one connect: after the next one, back and forward find nothing.
TEST(RoomHistory, ANewConnectStartsItAfresh)
{
    Fixture f;
    f.history.arrived("Hall", 0);
    f.history.arrived("Pool", 0);
    // Nothing tells the history about the new connect. goBack finds that its entries carry another
    // generation than the session's and drops them, which is why the count is 0 afterwards.
    ++f.session.connectGeneration;
    EXPECT_FALSE(goBack(f.history, f.hooks));
    EXPECT_TRUE(f.sender.lines.isEmpty());
    EXPECT_EQ(f.history.count(), 0);
    // Arrivals now carry generation 1, matching the session, so they build up a history that back
    // can use.
    f.history.arrived("Roof", 1);
    f.history.arrived("Hall", 1);
    EXPECT_TRUE(goBack(f.history, f.hooks));
    EXPECT_EQ(f.sender.taken(), (QList<QByteArray>{"[LEFT ROOM ]", "[GOTORMNAME]Roof"}));
}
