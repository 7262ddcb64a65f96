// SPDX-License-Identifier: GPL-3.0-or-later
// Staff powers end to end: the real windows and wiring against the scripted server. The server's
// challenge, the staff dialog's sign-on (the server deciphers and checks the text), the powers
// answers that switch the moderation menu and the staff strip on, the re-sign-on at an arrival,
// moderation of a second user from the user menu, and a kick that disconnects for good.
#include "running_client.h"

#include "app/link_router.h"

#include "tools/ui/system_admin_form.h"
#include "shell/ui/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qo;

namespace {

using test::RunningClient;
using test::menuAction;
using test::sent;

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    return test::waitUntil(done, timeoutMs);
}

QMenu *subMenu(QMenu *menu, const QString &title)
{
    for (QMenu *m : menu->findChildren<QMenu *>()) {
        if (m->title() == title)
            return m;
    }
    return nullptr;
}

} // namespace

TEST(StaffEndToEnd, SignOnPowersModerationAndKick)
{
    RunningClient c;
    c.server.setStaff("boss", "pa,ss");
    c.server.addScriptedUser("Bob", "IDBob||ab|||cd");
    ASSERT_NO_FATAL_FAILURE(c.start());
    test::TestServer &server = c.server;
    app::Client &client = *c.client;
    connection::RoomUsers &users = client.users();
    auto *logForm = qobject_cast<tools::ui::LogForm *>(c.windows->logForm());
    ASSERT_NE(logForm, nullptr);
    ASSERT_TRUE(waitUntil([&] { return users.lastUserIndex() == 1 && users.myUserIndex() == 1; }));
    const int bob = users.findExact("Bob");
    ASSERT_EQ(bob, 0);

    // Before any power: the strip shows only the sign-on icon, the moderation menu is off.
    for (const char *name : {"ToolBandB", "AdminIcon", "AuthorIcon", "RoomMoveToolBand"})
        EXPECT_FALSE(logForm->staffAction(QString::fromLatin1(name))->isVisible()) << name;
    ASSERT_TRUE(logForm->staffAction(QStringLiteral("ToolBandCop"))->isVisible());

    // 1. The challenge; never shown in the log.
    server.sendAuthChallenge("QWERTYUIOP");
    ASSERT_TRUE(waitUntil([&] { return client.core().session().authChallenge == "QWERTYUIOP"; }));

    // 2. The staff dialog, opened from the log window's sign-on icon.
    QWidget *dialog = c.windows->window("AUthenticateForm");
    ASSERT_NE(dialog, nullptr);
    logForm->staffAction(QStringLiteral("ToolBandCop"))->trigger();
    EXPECT_TRUE(dialog->isVisible());
    dialog->findChild<QLineEdit *>(QStringLiteral("AuthenticateName"))->setText(QStringLiteral("boss"));
    dialog->findChild<QLineEdit *>(QStringLiteral("AuthenticatePassword"))->setText(QStringLiteral("pa,ss"));
    dialog->findChild<QAbstractButton *>(QStringLiteral("AuthenticateSpeedButton"))->click();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(sent(server, "[EMPOWERUP ]"));
    ASSERT_TRUE(waitUntil([&] { return client.parts().staff.empowered; }));
    EXPECT_EQ(server.lastEmpowerResult(), "[EMPOWERED ]");
    EXPECT_EQ(users[users.myUserIndex()].staff, 1);

    // While empowered, an arrival re-sends the staff text, which the server accepts.
    server.inject("Cat", "[ENTERED RM]", "0,IDCat");
    EXPECT_TRUE(waitUntil([&] { return server.goodRepowers() == 1; }));

    // 3. The powers answers switch the moderation menu and the staff strip on.
    server.inject(" ", "[MODERATOR ]", "");
    server.inject(" ", "[ADMINISTER]", "");
    ASSERT_TRUE(waitUntil([&] { return logForm->staffAction(QStringLiteral("AdminIcon"))->isVisible(); }));
    QAction *badge = logForm->staffAction(QStringLiteral("ToolBandB"));
    EXPECT_TRUE(badge->isVisible() && badge->isEnabled());
    EXPECT_FALSE(logForm->staffAction(QStringLiteral("AuthorIcon"))->isVisible());

    // The administration icon opens the administration window; its REFRESH asks the server.
    logForm->staffAction(QStringLiteral("AdminIcon"))->trigger();
    QWidget *admin = c.windows->window("SystemAdminForm");
    ASSERT_NE(qobject_cast<tools::ui::SystemAdminForm *>(admin), nullptr);
    EXPECT_TRUE(admin->isVisible());
    auto *refresh = admin->findChild<QAbstractButton *>(QStringLiteral("SettingsRefresh"));
    ASSERT_NE(refresh, nullptr);
    refresh->click();
    EXPECT_TRUE(sent(server, "[LIST SETUP]"));
    server.inject(" ", "[SET ADMIN ]", "[50]keeper");
    auto *handle = admin->findChild<QLineEdit *>(QStringLiteral("SRAdministratorHandle"));
    EXPECT_TRUE(waitUntil([&] { return handle->text() == QStringLiteral("keeper"); }));

    // 4. The user menu on Bob: a right click on his AV; Kick, then Move To with the chat line's text.
    auto *view = c.windows->mainWindow()->findChild<QWidget *>(QStringLiteral("RoomView"));
    ASSERT_NE(view, nullptr);
    // Apart, so that the click finds Bob and not my own AV.
    users[bob].x = users[bob].y = 20;
    users[users.myUserIndex()].x = 600;
    users[users.myUserIndex()].y = 400;
    // Cat arrived at the empty room's landing point, 0,0, over Bob.
    users[users.findExact("Cat")].x = 600;
    users[users.findExact("Cat")].y = 400;
    const QPointF at(users[bob].x + 112, users[bob].y + 112);
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    QMouseEvent right(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(view, &right);
    QMenu *userMenu = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (userMenu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }));
    QMenu *moderation = subMenu(userMenu, QStringLiteral("Moderation"));
    ASSERT_NE(moderation, nullptr);
    EXPECT_TRUE(moderation->isEnabled());
    QAction *kick = menuAction(userMenu, QStringLiteral("Kick (Disconnect)"));
    QAction *moveTo = menuAction(userMenu, QStringLiteral("Move To"));
    ASSERT_TRUE(kick && moveTo);
    userMenu->close();
    kick->trigger();
    EXPECT_TRUE(sent(server, "[KICK      ] Bob"));
    EXPECT_TRUE(c.logged(QStringLiteral("You have kicked Bob")));
    c.windows->mainWindow()->chatLine()->setText(QStringLiteral("300,200"));
    moveTo->trigger();
    EXPECT_TRUE(sent(server, "Bob[MOVESELFTO]300,200"));

    // 5. A kick of my own: the text, then a disconnect with no reconnect.
    server.inject(" ", "[KICKED YOU]", "");
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("You have been kicked.")); }));
    ASSERT_TRUE(waitUntil([&] { return !client.core().session().connected.load(); }));
    EXPECT_EQ(client.core().session().reconnectAttempts, 0);
    EXPECT_LT(client.core().session().reconnectCountdown, 0);
    QElapsedTimer quiet;
    quiet.start();
    waitUntil([&] { return quiet.elapsed() > 1500; });
    EXPECT_EQ(server.signOns(), 1);
    EXPECT_LT(client.core().session().reconnectCountdown, 0);
    // Nothing but a new connection takes the powers' controls away.
    EXPECT_TRUE(badge->isVisible());

    // Neither the challenge nor the staff text nor the password reached the log.
    const QString all = c.log->toPlainText();
    EXPECT_FALSE(all.contains(QStringLiteral("QWERTYUIOP")));
    EXPECT_FALSE(all.contains(QStringLiteral("pa,ss")));

    // A new connection: the strip, the menu, my powers and the dialog's fields start empty.
    client.parts().links->dispatchUrl(c.link.toLatin1());
    ASSERT_TRUE(waitUntil([&] { return server.signOns() == 2; }));
    EXPECT_FALSE(badge->isVisible());
    EXPECT_FALSE(logForm->staffAction(QStringLiteral("AdminIcon"))->isVisible());
    EXPECT_FALSE(moderation->isEnabled());
    EXPECT_FALSE(client.parts().staff.empowered);
    EXPECT_TRUE(dialog->findChild<QLineEdit *>(QStringLiteral("AuthenticatePassword"))->text().isEmpty());
}
