// SPDX-License-Identifier: GPL-3.0-or-later
// Keys and clicks of the running client end to end: the real windows and wiring against the
// scripted server. Shift and an arrow walk my AV; a right click on another user opens the user
// menu on that user, and a moderation item sends its line; the blob button opens the quick blobs
// strip and a thumbnail puts the blob's name into the chat line.
#include "running_client.h"

#include "avatars/blob_record.h"
#include "avatars/record_file.h"
#include "room/keyboard_input.h"
#include "shell/favourites_file.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/form1.h"
#include "support/temp_app_dir.h"
#include "support/wait_until.h"
#include "tools/ui/log_form.h"
#include "tools/ui/setup_form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qo;
using qo::test::waitUntil;

namespace {

using test::menuAction;
using test::mouse;
using test::sent;

int sentCount(test::TestServer &server, const QByteArray &prefix)
{
    const auto all = server.received();
    return int(std::count_if(all.begin(), all.end(),
                             [&](const test::TestServer::Received &r) { return r.line.startsWith(prefix); }));
}

struct RunningClient : test::RunningClient {
    QWidget *view() const { return windows->form1()->findChild<QWidget *>(QStringLiteral("RoomView")); }
};

void key(QWidget *to, int key, Qt::KeyboardModifiers mods)
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QCoreApplication::sendEvent(to, &release);
}


} // namespace

TEST(InputEndToEnd, ShiftArrowWalksAndCtrlShortcutsStayOutOfTheChatLine)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    QLineEdit *edit = c.windows->form1()->edit1();
    edit->setFocus();
    key(edit, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_TRUE(sent(c.server, "[MOVE TO XY]"));

    // Ctrl+M asks for the MIDI list and never reaches the chat line as Enter or text.
    const int speechBefore = sentCount(c.server, "[ROOMSPEACH]");
    edit->setText(QString());
    key(edit, Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(sent(c.server, "[LIST MIDIS]"));
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(sentCount(c.server, "[ROOMSPEACH]"), speechBefore);

    // F3 wears AV macro 3, which announces my AV.
    ASSERT_TRUE(waitUntil([&] { return c.log->toPlainText().contains(QStringLiteral("Tester has just logged in")); }));
    ASSERT_TRUE(waitUntil([&] { return sentCount(c.server, "[MYAVFRAMES]") >= 1; }));
    c.roundTrip(); // the arrival's own announcements are in
    const int announced = sentCount(c.server, "[MYAVFRAMES]");
    key(edit, Qt::Key_F3, Qt::NoModifier);
    EXPECT_TRUE(waitUntil([&] { return sentCount(c.server, "[MYAVFRAMES]") > announced; }));

    // A pasted text of several lines becomes one line; the clipboard keeps what it held.
    QGuiApplication::clipboard()->setText(QStringLiteral("one\ntwo\n"));
    key(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("one two "));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("one\ntwo\n"));
    edit->clear();

    // Key capture (the JoystickGrid button) takes every key: Shift+Left no longer walks, until a
    // click into the chat line ends it.
    QWidget *grid = c.windows->form1()->findChild<QWidget *>(QStringLiteral("JoystickGrid"));
    ASSERT_NE(grid, nullptr);
    // Its picture follows capture: dark before, lit while capturing, dark again after.
    auto *gridLabel = qobject_cast<QLabel *>(grid);
    ASSERT_NE(gridLabel, nullptr);
    auto showsCapture = [gridLabel](bool on) {
        return gridLabel->pixmap().toImage().convertToFormat(QImage::Format_RGB32)
               == room::joystickPicture(on).convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_NE(room::joystickPicture(true), room::joystickPicture(false));
    EXPECT_TRUE(showsCapture(false));
    mouse(grid, QEvent::MouseButtonRelease, QPointF(2, 2), Qt::LeftButton);
    EXPECT_TRUE(showsCapture(true));
    const int moves = sentCount(c.server, "[MOVE TO XY]");
    key(edit, Qt::Key_Left, Qt::ShiftModifier);
    c.roundTrip();
    EXPECT_EQ(sentCount(c.server, "[MOVE TO XY]"), moves);
    mouse(edit, QEvent::MouseButtonRelease, QPointF(2, 2), Qt::LeftButton);
    EXPECT_TRUE(showsCapture(false));
    key(edit, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_TRUE(waitUntil([&] { return sentCount(c.server, "[MOVE TO XY]") > moves; }));
}

TEST(InputEndToEnd, RightClickOnAnotherUserOpensTheUserMenuAndModerationSends)
{
    RunningClient c;
    c.server.addScriptedUser("Bob", "bob1||bob2|||bob3");
    ASSERT_NO_FATAL_FAILURE(c.start());
    QWidget *view = c.view();
    ASSERT_NE(view, nullptr);
    c.server.inject(" ", "[MODERATOR ]", "");
    // After my arrival Bob stands at (300, 300); I walk away from him with a click far off.
    ASSERT_TRUE(sent(c.server, "[ARRIVEROOM]0"));
    ASSERT_TRUE(waitUntil([&] { return c.log->toPlainText().contains(QStringLiteral("Tester has just logged in")); }));
    c.server.inject("Bob", "[MOVE TO XY]", "300,300");
    mouse(view, QEvent::MouseMove, QPointF(950, 120), Qt::NoButton);
    mouse(view, QEvent::MouseButtonPress, QPointF(950, 120), Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, QPointF(950, 120), Qt::LeftButton);
    // The hand cursor tells that Bob is under the pointer.
    ASSERT_TRUE(waitUntil([&] {
        mouse(view, QEvent::MouseMove, QPointF(412, 412), Qt::NoButton);
        return view->cursor().shape() == Qt::PointingHandCursor;
    }));
    mouse(view, QEvent::MouseButtonPress, QPointF(412, 412), Qt::RightButton);
    mouse(view, QEvent::MouseButtonRelease, QPointF(412, 412), Qt::RightButton);
    QMenu *menu = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; }));
    QAction *kick = menuAction(menu, QStringLiteral("Kick (Disconnect)"));
    ASSERT_NE(kick, nullptr);
    QAction *moderation = menuAction(menu, QStringLiteral("Moderation"));
    ASSERT_NE(moderation, nullptr);
    EXPECT_TRUE(waitUntil([&] { return moderation->isEnabled(); }));
    menu->close();
    kick->trigger();
    EXPECT_TRUE(sent(c.server, "[KICK      ] Bob"));
    EXPECT_TRUE(waitUntil([&] { return c.log->toPlainText().contains(QStringLiteral("You have kicked Bob")); }));

    // A right click on my own AV (walked to 838, 8) opens my AV menu instead.
    ASSERT_TRUE(waitUntil([&] {
        mouse(view, QEvent::MouseMove, QPointF(950, 120), Qt::NoButton);
        return view->cursor().shape() == Qt::PointingHandCursor;
    }));
    mouse(view, QEvent::MouseButtonPress, QPointF(950, 120), Qt::RightButton);
    mouse(view, QEvent::MouseButtonRelease, QPointF(950, 120), Qt::RightButton);
    QMenu *mine = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (mine = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; }));
    EXPECT_EQ(menuAction(mine, QStringLiteral("Kick (Disconnect)")), nullptr);
    QAction *flip = menuAction(mine, QStringLiteral("Flip AV"));
    ASSERT_NE(flip, nullptr);
    mine->close();
    flip->trigger();
    EXPECT_TRUE(sent(c.server, "[FLIP ON   ]"));

    // A left click on Bob puts him on the whisper list instead of walking there.
    const int moves = sentCount(c.server, "[MOVE TO XY]");
    mouse(view, QEvent::MouseMove, QPointF(412, 412), Qt::NoButton);
    mouse(view, QEvent::MouseButtonPress, QPointF(412, 412), Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, QPointF(412, 412), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return c.log->toPlainText().contains(QStringLiteral("Bob Added to your whisper list.")); }));
    EXPECT_EQ(sentCount(c.server, "[MOVE TO XY]"), moves);
}

TEST(InputEndToEnd, BlobButtonOpensTheStripAndAThumbnailNamesTheBlob)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(QDir(c.dir.path()).mkpath(QStringLiteral("blobs")));
    QString error;
    ASSERT_TRUE(avatars::writeBlobFile(c.dir.file("blobs/Star.blb"), avatars::BlobRec(), &error));
    QWidget *button = c.windows->form1()->findChild<QWidget *>(QStringLiteral("MicroBlob"));
    ASSERT_NE(button, nullptr);
    mouse(button, QEvent::MouseButtonRelease, QPointF(2, 2), Qt::LeftButton);
    QWidget *panel = c.windows->form1()->findChild<QWidget *>(QStringLiteral("QuickBlobsPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    auto thumbs = panel->findChildren<QLabel *>();
    ASSERT_FALSE(thumbs.isEmpty());
    QLineEdit *edit = c.windows->form1()->edit1();
    edit->setText(QStringLiteral("wear"));
    mouse(thumbs.first(), QEvent::MouseButtonRelease, QPointF(2, 2), Qt::LeftButton);
    EXPECT_EQ(edit->text(), QStringLiteral("wear Star"));
    EXPECT_FALSE(panel->isVisible());
}
