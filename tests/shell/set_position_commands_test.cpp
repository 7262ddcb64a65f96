// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/commands/set_position_commands.h"

#include "support/fakes/command_fixture.h"

#include <gtest/gtest.h>

using qo::shell::SetPositionCommands;

namespace {

// Checks how typed position commands for name, talk, think and sticky become sent lines and
// messages to the user. A test builds a SetFixture, runs a command line through the handler, then
// compares what was sent with what was said. The mouse forms send the pointer position minus the
// user's own position, so the pointer and the user's place must be set before run is called.
class FixedPointer : public qo::shell::RoomPointer {
public:
    QPoint roomMouse() const override { return at; }
    QPoint at;
};

// The handler gets a reference to pointer, so a test can move pointer.at after construction and
// the next command works from the new place.
struct SetFixture : qo::test::CommandFixture {
    FixedPointer pointer;
    SetPositionCommands set{ctx, pointer};

    SetFixture()
    {
        // Both indexes are 0, which makes record 0 the user's own; the flip test below changes
        // that same record.
        c.users.setLastUserIndex(0);
        c.users.setMyUserIndex(0);
        c.users.myPosX = 100;
        c.users.myPosY = 200;
        pointer.at = {140, 220}; // dx 40, dy 20
    }
};

} // namespace

TEST(SetPositionCommands, TypedAndMouseFormsTable)
{
    struct Case {
        QByteArray line;
        QList<QByteArray> sent, said;
    };
    // The text after the keyword is judged whole, so a trailing blank spoils "12 " just as the
    // letter spoils "12a". The limits sit between neighbouring rows: 190 is accepted as a name
    // location and 191 refused.
    const Case cases[] = {
        {"'SETNAMEY 190", {"[SET NAME Y]190"}, {"** Your name location has changed."}},
        {"'SETNAMEY 191", {}, {"** Invalid name location: 191"}},
        {"'SETNAMEY 12a", {}, {"** Invalid name location: 12a"}},
        {"'SETNAMEY 12 ", {}, {"** Invalid name location: 12 "}},
        {"'SETNAMEY", {}, {"** Invalid name location: "}},
        {"'SETTALK", {"[SET TALKXY] 40,20"}, {"** Your talk location has changed[40,20]."}},
        {"'SETTHINK", {"[SETTHINKXY] 40,20"}, {"** Your think location has changed[40,20]."}},
        {"'SETTHINK ", {}, {}}, // ten characters compared: the line must end after the keyword
        {"'SETSTICKY", {"[SETSTICKXY] 40,20"}, {"** Your sticky location has changed[40,20]."}},
        // The XY forms run the mouse form first, the typed one last, with the blank kept.
        {"'SETTALKXY 151,10",
         {"[SET TALKXY] 40,20", "[SET TALKXY] 151,10"},
         {"** Your talk location has changed[40,20].", "** Your talk location has changed."}},
        {"'SETTHINKXY 151,10", {}, {"** Invalid think location: 151,10"}},
        {"'SETTHINKXY 150,-1", {}, {"** Invalid think location: 150,-1"}},
        {"'SETTHINKXY 150,150", {"[SETTHINKXY] 150,150"}, {"** Your think location has changed."}},
        {"'SETSTICKYXY 10,20",
         {"[SETSTICKXY] 40,20", "[SETSTICKXY] 10,20"},
         {"** Your sticky location has changed[40,20].", "** Your sticky location has changed."}},
        {"'SETSTICKYXY 224,0", {"[SETSTICKXY] 40,20"},
         {"** Your sticky location has changed[40,20].", "** Invalid sticky location: 224,0"}},
        {"'SETTALKXY 10 20", {"[SET TALKXY] 40,20"}, {"** Your talk location has changed[40,20]."}},
        {"'SETTALKXY x,y", {"[SET TALKXY] 40,20", "[SET TALKXY] x,y"},
         {"** Your talk location has changed[40,20].", "** Your talk location has changed."}},
    };
    for (const Case &k : cases) {
        // A new fixture for each row keeps the sent and said lists free of output from the rows
        // before it.
        SetFixture f;
        f.run(f.set, k.line);
        EXPECT_EQ(f.sent(), k.sent) << k.line.constData();
        EXPECT_EQ(f.said(), k.said) << k.line.constData();
    }
}

TEST(SetPositionCommands, MouseOffsetsFlipAndRange)
{
    SetFixture f;
    f.c.users[0].flip = 1;
    // Flipped: the talk anchor mirrors (100 - 140 + 224 = 184); think and sticky do not.
    f.run(f.set, "'SETTALK");
    f.run(f.set, "'SETTHINK");
    EXPECT_EQ(f.sent(), (QList<QByteArray>{"[SET TALKXY] 184,20", "[SETTHINKXY] 40,20"}));
    // Called for its side effect: it empties the messages of the talk and think commands, so the
    // last check sees the sticky refusal alone.
    f.said();
    // 90 - 100 gives -10 and 424 - 200 gives 224. The refusal names both offsets, and nothing is
    // sent.
    f.pointer.at = {90, 424}; // dx -10, dy 224
    f.run(f.set, "'SETSTICKY");
    EXPECT_TRUE(f.sent().isEmpty());
    EXPECT_EQ(f.said(), QList<QByteArray>{"** Invalid sticky location: -10 - 224"});
}

TEST(SetPositionCommands, FailedWriteSaysSo)
{
    SetFixture f;
    // The value 50 is in range, so the command gets as far as sending. The failed write must then
    // replace the usual success message.
    f.c.sender.connected = false;
    f.run(f.set, "'SETNAMEY 50");
    EXPECT_EQ(f.said(), QList<QByteArray>{"Not sent: [SET NAME Y] (not connected)"});
}
