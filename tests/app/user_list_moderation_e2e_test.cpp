// SPDX-License-Identifier: GPL-3.0-or-later
// The user list window's moderation menu end to end: off until the powers answer, then a right
// click on a row selects that user and an item sends its line about them.
#include "running_client.h"

#include "shell/ui/tool_form_shells.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTableWidget>
#include <algorithm>
#include <gtest/gtest.h>

using namespace qo;

using qo::test::menuAction;

TEST(UserListModerationEndToEnd, PowersAnswerEnablesItAndAnItemActsOnTheRightClickedRow)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    test::TestServer &server = c.server;
    auto *form = qobject_cast<shell::ui::UserListForm *>(c.windows->window("UserListForm"));
    ASSERT_NE(form, nullptr);
    auto *grid = form->findChild<QTableWidget *>(QStringLiteral("UserList"));
    auto *moderation = form->findChild<QMenu *>(QStringLiteral("Moderation1"));
    ASSERT_TRUE(grid && moderation);
    EXPECT_FALSE(moderation->isEnabled());

    // The server's user list: two users in other rooms.
    server.inject(" ", "[CLEARUSERS]", "");
    server.inject("Zed", "[ADD A USER]", "3,Garden");
    server.inject("Amy", "[ADD A USER]", "4,Lobby");
    server.inject(" ", "[END USERS ]", "");
    ASSERT_TRUE(test::waitUntil([&] { return grid->rowCount() == 3 && grid->item(2, 0); }, 20000));

    // While off, an item does nothing even when triggered directly.
    grid->selectRow(1);
    QAction *pin = menuAction(moderation, QStringLiteral("Pin"));
    QAction *jail = menuAction(moderation, QStringLiteral("Jail"));
    QAction *sprites = menuAction(moderation, QStringLiteral("Remove Sprites"));
    ASSERT_TRUE(pin && jail && sprites);
    pin->trigger();

    server.inject(" ", "[MODERATOR ]", "");
    ASSERT_TRUE(test::waitUntil([&] { return moderation->isEnabled(); }, 20000));

    // A right click on Amy's row selects her and opens the menu there.
    const QPoint at = grid->visualRect(grid->model()->index(2, 1)).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(grid->viewport(), &menuEvent);
    EXPECT_EQ(form->selectedUser(), "Amy");
    QMenu *popup = nullptr;
    ASSERT_TRUE(
        test::waitUntil([&] { return (popup = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }, 5000));
    EXPECT_EQ(popup, form->userMenu());
    popup->close();

    jail->trigger();
    sprites->trigger();
    EXPECT_TRUE(test::sent(server, "[TIME OUT  ] Amy"));
    EXPECT_TRUE(test::sent(server, "[BLOBS OFF ] Amy"));
    EXPECT_TRUE(test::waitUntil([&] { return c.logged(QStringLiteral("You have removed Amy's sprites.")); }, 5000));
    EXPECT_TRUE(c.logged(QStringLiteral("You have jailed Amy")));
    // The line of the item triggered while off never went out (lines arrive in order).
    const auto all = server.received();
    EXPECT_TRUE(std::none_of(all.begin(), all.end(),
                             [](const test::TestServer::Received &r) { return r.line.startsWith("[PIN       ]"); }));
    EXPECT_FALSE(c.logged(QStringLiteral("You have pinned")));

    // A right click on the caption row selects nobody and opens nothing.
    grid->clearSelection();
    const QPoint caption = grid->visualRect(grid->model()->index(0, 0)).center();
    QContextMenuEvent onCaption(QContextMenuEvent::Mouse, caption, grid->viewport()->mapToGlobal(caption));
    QCoreApplication::sendEvent(grid->viewport(), &onCaption);
    EXPECT_EQ(form->selectedUser(), QByteArray());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}
