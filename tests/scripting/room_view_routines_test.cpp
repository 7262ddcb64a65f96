// SPDX-License-Identifier: GPL-3.0-or-later
// The library routines the other subsystems call, run from a room script: what
// each sends and what it asks of the room view. Also the room run's own reports and the room exit
// cancelling a busy loop and a run that waits in its hand-off.
#include "host_fixture.h"

#include <QThread>

using namespace qo;
using qo::test::HostFixture;

namespace {

struct Case {
    const char *source; // the body between begin and end.
    QByteArrayList sent;
    // What the room view recorded, in a short form: "spot 4,2", "url x", "room 7", "browser 2 1x1",
    // "stops 3", "macro 3", "plain x", "script x" (a room-script log line), "redraw".
    QByteArrayList view;
};

QByteArrayList viewRecord(const test::FakeRoomView &room)
{
    QByteArrayList out;
    for (const auto &[spot, state] : room.spots)
        out.append("spot " + QByteArray::number(spot) + ',' + QByteArray::number(state));
    for (const QByteArray &u : room.urls)
        out.append("url " + u);
    for (int r : room.rooms)
        out.append("room " + QByteArray::number(r));
    for (const auto &b : room.browsers)
        out.append("browser " + QByteArray::number(b[0]) + ' ' + QByteArray::number(b[1]) + 'x' + QByteArray::number(b[2]));
    if (room.stops)
        out.append("stops " + QByteArray::number(room.stops));
    for (int m : room.macros)
        out.append("macro " + QByteArray::number(m));
    for (const QByteArray &p : room.plain)
        out.append("plain " + p);
    for (const QByteArray &p : room.roomScriptLines)
        out.append("script " + p);
    if (room.redraws)
        out.append("redraw");
    return out;
}

} // namespace

using RoomViewRoutines = HostFixture;

TEST_F(RoomViewRoutines, EachRoutineSendsItsLineOrCallsTheRoomView)
{
    currentRoom.setUrl(2, "rm:Garden");
    const Case cases[] = {
        {"SetSpotToState(3, 1);", {"[SPOT STATE]3,1"}, {}},
        {"SetSpotToStateLocally(4, 2);", {}, {"spot 4,2"}},
        {"SetSpotsLocally('70,250|2,5|');", {}, {"spot 64,200", "spot 2,5", "redraw"}},
        {"ClearSprite(40);", {"[CLEARBLOB#]32"}, {"redraw"}},
        {"ClearSprite(0);", {"[CLEARBLOB#]1"}, {"redraw"}},
        {"RequestHighScores('Quiz');", {"[SENDSCORES]Quiz"}, {}},
        {"SetHighScores('Quiz', 'a|b|');", {"[SET SCORES]Quiz|||a|b|"}, {}},
        {"SendTextToLog('plain words');", {}, {"script plain words"}},
        {"GotoURL('rm:Lobby');", {}, {"url rm:Lobby"}},
        {"GotoURLNumber(2); GotoURLNumber(65);", {}, {"url rm:Garden"}},
        {"GotoRoomNumber(7);", {}, {"room 7"}},
        {"ActivateBrowser(2, 5, 6, 0, -4, 'http://example.org/');", {}, {"browser 2 1x1"}},
        {"StopVid; StopMid; StopWAV;", {}, {"stops 3"}},
        {"WearAVMacro(3);", {}, {"macro 3"}},
        {"if EscapeWasPressed then SendData(IntToStr(GetMouseX) + ',' + IntToStr(GetMouseY));", {"[SEND DATA ]11,22"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        room = {};
        ASSERT_TRUE(loadRoomScript(QByteArray("begin ") + c.source + " end."));
        host->runRoomScript(4, "1", "me", {});
        ASSERT_TRUE(idle());
        EXPECT_EQ(sender.taken(), c.sent);
        EXPECT_EQ(viewRecord(room), c.view);
        EXPECT_TRUE(chat.lines.isEmpty()) << chat.lines.join('\n').constData();
    }
}

TEST_F(RoomViewRoutines, RoomRunReportsItsRuntimeError)
{
    ASSERT_TRUE(loadRoomScript("var a : Integer;\nbegin\n  a := 0;\n  SendData(IntToStr(1 div a));\nend."));
    host->runRoomScript(5, "Hall", "me", {});
    ASSERT_TRUE(idle());
    ASSERT_EQ(chat.lines.size(), 1);
    EXPECT_TRUE(chat.lines[0].startsWith("[Room Script Runtime Error] : ")) << chat.lines[0].constData();
    EXPECT_TRUE(chat.lines[0].endsWith(" in 0 at 4")) << chat.lines[0].constData();
    EXPECT_TRUE(sender.taken().isEmpty());
}

// While the test body runs the main thread serves no hand-off, so the second run waits in one;
// the exit ends both without the main thread waiting on either.
TEST_F(RoomViewRoutines, RoomExitEndsABusyLoopAndAHandOffWait)
{
    ASSERT_TRUE(loadRoomScript("begin if GetRoomEvent = RERoomExit then SendData('bye');"
                               " if GetRoomEvent = RESpotClick then while true do ;"
                               " if GetRoomEvent = RERoomClick then SendTextToLog('waits'); end."));
    host->runRoomScript(4, "1", "me", {});
    host->runRoomScript(3, "5,5", "me", {});
    QThread::msleep(100);
    EXPECT_EQ(host->activeRoomRuns(), 2);
    host->runRoomScript(6, "Hall", "me", {});
    ASSERT_TRUE(idle());
    EXPECT_EQ(sender.taken(), QByteArrayList{"[SEND DATA ]bye"});
    EXPECT_TRUE(room.plain.isEmpty()) << "the hand-off not yet begun is dropped";
    EXPECT_TRUE(chat.lines.isEmpty()) << "cancelled runs report nothing";
}
