// SPDX-License-Identifier: GPL-3.0-or-later
// Speech, whisper, page and log routines from room and client scripts, connected and closed: the
// lines in order, the runs a failed write ends and the ones it does not, the room-script log
// style, my local balloon, and the main loop running through a spoof's wait.
#include "host_fixture.h"

#include <QTimer>

using namespace qo;

namespace {

struct Case {
    const char *body;
    QByteArrayList sent;
    QByteArrayList log; // chat log lines
    QByteArrayList scriptLines = {}; // room-script log lines
};

} // namespace

class SpeechRoutines : public test::HostFixture {
protected:
    void runTable(std::initializer_list<Case> cases)
    {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.body);
            chat.lines.clear();
            room.roomScriptLines.clear();
            ASSERT_TRUE(loadRoomScript(QByteArray("begin\n") + c.body + "\nend."));
            host->runRoomScript(4, "1", "Me", {});
            ASSERT_TRUE(idle());
            EXPECT_EQ(sender.taken(), c.sent);
            EXPECT_EQ(chat.lines, c.log);
            EXPECT_EQ(room.roomScriptLines, c.scriptLines);
        }
    }
};

TEST_F(SpeechRoutines, ConnectedEachSendsItsLine)
{
    runTable({
        {"Talk('hi'); RoomTalk('all here');", {"[ROOMSPEACH]hi", "[ROOM CHAT ]all here"}, {}},
        {"Spoof('Bob', 'boo'); SpoofM(5, -6, 'there');", {"[ROOMSPEACH]|Bob|boo", "[ROOMSPEACH]@5,-6@there"}, {}},
        {"WHISPERTO('Ann', 'psst'); WHISPERTO('', 'x');", {"[WHISPER TO]3Annpsst", "[WHISPER TO]0x"}, {}},
        {"Page('help'); SendData('d');", {"[PAGE      ]help", "[SEND DATA ]d"}, {}},
        {"SetRoomCount('Hall', -5); SetRoomCount('Hall', 12); SetMyZ(3);",
         {"[ROOMCOUNT=]Hall|0", "[ROOMCOUNT=]Hall|12", "[SET MY Z  ]3"}, {}},
        // One call, one line: the control characters of a room script's text are blanks.
        {"SendTextToLog('a' + #10 + 'b' + #13 + #9 + 'c');", {}, {}, {"a b  c"}},
        // A line break the writer refuses ends the run with its text.
        {"SendData('a' + #10 + 'b');\nTalk('never');", {}, {"[Room Script Runtime Error] : line contains a line break in 0 at 2"}},
    });
}

TEST_F(SpeechRoutines, ClosedTheSendersEndTheRunButSpoofsAndPagesGoOn)
{
    sender.connected = false;
    session.connected = false;
    runTable({
        {"Talk('hi');\nSendTextToLog('never');", {}, {"[Room Script Runtime Error] : not connected in 0 at 2"}},
        {"SendData('x');", {}, {"[Room Script Runtime Error] : not connected in 0 at 2"}},
        {"WHISPERTO('Ann', 'psst');", {}, {"[Room Script Runtime Error] : not connected in 0 at 2"}},
        {"SetRoomCount('Hall', 1);", {}, {"[Room Script Runtime Error] : not connected in 0 at 2"}},
        {"Spoof('Bob', 'boo'); SpoofM(1, 2, 'x'); Page('help'); SendTextToLog('still here');", {}, {}, {"still here"}},
    });
}

// The spoof's 250 ms pause is the script thread's: timers of the main loop fire meanwhile, and
// each next line follows its pause.
TEST_F(SpeechRoutines, AMainLoopTimerFiresThroughTheWaits)
{
    ASSERT_TRUE(loadRoomScript("begin Spoof('Bob', 'a'); SendData('after'); PauseFor(600); SendData('paused'); end."));
    QTimer::singleShot(100, [this] { sender.sendLine("[PING      ]", "timer"); });
    QTimer::singleShot(500, [this] { sender.sendLine("[PING      ]", "timer2"); });
    host->runRoomScript(4, "1", "Me", {});
    ASSERT_TRUE(idle());
    const QByteArrayList lines = sender.taken();
    ASSERT_EQ(lines.size(), 5) << lines.join(' ').constData();
    const auto at = [&lines](const char *l) { return lines.indexOf(QByteArray(l)); };
    EXPECT_LT(at("[ROOMSPEACH]|Bob|a"), at("[SEND DATA ]after"));
    EXPECT_LT(at("[PING      ]timer"), at("[SEND DATA ]after"));
    EXPECT_LT(at("[SEND DATA ]after"), at("[PING      ]timer2"));
    EXPECT_LT(at("[PING      ]timer2"), at("[SEND DATA ]paused"));
}

// A run stopped in the spoof's pause (the room left) reports nothing.
TEST_F(SpeechRoutines, TheRoomExitEndsASpoofsPause)
{
    ASSERT_TRUE(loadRoomScript("begin if GetRoomEvent = RESpotClick then begin Spoof('Bob', 'a'); SendData('late'); end; end."));
    host->runRoomScript(4, "1", "Me", {});
    QTimer::singleShot(50, [this] { host->runRoomScript(6, "Hall", "Me", {}); });
    ASSERT_TRUE(idle());
    EXPECT_EQ(sender.taken(), QByteArrayList{"[ROOMSPEACH]|Bob|a"});
    EXPECT_TRUE(chat.lines.isEmpty());
}

TEST_F(SpeechRoutines, AClientScriptsLogLineStaysPlain)
{
    host->runClientScript("begin SendTextToLog('a' + #9 + 'b'); end.", {}, {}, {});
    ASSERT_TRUE(idle());
    EXPECT_EQ(room.plain, QByteArrayList{"a\tb"});
    EXPECT_TRUE(room.roomScriptLines.isEmpty());
}

// SpoofL: a balloon of mine while a slot is free (";" text kept, others placed), the log line in
// every case, also without a slot of mine.
TEST_F(SpeechRoutines, SpoofLStoresMyBalloonWhileASlotIsFree)
{
    users.setLastUserIndex(0);
    users.setMyUserIndex(0);
    session.myName = "Me";
    connection::RoomUserRec &me = users[0];
    me.balloonCount = 2;
    const QByteArray longText(300, 'w');
    ASSERT_TRUE(loadRoomScript("begin SpoofL(3, 4, 'hey'); SpoofL(0, 0, ';plain'); SpoofL(1, 1, '" + longText + "'); end."));
    host->runRoomScript(4, "1", "Me", {});
    ASSERT_TRUE(idle());
    EXPECT_EQ(me.balloonCount, 5);
    EXPECT_EQ(me.balloons[2], "@3,4@hey");
    EXPECT_EQ(me.balloons[3], ";plain");
    EXPECT_EQ(me.balloons[4], ("@1,1@" + longText).left(254));
    EXPECT_EQ(me.balloonKinds[2], 0);
    EXPECT_EQ(chat.lines, (QByteArrayList{"      Me: @3,4@hey", "      Me: ;plain", "      Me: @1,1@" + longText}));
    EXPECT_TRUE(sender.taken().isEmpty());

    chat.lines.clear();
    me.balloonCount = connection::kBalloonSlots;
    host->runRoomScript(4, "1", "Me", {});
    ASSERT_TRUE(idle());
    EXPECT_EQ(me.balloonCount, connection::kBalloonSlots);
    EXPECT_EQ(chat.lines.size(), 3);

    chat.lines.clear();
    users.setMyUserIndex(-1);
    host->runRoomScript(4, "1", "Me", {});
    ASSERT_TRUE(idle());
    EXPECT_EQ(chat.lines.size(), 3);
}
