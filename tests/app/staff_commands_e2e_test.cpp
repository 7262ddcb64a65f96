// SPDX-License-Identifier: GPL-3.0-or-later
// The help, position, debug and staff text commands typed into the running client's chat line
// against the scripted server, and the command list from the log window's menu.
#include "running_client.h"

#include "shell/ui/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

using namespace qo;

namespace {

using test::timesSent;

using test::RunningClient;
using test::sent;

// Enters the line through the main window's chat line, so a command takes the same path as one the
// user types.
void type(RunningClient &c, const QString &line)
{
    test::typeLine(c.windows->mainWindow()->chatLine(), line);
}

} // namespace

// The same 'KICK is typed before and after the server's "[MODERATOR ]", so the granted right is
// the only difference between the refusal and the line sent.
TEST(StaffCommandsEndToEnd, ModerationNeedsTheRightAndSendsByName)
{
    RunningClient c;
    c.server.addScriptedUser("bob", "bob1||bob2|||bob3");
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(sent(c.server, "[ARRIVEROOM]0"));

    type(c, QStringLiteral("'KICK bob"));
    ASSERT_TRUE(test::waitUntil([&] { return c.logged(QStringLiteral("You are not authorized to use that command.")); }));
    // A count of zero proves something only once anything sent earlier has had time to reach the
    // server, hence the round trip before it.
    c.roundTrip();
    EXPECT_EQ(timesSent(c.server, "[KICK      ]"), 0);

    c.server.inject(" ", "[MODERATOR ]", "");
    // The right has to be handled before the command is typed, or the second 'KICK would be
    // refused like the first.
    c.roundTrip();
    type(c, QStringLiteral("'KICK bob"));
    ASSERT_TRUE(sent(c.server, "[KICK      ] bob"));
    EXPECT_TRUE(c.logged(QStringLiteral("You have kicked bob")));

    type(c, QStringLiteral("'ROOMGAG bob"));
    ASSERT_TRUE(sent(c.server, "[ROOMGAG   ] bob"));
    // Again a round trip before counting to zero: a gag must not make the client send "[LEFT ROOM
    // ]".
    c.roundTrip();
    EXPECT_EQ(timesSent(c.server, "[LEFT ROOM ]"), 0);
    EXPECT_TRUE(c.logged(QStringLiteral("You have room gagged bob")));
}

TEST(StaffCommandsEndToEnd, CommandsListFromTheLogWindowMenuAndRoomReports)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(sent(c.server, "[ARRIVEROOM]0"));
    tools::ui::LogForm *log = c.client->logWindow();
    ASSERT_NE(log->button(QStringLiteral("CommandsSpeedButton")), nullptr);
    log->button(QStringLiteral("CommandsSpeedButton"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return c.logged(QStringLiteral("   PAGE <text> - Pages the moderators.")); }));
    EXPECT_TRUE(c.logged(QStringLiteral("   DEBUG SERVER - Shows the server's information.")));
    // No staff right was granted in this test, so the list leaves the moderation commands out.
    EXPECT_FALSE(c.logged(QStringLiteral("   KICK <name> - Disconnects a user.")));

    // The log's own pop-up menu has the same command list.
    log->logRichEdit()->clear();
    bool triggered = false;
    // Queued before the menu is requested, because the pop-up runs its own event loop inside the
    // emit below and the test gets control back only when it closes. The timer fires in that inner
    // loop; queued afterwards, it would come too late.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        if (QAction *item = menu->findChild<QAction *>(QStringLiteral("QoCommandsList1"))) {
            item->trigger();
            triggered = true;
        }
        // Closed even when the item is missing, so that the emit returns and the test fails on the
        // flag instead of hanging.
        menu->close();
    });
    emit log->logRichEdit()->customContextMenuRequested(QPoint(5, 5));
    ASSERT_TRUE(triggered);
    // The log was cleared above, so this line can only come from the menu's item and not from the
    // button's earlier list.
    ASSERT_TRUE(test::waitUntil([&] { return c.logged(QStringLiteral("   PAGE <text> - Pages the moderators.")); }));

    // The mouse form runs first: its line carries the blank after the tag, as the typed one does.
    c.client->parts().pointer.mouseX = c.client->users().myPosX + 30;
    // The mouse form sends the pointer's offset from my position: with the pointer 30 right and 10
    // down, "30,10". The typed command thus sends two lines, "30,10" and then "40,20", so once the
    // second has arrived the first can be counted without a wait.
    c.client->parts().pointer.mouseY = c.client->users().myPosY + 10;
    type(c, QStringLiteral("'SETTALKXY 40,20"));
    ASSERT_TRUE(sent(c.server, "[SET TALKXY] 40,20"));
    EXPECT_EQ(timesSent(c.server, "[SET TALKXY] 30,10"), 1);
    ASSERT_TRUE(test::waitUntil([&] { return c.client->users().lastUserIndex() == 0; }));
    type(c, QStringLiteral("'DEBUGU"));
    ASSERT_TRUE(sent(c.server, "[ROOMSPEACH];0=TESTER @ "));
    type(c, QStringLiteral("'DEBUG SERVER"));
    ASSERT_TRUE(sent(c.server, "[DEBUG     ]"));
}

// Follows one session through rising powers: refused as a plain user, signed on as staff through
// the dialog, signed on again by 'BADGE, and at last made administrator by the server, after which
// the refused 'SHUTDOWN goes out.
TEST(StaffCommandsEndToEnd, BadgeResignsOnWithTheNewBadgeAndAdminCommandsNeedTheIcon)
{
    RunningClient c;
    c.server.setStaff("boss", "pa,ss");
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(sent(c.server, "[ARRIVEROOM]0"));
    app::Client &client = *c.client;
    tools::ui::LogForm *logForm = client.logWindow();

    type(c, QStringLiteral("'SHUTDOWN"));
    ASSERT_TRUE(test::waitUntil([&] { return c.logged(QStringLiteral("You are not authorized to use that command.")); }));

    c.server.sendAuthChallenge("QWERTYUIOP");
    // The challenge must be in the session before the dialog's button is clicked, as the sign-on
    // answers it.
    ASSERT_TRUE(test::waitUntil([&] { return client.core().session().authChallenge == "QWERTYUIOP"; }));
    QWidget *dialog = c.windows->window("AUthenticateForm");
    ASSERT_NE(dialog, nullptr);
    logForm->staffAction(QStringLiteral("ToolBandCop"))->trigger();
    dialog->findChild<QLineEdit *>(QStringLiteral("AuthenticateName"))->setText(QStringLiteral("boss"));
    dialog->findChild<QLineEdit *>(QStringLiteral("AuthenticatePassword"))->setText(QStringLiteral("pa,ss"));
    dialog->findChild<QAbstractButton *>(QStringLiteral("AuthenticateSpeedButton"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return client.parts().staff.empowered; }));

    // Compared with the earlier count because an arrival while empowered re-sends the staff text
    // too. One more accepted text means the server agreed to the sign-on that carries the new
    // badge.
    const int before = c.server.goodRepowers();
    type(c, QStringLiteral("'BADGE 3"));
    ASSERT_TRUE(test::waitUntil([&] { return c.server.goodRepowers() == before + 1; }));
    EXPECT_EQ(client.parts().staff.myBadge, 3);
    // The staff text's parts are never shown.
    EXPECT_FALSE(c.logged(QStringLiteral("QWERTYUIOP")));
    EXPECT_FALSE(c.logged(QStringLiteral("pa,ss")));

    // My record carries the staff flag now: the index lists the staff topics.
    type(c, QStringLiteral("'HELP"));
    ASSERT_TRUE(test::waitUntil([&] { return c.logged(QStringLiteral("   HELP MODS - Lists MODERATION commands.")); }));

    c.server.inject(" ", "[ADMINISTER]", "");
    // The icon's appearance marks the moment the administrator's right has been handled; typing
    // 'SHUTDOWN earlier could still meet the refusal.
    ASSERT_TRUE(test::waitUntil([&] { return logForm->staffAction(QStringLiteral("AdminIcon"))->isVisible(); }));
    type(c, QStringLiteral("'SHUTDOWN"));
    ASSERT_TRUE(sent(c.server, "[SHUTITDOWN]"));
    EXPECT_TRUE(c.logged(QStringLiteral("Shutdown command sent")));
}
