// SPDX-License-Identifier: GPL-3.0-or-later
// Keys and clicks of the running client end to end: the real windows and wiring against the
// scripted server. Shift and an arrow walk my AV; F3 wears a macro once; a captured key reaches
// JoyStick.pas and the room script's key getters; a right click on another user opens the user
// menu on that user, and a moderation item sends its line; the blob button opens the quick blobs
// strip and a thumbnail puts the blob's name into the chat line.
#include "http_media_server.h"
#include "running_client.h"

#include "app/client.h"
#include "avatars/blob_record.h"
#include "connection/room_record.h"
#include "avatars/record_file.h"
#include "room/keyboard_input.h"
#include "shell/favourites_file.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/main_window.h"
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

using test::timesSentStartingWith;

using test::menuAction;
using test::mouse;
using test::sent;

struct RunningClient : test::RunningClient {
    QWidget *view() const { return windows->mainWindow()->findChild<QWidget *>(QStringLiteral("RoomView")); }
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
    QLineEdit *edit = c.windows->mainWindow()->chatLine();
    edit->setFocus();
    key(edit, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_TRUE(sent(c.server, "[MOVE TO XY]"));

    // Ctrl+M asks for the MIDI list and never reaches the chat line as Enter or text.
    const int speechBefore = timesSentStartingWith(c.server, "[ROOMSPEACH]");
    edit->setText(QString());
    key(edit, Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(sent(c.server, "[LIST MIDIS]"));
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(timesSentStartingWith(c.server, "[ROOMSPEACH]"), speechBefore);

    // F3 wears AV macro 3, which announces my AV.
    ASSERT_TRUE(waitUntil([&] { return c.log->toPlainText().contains(QStringLiteral("Tester has just logged in")); }));
    ASSERT_TRUE(waitUntil([&] { return timesSentStartingWith(c.server, "[MYAVFRAMES]") >= 1; }));
    c.roundTrip(); // the arrival's own announcements are in
    const int announced = timesSentStartingWith(c.server, "[MYAVFRAMES]");
    key(edit, Qt::Key_F3, Qt::NoModifier);
    EXPECT_TRUE(waitUntil([&] { return timesSentStartingWith(c.server, "[MYAVFRAMES]") > announced; }));
    // Once: the chat line ignores F3 and Qt hands it to every parent, but the key acts once.
    c.roundTrip();
    EXPECT_EQ(timesSentStartingWith(c.server, "[MYAVFRAMES]"), announced + 1);

    // A pasted text of several lines becomes one line; the clipboard keeps what it held.
    QGuiApplication::clipboard()->setText(QStringLiteral("one\ntwo\n"));
    key(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("one two "));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("one\ntwo\n"));
    edit->clear();

    // Key capture (the JoystickGrid button) takes every key: Shift+Left no longer walks, until a
    // click into the chat line ends it.
    QWidget *grid = c.windows->mainWindow()->findChild<QWidget *>(QStringLiteral("JoystickGrid"));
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
    const int moves = timesSentStartingWith(c.server, "[MOVE TO XY]");
    key(edit, Qt::Key_Left, Qt::ShiftModifier);
    c.roundTrip();
    EXPECT_EQ(timesSentStartingWith(c.server, "[MOVE TO XY]"), moves);
    mouse(edit, QEvent::MouseButtonRelease, QPointF(2, 2), Qt::LeftButton);
    EXPECT_TRUE(showsCapture(false));
    key(edit, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_TRUE(waitUntil([&] { return timesSentStartingWith(c.server, "[MOVE TO XY]") > moves; }));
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
    const int moves = timesSentStartingWith(c.server, "[MOVE TO XY]");
    mouse(view, QEvent::MouseMove, QPointF(412, 412), Qt::NoButton);
    mouse(view, QEvent::MouseButtonPress, QPointF(412, 412), Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, QPointF(412, 412), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return c.log->toPlainText().contains(QStringLiteral("Bob Added to your whisper list.")); }));
    EXPECT_EQ(timesSentStartingWith(c.server, "[MOVE TO XY]"), moves);
}

TEST(InputEndToEnd, BlobButtonOpensTheStripAndAThumbnailNamesTheBlob)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(QDir(c.dir.path()).mkpath(QStringLiteral("blobs")));
    QString error;
    ASSERT_TRUE(avatars::writeBlobFile(c.dir.file("blobs/Star.blb"), avatars::BlobRec(), &error));
    QWidget *button = c.windows->mainWindow()->findChild<QWidget *>(QStringLiteral("MicroBlob"));
    ASSERT_NE(button, nullptr);
    mouse(button, QEvent::MouseButtonRelease, QPointF(2, 2), Qt::LeftButton);
    QWidget *panel = c.windows->mainWindow()->findChild<QWidget *>(QStringLiteral("QuickBlobsPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    auto thumbs = panel->findChildren<QLabel *>();
    ASSERT_FALSE(thumbs.isEmpty());
    QLineEdit *edit = c.windows->mainWindow()->chatLine();
    edit->setText(QStringLiteral("wear"));
    mouse(thumbs.first(), QEvent::MouseButtonRelease, QPointF(2, 2), Qt::LeftButton);
    EXPECT_EQ(edit->text(), QStringLiteral("wear Star"));
    EXPECT_FALSE(panel->isVisible());
}

// Key capture (the JoystickGrid button): without a room script a key runs JoyStick.pas with the
// modifiers and the code; in a room whose script is ready it fires the script's key event, and
// the script's key getters read the captured key and its modifiers.
TEST(InputEndToEnd, ACapturedKeyReachesJoyStickPasAndTheRoomScriptsKeyGetters)
{
    test::HttpMediaServer media;
    ASSERT_TRUE(media.start());
    media.serve("/keys.pas", "begin\r\n"
                             "  if GetRoomEvent = REJoyStick then begin\r\n"
                             "    PauseFor(600);\r\n"
                             "    if JoyStickKeyPressed then SendData('pressed');\r\n"
                             "    if JoyStickShift then SendData('shift');\r\n"
                             "    SendData('key ' + IntToStr(GetJoyStickKey) + ' after ' + WhatTheySaid);\r\n"
                             "    if JoyStickKeyPressed then SendData('still pressed');\r\n"
                             "  end;\r\n"
                             "end.\r\n");
    RunningClient c;
    c.dir.write("Scripts/JoyStick.pas", "begin SendTextToLog('joy ' + WhatTheySaid); end.");
    ASSERT_NO_FATAL_FAILURE(c.start(media.port()));
    QLineEdit *edit = c.windows->mainWindow()->chatLine();
    QWidget *grid = c.windows->mainWindow()->findChild<QWidget *>(QStringLiteral("JoystickGrid"));
    ASSERT_NE(grid, nullptr);
    mouse(grid, QEvent::MouseButtonRelease, QPointF(2, 2), Qt::LeftButton);
    key(edit, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("joy S  Key=38")); }, 20000));

    // A room with the script: "[RMUL START]" head, one spot, the script fetched from the media port.
    QByteArray head = "keys1||7||0|0|300|300|0|0|24|";
    for (int w = 1; w <= 4; ++w)
        head += "|0|0|0|0|";
    head += "NNNNNNNNNNNNkeys|Owner|opw|upw||The Keys";
    c.server.inject(" ", "[RMUL START]", head);
    ASSERT_TRUE(sent(c.server, "[REQUESTRMD]keys1"));
    c.server.inject(" ", "[RMULBIT011]", "keys1|N|100|100|200|200|0|0|0|0|0|0|0|0|0|0|");
    c.server.inject(" ", "[RMULBITEND]", "keys1");
    ASSERT_TRUE(waitUntil([&] { return c.session().roomScriptReady; }, 20000));
    key(edit, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_TRUE(sent(c.server, "[SEND DATA ]key 38 after 38"));
    EXPECT_TRUE(sent(c.server, "[SEND DATA ]pressed"));
    EXPECT_TRUE(sent(c.server, "[SEND DATA ]shift"));
    c.roundTrip();
    // GetJoyStickKey took the key: it is no longer pressed.
    EXPECT_EQ(timesSentStartingWith(c.server, "[SEND DATA ]still pressed"), 0);
    // Captured keys never walk.
    EXPECT_EQ(timesSentStartingWith(c.server, "[MOVE TO XY]"), 0);
}

// The room's talk monitors hear what I type: a kind 31 spot sets its state for the whole room, a
// kind 32 spot here only, when its label matches the line (or is "*").
TEST(InputEndToEnd, TypedLinesReachTheRoomsTalkMonitors)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    QByteArray head = "talk1||7||0|0|300|300|0|0|24|";
    for (int w = 1; w <= 4; ++w)
        head += "|0|0|0|0|";
    head += "NNNNNNNNNNNN|Owner|opw|upw||The Echo";
    c.server.inject(" ", "[RMUL START]", head);
    ASSERT_TRUE(sent(c.server, "[REQUESTRMD]talk1"));
    // Spot 1: kind 32 on label 1, to state 4; spot 2: kind 31 on label 2, to state 6.
    c.server.inject(" ", "[RMULBIT011]", "talk1|N|10|10|20|20|0|0|1|32|0|0|4|0|0|0|");
    c.server.inject(" ", "[RMULBIT012]", "talk1|N|40|10|20|20|0|0|2|31|0|0|6|0|0|0|");
    c.server.inject(" ", "[RMULBITEND]", "talk1");
    c.server.inject(" ", "[LABELTEXT=]", "1|*");
    c.server.inject(" ", "[LABELTEXT=]", "2|Open Sesame");
    c.roundTrip();
    ASSERT_EQ(c.client->room().labelText(2), "Open Sesame");
    test::typeLine(c.windows->mainWindow()->chatLine(), QStringLiteral("open sesame"));
    EXPECT_TRUE(sent(c.server, "[SPOT STATE]2,6"));
    EXPECT_TRUE(sent(c.server, "[ROOMSPEACH]open sesame"));
    EXPECT_EQ(c.client->room().spotByte(1, connection::SpotByte::State), 4);
    EXPECT_EQ(c.client->room().spotByte(2, connection::SpotByte::State), 0); // the server's echo sets it
}

// The Ctrl shortcuts that open windows: the connect window, the sounds window with its MP3 panel
// in view, and the importer through the AV editor's import.
TEST(InputEndToEnd, CtrlShortcutsOpenTheirWindows)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    QLineEdit *edit = c.windows->mainWindow()->chatLine();
    key(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(c.windows->window("ConnectForm")->isVisible());
    key(edit, Qt::Key_3, Qt::ControlModifier);
    QWidget *sounds = c.windows->window("SoundsForm");
    ASSERT_NE(sounds, nullptr);
    EXPECT_TRUE(sounds->isVisible());
    EXPECT_EQ(sounds->findChild<QWidget *>(QStringLiteral("Mp3sPanel"))->x(), 0);
    EXPECT_EQ(sounds->findChild<QWidget *>(QStringLiteral("MidisPanel"))->x(), -1800);
    EXPECT_EQ(sounds->findChild<QWidget *>(QStringLiteral("WavsPanel"))->x(), -1800);
    key(edit, Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(c.windows->window("AVImporterForm")->isVisible());
    EXPECT_TRUE(edit->text().isEmpty());
}
