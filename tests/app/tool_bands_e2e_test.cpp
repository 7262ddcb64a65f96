// SPDX-License-Identifier: GPL-3.0-or-later
// The log window's staff strip and Actions panel in the running client: after the staff sign-on
// the badge changer's "[REPOWERUP ]" passes the server's check, and Z+ asks for my next Z level.
#include "running_client.h"

#include "app/client_parts.h"
#include "connection/room_users.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/main_window.h"
#include "tools/ui/log_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qo;

namespace {

using test::RunningClient;
using test::sent;

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    return test::waitUntil(done, timeoutMs);
}

} // namespace

TEST(ToolBandsE2e, BadgeAfterStaffSignOnPassesTheServersCheck)
{
    RunningClient c;
    c.server.setStaff("boss", "pa,ss");
    ASSERT_NO_FATAL_FAILURE(c.start());
    tools::ui::LogForm *log = c.client->logWindow();
    QAction *badge = log->staffAction(QStringLiteral("ToolBandB"));
    ASSERT_NE(badge, nullptr);
    badge->trigger(); // not empowered: nothing
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_EQ(c.client->parts().staff.myBadge, 0);

    c.server.sendAuthChallenge("QWERTYUIOP");
    ASSERT_TRUE(waitUntil([&] { return c.client->core().session().authChallenge == "QWERTYUIOP"; }));
    QWidget *dialog = c.windows->window("AUthenticateForm");
    log->staffAction(QStringLiteral("ToolBandCop"))->trigger();
    dialog->findChild<QLineEdit *>(QStringLiteral("AuthenticateName"))->setText(QStringLiteral("boss"));
    dialog->findChild<QLineEdit *>(QStringLiteral("AuthenticatePassword"))->setText(QStringLiteral("pa,ss"));
    dialog->findChild<QAbstractButton *>(QStringLiteral("AuthenticateSpeedButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return c.client->parts().staff.empowered; }));
    c.server.inject(" ", "[MODERATOR ]", "");
    ASSERT_TRUE(waitUntil([&] { return badge->isVisible(); }));

    const int before = c.server.goodRepowers();
    const int from = c.client->parts().staff.myBadge;
    badge->trigger();
    EXPECT_EQ(c.client->parts().staff.myBadge, (from + 1) % 10);
    ASSERT_TRUE(waitUntil([&] { return c.server.goodRepowers() == before + 1; }));
    for (const test::TestServer::Received &r : c.server.received())
        EXPECT_FALSE(r.line.contains("pa,ss"));
}

TEST(ToolBandsE2e, ZPlusAsksForTheNextZLevel)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    connection::RoomUsers &users = c.client->users();
    ASSERT_TRUE(waitUntil([&] { return users.myUserIndex() >= 0 && users.myUserIndex() <= users.lastUserIndex(); }));
    const int z = users[users.myUserIndex()].z;
    c.client->logWindow()->button(QStringLiteral("ZPlusSpeedButton"))->click();
    ASSERT_TRUE(sent(c.server, "[SET MY Z  ]" + QByteArray::number(std::min(255, z + 1))));
    EXPECT_EQ(users[users.myUserIndex()].z, z); // the server's answer changes it
}

// A skin file (found without regard to case) re-skins the tool band and the strip's icons when the
// log window first shows; a short file keeps what it holds and says where it ended.
TEST(ToolBandsE2e, SkinFileReskinsTheToolsAtTheLogWindowsFirstShow)
{
    RunningClient c;
    QByteArray skin;
    for (int n = 1; n <= 12; ++n) {
        QByteArray record(1024, '\0');
        for (int i = 0; i < 256; ++i) {
            record[i * 4] = char(n * 10);
            record[i * 4 + 1] = char(i % 16); // row y of the column
            record[i * 4 + 2] = 7;
            record[i * 4 + 3] = char(255);
        }
        skin += record;
    }
    c.dir.write(QStringLiteral("QODEFAULT.SKN"), skin);
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(waitUntil([&] { return c.client->logWindow()->isVisible(); }));
    const QImage band = c.windows->mainWindow()->toolBandPicture();
    EXPECT_EQ(band.pixel(0, 3), qRgba(10, 3, 7, 255));
    EXPECT_EQ(band.pixel(80 + 15, 15), qRgba(60, 15, 7, 255));
    const QImage admin = c.client->logWindow()->staffAction(QStringLiteral("AdminIcon"))->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(admin.convertToFormat(QImage::Format_ARGB32).pixel(2, 5), qRgba(120, 5, 7, 255));
    EXPECT_TRUE(c.logged(QStringLiteral("The skin file ends before icon 13 of 17.")));
}

// The carpenter's room move band: a press at X 20 asks to move the room and, on Yes, moves it up.
TEST(ToolBandsE2e, RoomMoveBandMovesTheRoomAfterTheQuestion)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    tools::ui::LogForm *log = c.client->logWindow();
    c.server.inject(" ", "[CARPENTER ]", "");
    ASSERT_TRUE(waitUntil([&] { return log->staffAction(QStringLiteral("RoomMoveToolBand"))->isVisible(); }));
    auto *band = log->findChild<QToolButton *>(QStringLiteral("RoomMoveToolBand"));
    ASSERT_NE(band, nullptr);
    ASSERT_TRUE(waitUntil([&] { return band->isVisible(); }));
    c.prompts.yesNo.push_back(true);
    test::mouse(band, QEvent::MouseButtonPress, QPointF(20, 5));
    ASSERT_TRUE(sent(c.server, "[MOVEROOMUP]1"));
    EXPECT_TRUE(c.prompts.asked.contains(QStringLiteral("Are you sure you want to move the room?")));
}

// "Save AV Macro" on the strip's third cell keeps my worn AV as macro 3.
TEST(ToolBandsE2e, AvMacroStripSavesMyAvIntoTheCellUnderThePointer)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    connection::RoomUsers &users = c.client->users();
    ASSERT_TRUE(waitUntil([&] { return users.at(users.myUserIndex()) != nullptr; }));
    auto *strip = c.client->logWindow()->findChild<QWidget *>(QStringLiteral("AVMacrosImage"));
    ASSERT_NE(strip, nullptr);
    auto *menu = strip->findChild<QMenu *>(QStringLiteral("AVPopupMenu"));
    ASSERT_NE(menu, nullptr);
    test::mouse(strip, QEvent::MouseButtonRelease, QPointF(35, 5), Qt::RightButton);
    menu->hide();
    menu->actions().first()->trigger();
    const connection::RoomUserRec *me = users.at(users.myUserIndex());
    EXPECT_EQ(c.client->parts().shell.avMacros[2].propCount(), me->av.frameCount);
    EXPECT_EQ(c.client->parts().shell.avMacros[2].propId(1), me->av.props[0].id());
}
