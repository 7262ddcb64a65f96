// SPDX-License-Identifier: GPL-3.0-or-later
// Room and client scripts in the running client, end to end: the real windows and wiring signed
// on to the scripted server, the room script downloaded from the loopback media server on entry,
// compiled and run on its events (sign-on, room enter, spot click), LoggedOn.pas at sign-on, and
// the script room view behind the library's log, spot, link, pointer and key routines.
#include "http_media_server.h"
#include "room_script_server.h"
#include "running_client.h"

#include "connection/room_change.h"
#include "room/room_family.h"
#include "shell/chat_log_writer.h"
#include "support/fakes/recording_own_avatar.h"

#include "room/link_dispatcher.h"
#include "room/mouse_input.h"
#include "shell/favourites_file.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/main_window.h"
#include "support/fakes/recording_sender.h"
#include "support/temp_app_dir.h"
#include "support/wait_until.h"
#include "tools/ui/log_form.h"
#include "app/script_room_view.h"
#include "tools/ui/setup_form.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qo;

namespace {

// Sign-on, downloads, compiles and the 400 ms pauses of the start events fit well inside this.
constexpr int kWaitMs = 20000;

bool waitUntil(const std::function<bool()> &done, int timeoutMs = kWaitMs)
{
    return test::waitUntil(done, timeoutMs);
}

using test::countReceived;
using test::Head;
using test::receivedAt;
using test::RunningClient;
using test::sendRoom;
using test::sent;

// A move to `at` (the pointer that GetMouseX reads), then a left click there.
void click(QWidget *view, QPointF at)
{
    test::mouse(view, QEvent::MouseMove, at);
    test::mouse(view, QEvent::MouseButtonRelease, at);
}

constexpr char kHallScript[] = "begin\r\n"
                               "  if GetRoomEvent = RESignOn then SendData('signon ' + WhatTheySaid);\r\n"
                               "  if GetRoomEvent = RERoomEnter then SendData('hi');\r\n"
                               "  if GetRoomEvent = RESpotClick then begin\r\n"
                               "    SetSpotToStateLocally(1, 2);\r\n"
                               "    GotoURL('spot:1,5');\r\n"
                               "    SendData('state ' + IntToStr(SpotHasWhatState(1)));\r\n"
                               "    if EscapeWasPressed then SendData('escape');\r\n"
                               "    SendTextToLog('clicked spot ' + WhatTheySaid);\r\n"
                               "    SendData('spot ' + WhatTheySaid + ' ' + WhoSpoke + ' ' + IntToStr(GetMouseX));\r\n"
                               "  end;\r\n"
                               "end.\r\n";

} // namespace

// Signing on into a scripted room: LoggedOn.pas runs with the server name, the room's script is
// fetched from the media port, compiled, and fires RESignOn before RERoomEnter; a spot click then
// fires RESpotClick with the spot number.
TEST(RoomScriptE2e, SignOnIntoAScriptedRoomRunsItsEventsInOrder)
{
    test::HttpMediaServer media;
    ASSERT_TRUE(media.start());
    media.serve("/hallscript.pas", QByteArray(kHallScript));

    RunningClient c;
    c.dir.write("Scripts/LoggedOn.pas", "begin SetScale(42); SendTextToLog('logged on to ' + WhatTheySaid); end.");
    c.dir.write("Scripts/ArriveRoom.pas", "begin SetScale(7); SendTextToLog('arrived in ' + WhatTheySaid); end.");
    ASSERT_NO_FATAL_FAILURE(c.start(media.port()));
    test::TestServer &server = c.server;

    EXPECT_TRUE(sent(server, "[SCALE     ]42"));
    EXPECT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("logged on to Loopback Test Server")); }));

    ASSERT_TRUE(sendRoom(server, "hall1", "hallscript", "The Hall"));
    ASSERT_TRUE(sent(server, "[SEND DATA ]hi"));
    const int signOn = receivedAt(server, "[SEND DATA ]signon The Hall");
    EXPECT_GE(signOn, 0);
    EXPECT_LT(signOn, receivedAt(server, "[SEND DATA ]hi"));
    EXPECT_TRUE(media.requests.contains("/hallscript.pas"));
    // ArriveRoom.pas follows the start events.
    ASSERT_TRUE(sent(server, "[SCALE     ]7"));
    EXPECT_LT(receivedAt(server, "[SEND DATA ]hi"), receivedAt(server, "[SCALE     ]7"));
    EXPECT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("arrived in The Hall")); }));

    auto *view = c.windows->mainWindow()->findChild<QWidget *>(QStringLiteral("RoomView"));
    ASSERT_NE(view, nullptr);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(c.windows->mainWindow(), &escape);
    click(view, QPointF(200, 210));
    EXPECT_TRUE(sent(server, "[SEND DATA ]spot 1 Tester 200"));
    // The routines reach the room view: the spot states, the link dispatcher, the key state, the
    // plain line in the log.
    EXPECT_TRUE(sent(server, "[SEND DATA ]state 2"));
    EXPECT_TRUE(sent(server, "[SPOT STATE]1,5"));
    EXPECT_TRUE(sent(server, "[SEND DATA ]escape"));
    EXPECT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("clicked spot 1")); }));
}

// The room-entry paths besides the first: a "[ROOM-START]" definition, the same room again from
// the cache (its script fetched afresh and compiled anew, no second sign-on event), and a room
// without a script, where ArriveRoom.pas runs at once.
TEST(RoomScriptE2e, EachEntryFetchesTheScriptAfreshAndARoomWithoutOneRunsArriveRoom)
{
    test::HttpMediaServer media;
    ASSERT_TRUE(media.start());
    auto script = [](const QByteArray &version) {
        return "begin if GetRoomEvent = RESignOn then SendData('signon'); if GetRoomEvent = RERoomEnter then SendData('"
               + version + " ' + WhatTheySaid + ' ' + WhoSpoke); end.";
    };
    media.serve("/Tower.pas", script("v1"));

    RunningClient c;
    c.dir.write("Scripts/ArriveRoom.pas", "begin SendTextToLog('arrived in ' + WhatTheySaid); end.");
    ASSERT_NO_FATAL_FAILURE(c.start(media.port()));
    test::TestServer &server = c.server;

    ASSERT_TRUE(sendRoom(server, "tower1", "Tower", "The Tower", Head::RoomStart));
    ASSERT_TRUE(sent(server, "[SEND DATA ]v1 The Tower Tester"));
    EXPECT_EQ(countReceived(server, "[SEND DATA ]signon"), 1);
    EXPECT_TRUE(QFileInfo(c.dir.file("Cache/tower1.qor")).isFile());

    // Again, from the cache: the new copy of the script runs, and sign-on fired only once.
    media.serve("/Tower.pas", script("v2"));
    ASSERT_TRUE(sendRoom(server, "tower1", "Tower", "The Tower", Head::RmulStart, true));
    ASSERT_TRUE(sent(server, "[SEND DATA ]v2 The Tower Tester"));
    EXPECT_EQ(countReceived(server, "[SEND DATA ]signon"), 1);
    EXPECT_EQ(media.requests.count("/Tower.pas"), 2);

    ASSERT_TRUE(sendRoom(server, "plain1", "", "The Plain"));
    EXPECT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("arrived in The Plain")); }));
    EXPECT_EQ(media.requests.count("/Tower.pas"), 2);
}

// The script room view on its own, over the room family: GotoRoomNumber is the short room change
// (my AV kept, media off, out and into the room by number), the pointer and the escape key are
// read where the view keeps them, AV macros stay in 1..10, and the plain log line reaches the log.
TEST(ScriptRoomView, GotoRoomNumberIsTheShortRoomChangeAndReadsWhereTheStateIs)
{
    room::test::RoomFamily f;
    test::RecordingOwnAvatar own;
    struct Sink : shell::ChatLogSink, shell::ChatLogHost {
        void appendLogLine(const shell::LogLine &line) override { lines.append(line.spans.value(0).text); }
        void scrollLogToEnd() override { ++scrolls; }
        shell::ChatLogSink *logWindow() override { return this; }
        bool closing() const override { return false; }
        void debugCopy(const QByteArray &) override {}
        QList<shell::FriendColour> friendColours() override { return {}; }
        QStringList mp3Folders() override { return {}; }
        void playSong(const QString &) override {}
        bool sendRoomSpeech(const QByteArray &) override { return false; }
        void gameScored(qo::shell::QuizGame) override {}
        QByteArrayList lines;
        int scrolls = 0;
    } sink;
    SettingsStore settings;
    shell::ChatLogWriter chat(settings, sink);
    room::PointerState pointer;
    pointer.mouseX = 12;
    pointer.mouseY = 34;

    app::ScriptRoomView view(f.spots, f.links, f.output, f.webSpots, f.frame, pointer, own, f.local, chat);
    view.gotoRoomNumber(9);
    EXPECT_EQ(f.sender.taken(), (QByteArrayList{"[LEFT ROOM ]", "[ENTER ROOM]9"}));
    // Media stopped before the leave and again by the view's reset.
    EXPECT_EQ(f.media.calls, (QStringList{"stop room media", "stop room media"}));
    EXPECT_EQ(f.view.calls.count("clear view"), 1);
    EXPECT_EQ(view.mouseX(), 12);
    EXPECT_EQ(view.mouseY(), 34);
    EXPECT_FALSE(view.escapePressed());
    f.local.escapePressed = true;
    EXPECT_TRUE(view.escapePressed());
    view.wearAvMacroSlot(11);
    view.wearAvMacroSlot(3);
    view.sendAvChange();
    EXPECT_EQ(own.calls, (QByteArrayList{"wear 3", "announce"}));
    view.stopMidi();
    view.stopWav();
    EXPECT_EQ(f.output.played, (QStringList{"stop mid", "stop wav"}));
    view.setSpotState(2, 5, {});
    EXPECT_EQ(f.room.spotByte(2, connection::SpotByte::State), 5);
    view.stopVideo();
    EXPECT_EQ(f.tick.videoStopCountdown, 0);
    view.appendPlainLogLine("line");
    EXPECT_EQ(sink.lines, QByteArrayList{"line"});
    EXPECT_EQ(sink.scrolls, 1);
}
