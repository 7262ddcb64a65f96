// SPDX-License-Identifier: GPL-3.0-or-later
// Server lists end to end: the running client, built by the composition root, against the
// scripted server. The user, tour, sounds and staff lists fill their windows' grids; the controls
// and actions those windows do not have yet are each reported once by a debug line.
#include "running_client.h"

#include <QTableWidget>

#include <gtest/gtest.h>

using namespace qo;

namespace {

using test::gridColumn;

QTableWidget *grid(test::RunningClient &c, const char *window, const char *name)
{
    QWidget *w = c.windows->window(window);
    return w ? w->findChild<QTableWidget *>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

TEST(ListsEndToEnd, ListsFillTheirWindowsGrids)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    test::TestServer &server = c.server;
    c.client->settings().setChecked(Setting::RunInDebugMode, true);

    // The user list: row 0 is the caption row; the sender is the user.
    server.inject(" ", "[CLEARUSERS]", "");
    server.inject("Alice", "[ADD A USER]", "7,Lobby");
    server.inject("Bob", "[ADD A USER]", "9,Attic");
    server.inject(" ", "[END USERS ]", "");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    QTableWidget *users = grid(c, "UserListForm", "UserList");
    ASSERT_NE(users, nullptr);
    EXPECT_TRUE(c.windows->window("UserListForm")->isVisible());
    EXPECT_EQ(c.windows->window("UserListForm")->windowTitle(), QStringLiteral("Users List - 2"));
    EXPECT_EQ(gridColumn(users, 0).mid(1), (QStringList{"Alice", "Bob"}));
    EXPECT_EQ(gridColumn(users, 1).mid(1), (QStringList{"Lobby", "Attic"}));

    // Tours, sorted.
    server.inject(" ", "[BEG TOURS ]", "");
    server.inject(" ", "[ADD TOURS ]", "garden walk");
    server.inject(" ", "[ADD TOURS ]", "attic");
    server.inject(" ", "[END TOURS ]", "");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    QTableWidget *tours = grid(c, "ToursForm", "ToursListGrid");
    ASSERT_NE(tours, nullptr);
    EXPECT_EQ(gridColumn(tours, 0), (QStringList{"Attic", "Garden walk"}));

    // The staff list: the password column masked in the grid, the mask not as long as the password.
    const QByteArray staff = QByteArray("secret").leftJustified(16, ' ') + QByteArray("Grand Admin").leftJustified(36, ' ')
                             + "X" + QByteArray("10").leftJustified(5, ' ') + "Y" + "keeps the keys";
    server.inject(" ", "[BEGINSTAFF]", "");
    server.inject(" ", "[ADD STAFF ]", staff);
    server.inject(" ", "[END STAFF ]", "");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    QTableWidget *staffGrid = grid(c, "SystemAdminForm", "SUUsersEditGrid");
    ASSERT_NE(staffGrid, nullptr);
    ASSERT_EQ(staffGrid->rowCount(), 1);
    EXPECT_EQ(staffGrid->item(0, 0)->text(), QStringLiteral("Grand Admin"));
    EXPECT_EQ(staffGrid->item(0, 1)->text(), QStringLiteral("********"));
    EXPECT_FALSE(c.logged(QStringLiteral("secret")));

    // The sounds list, twice: each arrival runs the window's search over the whole list.
    for (int i = 0; i < 2; ++i) {
        server.inject(" ", "[BEG SOUNDS]", "");
        server.inject(" ", "[ADDA SOUND]", "zap.wav|zoo");
        server.inject(" ", "[ADDA SOUND]", "bell.wav|apple");
        server.inject(" ", "[END SOUNDS]", "");
    }
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    QTableWidget *sounds = grid(c, "SoundsForm", "SoundsList");
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(gridColumn(sounds, 0), (QStringList{"bell.wav", "zap.wav"}));
    EXPECT_EQ(gridColumn(grid(c, "SoundsForm", "SoundsSearchList"), 0), (QStringList{"bell.wav", "zap.wav"}));
    const QString log = c.log->toPlainText();
    for (const char *line : {"Not available yet: the control SoundsListFind",
                             "Not available yet: the sounds list's find box"})
        EXPECT_EQ(log.count(QString::fromLatin1(line)), 0) << line;
}
