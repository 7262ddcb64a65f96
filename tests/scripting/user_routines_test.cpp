// SPDX-License-Identifier: GPL-3.0-or-later
// The user, room and connection routines from a room script: what each reads where the client
// keeps it, the slots and names that are nobody, and MoveMeTo connected, closed and before my
// arrival.
#include "host_fixture.h"

using namespace qo;

// The fixture fills three valid slots, 0 to 2, and leaves traps around them: a user without an
// identifier, a name above the last slot and an empty buddy cell.
class UserRoutines : public test::HostFixture {
protected:
    UserRoutines()
    {
        users.setLastUserIndex(2);
        users.setMyUserIndex(0);
        users.mouseUserIndex = 1;
        users.myRoomNumber = 7;
        users[0].setName("Me");
        users[0].ident3 = "M3";
        users[1].setName("Bob");
        users[1].userId = "U-bob";
        users[1].ident3 = "B3";
        users[1].x = 10;
        users[1].y = 20;
        users[1].z = 3;
        users[2].setName("Blank"); // no third identifier
        // A search by name stops at the last valid slot and misses this one, but GetUserName(5)
        // still reads it by number.
        users[5].setName("Stale");  // above the last slot
        session.myName = "Me";
        session.usersOnServer = 42;
        // Only the leading digits count, so this reads as level 12.
        session.secLevel = "12x";
        session.serverName = "Srv";
        session.lastRoomName = "Old";
        session.lastServerName = "Prev";
        session.serverVersion = "v9";
        currentRoom.setName("Hall");
        clientView.staff = true;
        clientView.buddies = {"", "B3"}; // an empty cell must match nobody
        clientView.count = 33;
    }

    // SendData of `expression` in a room run; the text the server got.
    QByteArray evaluate(const QByteArray &expression)
    {
        // SendData takes text, so the script's own function B turns a Boolean into T or F.
        const QByteArray source = "function B(V : Boolean) : String; begin if V then Result := 'T' else Result := 'F'; end;\n"
                                  "begin SendData(" + expression + "); end.";
        // EXPECT is used because the fatal ASSERT forms cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(loadRoomScript(source));
        host->runRoomScript(4, "1", "Me", {});
        EXPECT_TRUE(idle());
        const QByteArrayList lines = sender.taken();
        // The tag is 12 characters long. If there is not exactly one such line, the chat text is
        // returned instead, so a script error shows up in the failed comparison.
        return lines.size() == 1 && lines[0].startsWith("[SEND DATA ]") ? lines[0].mid(12) : "(no line) " + chat.lines.join('|');
    }
};

TEST_F(UserRoutines, EachReadsWhereTheClientKeepsIt)
{
    // The user count is the last index plus one, 2 + 1 = 3. An unknown name gives -1 as number or
    // position and an empty ID, and slots -1 and 24 are outside the table. Buddies are matched by
    // the third identifier: Bob has B3, Blank has none and must not match the empty cell, and M3
    // is not in the list.
    const std::pair<const char *, const char *> cases[] = {
        {"MYName + ',' + IntToStr(MyUserNumber) + ',' + IntToStr(UserUnderMouse)", "Me,0,1"},
        {"IntToStr(NumUsersInRoom) + ',' + IntToStr(NumUsersOnServer)", "3,42"},
        {"IntToStr(GetUserByName('bOB')) + ',' + IntToStr(GetUserByName('Stale')) + ',' + IntToStr(GetUserByName(''))",
         "1,-1,-1"},
        {"GetUserName(1) + ',' + GetUserName(-1) + ',' + GetUserName(24) + ',' + GetUserName(5)", "Bob,,,Stale"},
        {"GetUserID('BOB') + ',' + GetUserID('zed')", "U-bob,"},
        {"IntToStr(GETUSERX('bob')) + ',' + IntToStr(GETUSERY('bob')) + ',' + IntToStr(GETUSERX('zed')) + ',' + "
         "IntToStr(GETUSERY('zed'))",
         "10,20,-1,-1"},
        {"IntToStr(GetUserZ(1)) + ',' + IntToStr(GetUserZ(24)) + ',' + IntToStr(GetUserZ(-1))", "3,-1,-1"},
        {"B(IsABuddy('bob')) + B(IsABuddy('Blank')) + B(IsABuddy('zed')) + B(IsABuddy('Me')) + B(IAmStaff)", "TFFFT"},
        {"IntToStr(SecLevel)", "12"},
        {"RoomName + ',' + IntToStr(RoomNumber) + ',' + ServerName + ',' + LastRoomName + ',' + LastServerName + ',' + "
         "ServerVersion",
         "Hall,7,Srv,Old,Prev,v9"},
        {"ClientVersion + ',' + IntToStr(GetRoomCount)", "Qo 1.0,33"},
    };
    for (const auto &[expression, expected] : cases) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(evaluate(expression), expected);
    }
}

TEST_F(UserRoutines, ReadingsOfOddStates)
{
    struct Case {
        const char *caption, *secLevel, *version;
        int secValue;
    };
    // The version is taken from the caption before its first dash. It is empty without a dash,
    // with nothing before it, and also for "Q-x", where a single letter stands there. The level
    // accepts a sign and blanks around the number, and text without digits gives 0.
    for (const Case &c : {Case{"Qo 1.0 - Srv - x", "", "Qo 1.0", 0}, Case{"No dash", "-3", "", -3},
                          Case{"-x", "abc", "", 0}, Case{"Q-x", " 7 ", "", 7}}) {
        SCOPED_TRACE(c.caption);
        clientView.caption = c.caption;
        session.secLevel = c.secLevel;
        EXPECT_EQ(evaluate("ClientVersion + '|' + IntToStr(SecLevel)"), QByteArray(c.version) + '|' + QByteArray::number(c.secValue));
    }
    clientView.staff = false;
    // With no valid slot the count is 0 and Bob is not found, although slot 1 still holds his
    // name. The expected text is F, 0 and -1 run together.
    users.setLastUserIndex(-1);
    EXPECT_EQ(evaluate("B(IAmStaff) + IntToStr(NumUsersInRoom) + IntToStr(GetUserByName('Bob'))"), "F0-1");
}

TEST_F(UserRoutines, MoveMeToMovesHereAlwaysAndSendsWhileConnected)
{
    ASSERT_TRUE(loadRoomScript("begin MoveMeTo(40, 50); end."));
    host->runRoomScript(4, "1", "Me", {});
    ASSERT_TRUE(idle());
    EXPECT_EQ(sender.taken(), QByteArrayList{"[MOVE TO XY]40,50"});
    // The position is kept twice, as my walking position and in my slot of the user table, and a
    // move must change both.
    EXPECT_EQ(std::pair(users.myPosX, users.myPosY), std::pair(40, 50));
    EXPECT_EQ(std::pair(users[0].x, users[0].y), std::pair(40, 50));
    EXPECT_GT(room.redraws, 0);

    // Closed: moved here, nothing sent, no error.
    session.connected = false;
    // The sender is closed along with the session, so a move that still tried to send could not
    // get its line out.
    sender.connected = false;
    ASSERT_TRUE(loadRoomScript("begin MoveMeTo(60, 70); end."));
    host->runRoomScript(4, "1", "Me", {});
    ASSERT_TRUE(idle());
    EXPECT_TRUE(sender.taken().isEmpty());
    EXPECT_EQ(std::pair(users[0].x, users[0].y), std::pair(60, 70));
    EXPECT_TRUE(chat.lines.isEmpty());

    // Before my arrival: my walking position only.
    users.setMyUserIndex(-1);
    // Without a slot of my own there is no table entry to move. Slot 0 must keep 60,70 from the
    // run before, and the index -1 must not be used to reach into the table.
    ASSERT_TRUE(loadRoomScript("begin MoveMeTo(1, 2); end."));
    host->runRoomScript(4, "1", "Me", {});
    ASSERT_TRUE(idle());
    EXPECT_EQ(std::pair(users.myPosX, users.myPosY), std::pair(1, 2));
    EXPECT_EQ(std::pair(users[0].x, users[0].y), std::pair(60, 70));
}
