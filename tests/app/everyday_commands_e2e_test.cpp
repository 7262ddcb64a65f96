// SPDX-License-Identifier: GPL-3.0-or-later
// Everyday, script and good-bye commands typed into the running client's chat line, end to end
// against the scripted server: a room change by number, a script by name with its argument, and
// the good-bye mode with its sign-off 50 ticks later.
#include "running_client.h"
#include "tick_counter.h"

#include "shell/ui/client_windows.h"
#include "shell/ui/main_window.h"
#include "tools/ui/log_form.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <algorithm>
#include <gtest/gtest.h>

using namespace qo;
using qo::test::sent;
using qo::test::typeLine;
using qo::test::waitUntil;

namespace {

// The place of the first line the client sent that starts with `prefix`, or -1.
int sentAt(test::TestServer &server, const QByteArray &prefix)
{
    const auto all = server.received();
    const auto it = std::find_if(all.begin(), all.end(),
                                 [&](const test::TestServer::Received &r) { return r.line.startsWith(prefix); });
    return it == all.end() ? -1 : int(it - all.begin());
}

using test::TickCounter;

TEST(EverydayCommandsEndToEnd, RoomNumberLeavesThenEntersAndHoldsTheNextLine)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    QLineEdit *edit = c.windows->mainWindow()->chatLine();
    typeLine(edit, QStringLiteral("'ROOM# 5"));
    typeLine(edit, QStringLiteral("after the change"));
    ASSERT_TRUE(sent(c.server, "[ENTER ROOM] 5"));
    ASSERT_TRUE(sent(c.server, "[ROOMSPEACH]after the change"));
    const int left = sentAt(c.server, "[LEFT ROOM ]");
    const int entered = sentAt(c.server, "[ENTER ROOM] 5");
    ASSERT_GE(left, 0);
    EXPECT_LT(left, entered);
    EXPECT_LT(entered, sentAt(c.server, "[ROOMSPEACH]after the change"));
}

// The macro's first two lines go together, then a second's pause before each later line; a line
// typed meanwhile goes out in the pause.
TEST(EverydayCommandsEndToEnd, TextMacroLetsATypedLineThroughBeforeItsThirdLine)
{
    test::RunningClient c;
    c.dir.write(QStringLiteral("Greet.lst"), "hello all\n'not a command\nbye now\n");
    ASSERT_NO_FATAL_FAILURE(c.start());
    QLineEdit *edit = c.windows->mainWindow()->chatLine();
    typeLine(edit, QStringLiteral("'TM greet"));
    typeLine(edit, QStringLiteral("hi"));
    ASSERT_TRUE(sent(c.server, "[ROOMSPEACH]bye now"));
    const int first = sentAt(c.server, "[ROOMSPEACH]hello all");
    const int second = sentAt(c.server, "[ROOMSPEACH]'not a command");
    const int typed = sentAt(c.server, "[ROOMSPEACH]hi");
    ASSERT_GE(first, 0);
    EXPECT_EQ(second, first + 1);
    EXPECT_GT(typed, second);
    EXPECT_LT(typed, sentAt(c.server, "[ROOMSPEACH]bye now"));
    // A macro that is not there does nothing.
    typeLine(edit, QStringLiteral("'TM nothing"));
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_FALSE(c.logged(QStringLiteral("nothing.lst")));
}

TEST(EverydayCommandsEndToEnd, StaffCommandsThatStartLikeRoomChangeNoRoom)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    QLineEdit *edit = c.windows->mainWindow()->chatLine();
    typeLine(edit, QStringLiteral("'ROOMGAG bob"));
    typeLine(edit, QStringLiteral("'ROOMCOUNTER 5"));
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_EQ(sentAt(c.server, "[LEFT ROOM ]"), -1);
    EXPECT_EQ(sentAt(c.server, "[GOTORMNAME]"), -1);
}

TEST(EverydayCommandsEndToEnd, ScriptByNameTalksItsArgument)
{
    test::RunningClient c;
    c.dir.write(QStringLiteral("Scripts/hello.pas"), "begin Talk(ScriptArgString); end.");
    ASSERT_NO_FATAL_FAILURE(c.start());
    typeLine(c.windows->mainWindow()->chatLine(), QStringLiteral("'S hello world"));
    ASSERT_TRUE(sent(c.server, "[ROOMSPEACH]world"));
    EXPECT_TRUE(c.logged(QStringLiteral("Executing: ")));
    EXPECT_TRUE(c.logged(QStringLiteral("Scripts/hello.pas")));
}

TEST(EverydayCommandsEndToEnd, GoodByeSaysItsPhraseAndSignsOffFiftyTicksLater)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    TickCounter ticks(c);
    typeLine(c.windows->mainWindow()->chatLine(), QStringLiteral("'GOODBYE"));
    ASSERT_TRUE(sent(c.server, "[BYEMODE   ]"));
    ASSERT_TRUE(sent(c.server, "[ROOMSPEACH]Goodbye Everyone!"));
    const int typedAt = ticks.ticks;
    EXPECT_TRUE(c.logged(QStringLiteral("** You are byebyeing.")));
    EXPECT_TRUE(c.session().connected.load());
    // The log window's BYE toggle shows the same flag: pressed now, it ends the bye mode.
    auto *bye = c.client->logWindow()->findChild<QAbstractButton *>(QStringLiteral("BYESpeedButton"));
    ASSERT_TRUE(bye);
    bye->click();
    EXPECT_TRUE(sent(c.server, "[UNBYEMODE ]"));
    ASSERT_TRUE(sent(c.server, "[BYE       ]", 30000));
    ASSERT_TRUE(waitUntil([&] { return !c.session().connected.load(); }, 20000));
    EXPECT_GE(ticks.ticks - typedAt, 49);
}

} // namespace
