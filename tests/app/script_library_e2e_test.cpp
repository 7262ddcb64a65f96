// SPDX-License-Identifier: GPL-3.0-or-later
// The script library in the running client, end to end: a room script served by the loopback
// media server sends its lines on entry, reads back what the server relays, answers script data,
// has its links gated by the event that fired it, and dims the room; every routine of the table
// is bound in a room script and every list-1 routine in Scripts/LoggedOn.pas.
#include "http_media_server.h"
#include "room_script_server.h"
#include "running_client.h"
#include "url_recorder.h"

#include "connection/room_reset.h"
#include "scripting/routine_table.h"
#include "shell/default_av.h"
#include "shell/ui/main_window.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

using namespace qo;

namespace {

using test::receivedAt;
using test::sendRoom;
using test::sent;

using test::UrlRecorder;

constexpr char kLibraryScript[] =
    "begin\r\n"
    "  if GetRoomEvent = RERoomEnter then begin\r\n"
    "    Talk('hi'); SetSpotToState(3, 1); SetLabelText(2, 'hello'); SetSpots('4,2|'); RequestHighScores('g');\r\n"
    "  end;\r\n"
    "  if GetRoomEvent = REScriptData then begin\r\n"
    "    SendData(IntToStr(SpotHasWhatState(3)) + '|' + GetHighScoresName + '|' + GetLabelText(2));\r\n"
    "    GotoURL('http://example.org/');\r\n"
    "    RoomBrightness(0);\r\n"
    "  end;\r\n"
    "  if GetRoomEvent = RESpotClick then begin\r\n"
    "    GotoURL('http://example.org/click'); GotoURL('http://example.org/again'); SendData('clicked');\r\n"
    "  end;\r\n"
    "end.\r\n";

// A call of every routine of `list` (list 2 takes list 1 too) in code that never runs: the load
// binds each one, so a routine missing from the host fails it.
QByteArray everyRoutine(bool roomScript)
{
    QByteArray calls;
    for (const scripting::RoutineRow &row : scripting::routineTable()) {
        if (!roomScript && row.list != scripting::Library::List1)
            continue;
        const auto d = scripting::parseDeclaration(row.declaration);
        // A Var Byte parameter takes a Byte variable; the table keeps only "Integer" for both.
        const bool varBytes = QByteArrayView(row.declaration).contains(": Byte)");
        QByteArrayList args;
        for (const scripting::ParamSpec &p : d->params) {
            using K = scripting::ValueKind;
            switch (p.kind) {
            case K::Integer: args.append(p.byRef ? (varBytes ? "VY" : "VI") : "0"); break;
            case K::Boolean: args.append(p.byRef ? "VB" : "False"); break;
            case K::Real: args.append(p.byRef ? "VR" : "0.0"); break;
            case K::Char: args.append(p.byRef ? "VC" : "'a'"); break;
            default: args.append(p.byRef ? "VS" : "''"); break;
            }
        }
        const QByteArray call = QByteArray::fromStdString(d->name) + (args.isEmpty() ? "" : "(" + args.join(", ") + ")");
        switch (d->result.kind) {
        case scripting::ValueKind::None: calls += "    " + call + ";\r\n"; break;
        case scripting::ValueKind::Integer: calls += "    VI := " + call + ";\r\n"; break;
        case scripting::ValueKind::Boolean: calls += "    VB := " + call + ";\r\n"; break;
        case scripting::ValueKind::Real: calls += "    VR := " + call + ";\r\n"; break;
        case scripting::ValueKind::Char: calls += "    VC := " + call + ";\r\n"; break;
        default: calls += "    VS := " + call + ";\r\n"; break;
        }
    }
    return "var VI : Integer; VY : Byte; VB : Boolean; VR : Double; VC : Char; VS : String;\r\nbegin\r\n  VI := 0;\r\n"
           "  if VI = 1 then begin\r\n" + calls + "  end;\r\n  Talk('bound ' + WhatTheySaid);\r\nend.\r\n";
}

} // namespace

// Scenario of one room: the entry's five lines in order; the server's relay of the spot state,
// its scores and its script data read back by the script; the data run's link held back and
// logged, the spot click's link opened once; RoomBrightness(0) blacks the room out.
TEST(ScriptLibraryE2e, ARoomScriptSpeaksReadsBackIsGatedAndDims)
{
    test::HttpMediaServer media;
    ASSERT_TRUE(media.start());
    media.serve("/library.pas", QByteArray(kLibraryScript));
    UrlRecorder opener;

    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start(media.port()));
    test::TestServer &server = c.server;
    ASSERT_TRUE(sendRoom(server, "lib1", "library", "The Library"));

    const QByteArrayList entry = {"[ROOMSPEACH]hi", "[SPOT STATE]3,1", "[LABELTEXT=]2|hello",
                                  "[SET SPOTS ]4,2" + QByteArray(64, '|'), "[SENDSCORES]g"};
    ASSERT_TRUE(sent(server, entry.last()));
    for (int i = 1; i < entry.size(); ++i) {
        SCOPED_TRACE(entry[i].constData());
        EXPECT_GE(receivedAt(server, entry[i - 1]), 0);
        EXPECT_LT(receivedAt(server, entry[i - 1]), receivedAt(server, entry[i]));
    }

    // Me in the room again (the definition emptied the table): a face pixel of the built-in AV I
    // wear is on show.
    server.inject("Tester", "[LOGGED IN ]", "0,IDTester||12345678|||Tester");
    ASSERT_TRUE(test::waitUntil([&] { return c.client->users().findNoCase("Tester") >= 0; }));
    const connection::RoomUserRec &me = c.client->users()[c.client->users().findNoCase("Tester")];
    const QPoint face(me.x + 112, me.y + 70);
    const QRgb skin = shell::builtInAvPicture().pixel(112, 70) | 0xFF000000u;
    auto shown = [&] { return c.client->frame().mainImage().pixel(face) | 0xFF000000u; };
    ASSERT_TRUE(test::waitUntil([&] { return shown() == skin; }));

    server.inject(" ", "[SPOT STATE]", "3,1");
    server.inject(" ", "[SET SCORES]", "g|||g|");
    server.inject("Bob", "[SEND DATA ]", "go");
    EXPECT_TRUE(sent(server, "[SEND DATA ]1|g|hello"));
    EXPECT_TRUE(test::waitUntil([&] { return c.logged(QStringLiteral("Room script link: http://example.org/")); }));
    EXPECT_TRUE(test::waitUntil([&] { return shown() == 0xFF000000u; }));
    c.roundTrip();
    EXPECT_TRUE(opener.opened.isEmpty());

    auto *view = c.windows->mainWindow()->findChild<QWidget *>(QStringLiteral("RoomView"));
    ASSERT_NE(view, nullptr);
    test::mouse(view, QEvent::MouseMove, QPointF(200, 210));
    test::mouse(view, QEvent::MouseButtonRelease, QPointF(200, 210));
    ASSERT_TRUE(sent(server, "[SEND DATA ]clicked"));
    EXPECT_TRUE(test::waitUntil([&] { return !opener.opened.isEmpty(); }));
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(QStringLiteral("http://example.org/click"))});
    EXPECT_TRUE(test::waitUntil([&] { return c.logged(QStringLiteral("Room script link: http://example.org/again")); }));
}

// Every routine is bound where its list says: all of them for a room script the server serves,
// list 1 for Scripts/LoggedOn.pas.
TEST(ScriptLibraryE2e, EveryRoutineIsReachableFromARoomScriptAndLoggedOn)
{
    test::HttpMediaServer media;
    ASSERT_TRUE(media.start());
    media.serve("/every.pas", everyRoutine(true));

    test::RunningClient c;
    c.dir.write("Scripts/LoggedOn.pas", everyRoutine(false));
    ASSERT_NO_FATAL_FAILURE(c.start(media.port()));
    EXPECT_TRUE(sent(c.server, "[ROOMSPEACH]bound Loopback Test Server"));

    ASSERT_TRUE(sendRoom(c.server, "every1", "every", "Every Room"));
    EXPECT_TRUE(sent(c.server, "[ROOMSPEACH]bound Every Room"));
    EXPECT_FALSE(c.logged(QStringLiteral("Could not load data"))) << c.log->toPlainText().toStdString();
}

