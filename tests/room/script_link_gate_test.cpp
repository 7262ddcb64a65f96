// SPDX-License-Identifier: GPL-3.0-or-later
// The gate on room-script links: which links a run may open by its event and the link's prefix,
// once per run with one log line, room and client origins; and the state links a script's local
// spot change follows passing the same gate.
#include "room/script_link_gate.h"

#include "room_family.h"
#include "scripting/host_fixture.h"

#include <gtest/gtest.h>

using namespace qo;
using qo::room::ScriptLinkGate;

namespace {

scripting::LinkOrigin roomRun(int event, scripting::RunLinkMarks &marks) { return {true, event, &marks}; }

} // namespace

TEST(ScriptLinkGate, EventsByPrefixesForRoomAndClientRuns)
{
    const char *gated[] = {"http://example.org/", "HTTPS://example.org/", " mailto:a@b.c", "qoc://h:1:2",
                           "kel://h:1:2", "file:x.zip", "rmdef:x.qor"};
    const char *free[] = {"rm:Lobby", "rm#7", "spot:1,2", "spotl:1,2", "web1:http://example.org/", "wo:c", "prop:x",
                          "startvid:", "stopvid:", "nothing:"};
    for (int event = 1; event <= 11; ++event) {
        const bool userFired = event == 3 || event == 4 || event == 10;
        for (const char *link : gated) {
            SCOPED_TRACE(std::to_string(event) + " " + link);
            qo::test::FakeRoomView log;
            qo::test::RecordingChatLog chat;
            scripting::RunLinkMarks marks;
            ScriptLinkGate gate(roomRun(event, marks), log, chat);
            EXPECT_EQ(gate.admit(link), userFired);
            EXPECT_EQ(chat.lines, userFired ? QByteArrayList{} : QByteArrayList{"Room script link: " + QByteArray(link)});
            // A client script's link always passes, and says nothing.
            ScriptLinkGate client({}, log, chat);
            EXPECT_TRUE(client.admit(link));
            EXPECT_EQ(chat.lines.size(), userFired ? 0 : 1);
        }
        for (const char *link : free) {
            SCOPED_TRACE(std::to_string(event) + " " + link);
            qo::test::FakeRoomView log;
            qo::test::RecordingChatLog chat;
            scripting::RunLinkMarks marks;
            ScriptLinkGate gate(roomRun(event, marks), log, chat);
            EXPECT_TRUE(gate.admit(link));
            EXPECT_TRUE(gate.admit(link)) << "no limit on links that stay in the room view";
            EXPECT_TRUE(chat.lines.isEmpty());
        }
    }
}

// One gated link per run, however the run asks; a refused link logs once per run.
TEST(ScriptLinkGate, OncePerRun)
{
    qo::test::FakeRoomView log;
    qo::test::RecordingChatLog chat;
    scripting::RunLinkMarks clickRun, dataRun;
    ScriptLinkGate click(roomRun(4, clickRun), log, chat);
    EXPECT_TRUE(click.admit("http://example.org/a"));
    EXPECT_FALSE(click.admit("http://example.org/b"));
    EXPECT_FALSE(click.admit("mailto:x@y.z"));
    // The same run's marks reach a gate made for its next call.
    ScriptLinkGate again(roomRun(4, clickRun), log, chat);
    EXPECT_FALSE(again.admit("qoc://h:1:2"));
    EXPECT_EQ(chat.lines, QByteArrayList{"Room script link: http://example.org/b"});

    chat.lines.clear();
    ScriptLinkGate data(roomRun(7, dataRun), log, chat);
    EXPECT_FALSE(data.admit("http://example.org/a"));
    EXPECT_FALSE(data.admit("file:b"));
    EXPECT_EQ(chat.lines, QByteArrayList{"Room script link: http://example.org/a"});
}

// A room run's "log:" link is its own line in the room-script style, control characters blanked;
// a client script's goes on to the dispatcher.
TEST(ScriptLinkGate, LogLinksOfRoomRunsTakeTheRoomScriptStyle)
{
    qo::test::FakeRoomView log;
    qo::test::RecordingChatLog chat;
    scripting::RunLinkMarks marks;
    ScriptLinkGate gate(roomRun(7, marks), log, chat);
    EXPECT_FALSE(gate.admit("log:*** System *** hi\tthere"));
    EXPECT_EQ(log.roomScriptLines, QByteArrayList{"*** system *** hi there"});
    EXPECT_TRUE(chat.lines.isEmpty());
    ScriptLinkGate client({}, log, chat);
    EXPECT_TRUE(client.admit("log:x"));
}

// SetSpotToStateLocally follows the state's link through the run's gate, its chain included.
TEST(ScriptLinkGate, StateLinksOfAScriptsSpotChangePassTheGate)
{
    qo::room::test::RoomFamily f;
    f.room.setUrl(1, "http://example.org/page");
    f.room.setUrl(2, "rm:Garden");
    f.room.setStateByte(1, 1, connection::StateByte::Url, 1);
    f.room.setStateByte(2, 1, connection::StateByte::Url, 1);
    // Spot 3's state 1 leads at once to spot 2's state 1, whose link is the page.
    f.room.setStateWord(3, 1, connection::StateWord::Target, 0x0100 | 2);
    f.room.setStateByte(3, 1, connection::StateByte::Value, 1);
    qo::test::FakeRoomView log;

    scripting::RunLinkMarks dataRun;
    ScriptLinkGate data(roomRun(7, dataRun), log, f.chat);
    f.spots.setSpotState(1, 1, data);
    f.spots.setSpotState(3, 1, data);
    EXPECT_TRUE(f.routing.followed.isEmpty());
    EXPECT_EQ(f.room.spotByte(1, connection::SpotByte::State), 1) << "the state changes all the same";
    EXPECT_EQ(f.room.spotByte(2, connection::SpotByte::State), 1);
    EXPECT_EQ(f.chat.lines, QByteArrayList{"Room script link: http://example.org/page"});

    scripting::RunLinkMarks clickRun;
    ScriptLinkGate click(roomRun(4, clickRun), log, f.chat);
    f.spots.setSpotState(1, 1, click);
    f.spots.setSpotState(3, 1, click);
    EXPECT_EQ(f.routing.followed, QByteArrayList{"http://example.org/page"});
    EXPECT_EQ(f.windows.opened, QByteArrayList{"open http://example.org/page"});

    // The client's own change has no gate.
    f.spots.setSpotState(1, 1);
    EXPECT_EQ(f.routing.followed.size(), 2);
}
