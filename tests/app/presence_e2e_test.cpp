// SPDX-License-Identifier: GPL-3.0-or-later
// Presence, talk and AV state in the running client end to end: the real windows and wiring
// signed on to the scripted server, other users played by the server's scripted users and by
// injected lines. Arrivals, talk, whispers, moves and sign-offs; the room password box; the room's
// dimming; my arrival's macro countdown; the landing point; an offered sprite saved to a file.
#include "running_client.h"

#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "connection/session_state.h"
#include "connection/tick_requests.h"
#include "room/frame_composer.h"
#include "shell/client_core.h"
#include "shell/default_av.h"
#include "shell/ui/main_window.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

using namespace qo;
using test::sent;
using test::typeLine;
using test::waitUntil;

namespace {

struct RunningClient : test::RunningClient {
    connection::RoomUsers &users() { return client->users(); }
    connection::RoomUserRec *user(QByteArrayView name)
    {
        return users().at(connection::findUserByName(users(), name));
    }
    QRgb shown(int x, int y) { return client->frame().mainImage().pixel(x, y) | 0xFF000000u; }
    bool received(const QByteArray &line)
    {
        const auto all = server.received();
        return std::any_of(all.begin(), all.end(), [&](const test::TestServer::Received &r) { return r.line == line; });
    }
    // Whether any file of the data folder holds `bytes`.
    bool anyFileHolds(const QByteArray &bytes) const
    {
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(bytes))
                return true;
        }
        return false;
    }
};

} // namespace

// Bob signs on into my room and talks; my typed talk and whispers go out in order; a move the
// server orders moves me; an ignored Bob is not heard; his sign-off takes him out of the room.
TEST(PresenceE2e, ArrivalTalkWhisperMoveAndSignOff)
{
    RunningClient c;
    c.server.addScriptedUser("Carol", "c1||c2|||c3");
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(waitUntil([&] { return c.user("Tester") && c.user("Carol"); }, 20000));

    c.server.inject("Bob", "[LOGGED IN ]", "0,IDBob||b2|||b3");
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("*** System *** Bob has just logged in.")); }, 10000));
    ASSERT_NE(c.user("Bob"), nullptr);
    EXPECT_EQ(c.user("Bob")->userId, "IDBob");

    c.server.inject("Bob", "[ROOMSPEACH]", "hello");
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("      Bob: hello")); }, 10000));
    EXPECT_EQ(c.user("Bob")->balloonCount, 1);
    EXPECT_EQ(c.user("Bob")->balloons[0], "hello");

    QLineEdit *edit = c.windows->mainWindow()->chatLine();
    typeLine(edit, QStringLiteral("hi all"));
    ASSERT_TRUE(sent(c.server, "[ROOMSPEACH]hi all"));
    EXPECT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("      Tester: hi all")); }, 10000));

    connection::WhisperList &whispers = c.client->local().whispers;
    whispers.names[1] = "Bob";
    whispers.names[2] = "Carol";
    whispers.count = 2;
    typeLine(edit, QStringLiteral("psst"));
    ASSERT_TRUE(sent(c.server, "[WHISPERTOO]5Carolpsst"));
    const auto got = c.server.received();
    qsizetype to = -1, too = -1;
    for (qsizetype i = 0; i < got.size(); ++i) {
        if (got[i].line == "[WHISPER TO]3Bobpsst")
            to = i;
        if (got[i].line == "[WHISPERTOO]5Carolpsst")
            too = i;
    }
    EXPECT_GE(to, 0);
    EXPECT_GT(too, to);
    whispers.count = 0;
    c.server.inject("Bob", "[WHISPER TO]", "psst back");
    EXPECT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("w: Bob: psst back")); }, 10000));

    c.server.inject(" ", "[MOVESELFTO]", "321,123");
    ASSERT_TRUE(sent(c.server, "[MOVE TO XY]321,123"));
    EXPECT_TRUE(waitUntil([&] {
        const connection::RoomUserRec *me = c.user("Tester");
        return me && me->x == 321 && me->y == 123;
    }, 10000));
    c.server.inject("Bob", "[MOVE TO XY]", "50,60");
    EXPECT_TRUE(waitUntil([&] { return c.user("Bob")->x == 50 && c.user("Bob")->y == 60; }, 10000));

    const connection::RoomUserRec &bob = *c.user("Bob");
    c.client->local().ignoreList.add(bob.userId, bob.ident2, bob.ident3);
    c.server.inject("Bob", "[ROOMSPEACH]", "are you there");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_FALSE(c.logged(QStringLiteral("are you there")));

    c.server.inject("Bob", "[SIGNED OFF]", "12:00");
    ASSERT_TRUE(waitUntil([&] { return c.user("Bob") == nullptr; }, 10000));
    EXPECT_TRUE(c.logged(QStringLiteral("*** System *** Bob logged out at 12:00")));
    EXPECT_NE(c.user("Carol"), nullptr);
}

// A room that wants its password: the masked box asks, the answer goes back with the room's name
// and is written to no log or file; Cancel sends nothing.
TEST(PresenceE2e, RoomPasswordIsAskedMaskedAndAnswered)
{
    RunningClient c;
    // In debug mode every received line is echoed to the log too.
    c.beforeStart = [](app::Client &client) { client.settings().setChecked(Setting::RunInDebugMode, true); };
    ASSERT_NO_FATAL_FAILURE(c.start());
    c.inputAnswer = QByteArray("open-sesame-42");
    c.server.inject(" ", "[RMPASSWORD]", "Vault");
    ASSERT_TRUE(sent(c.server, "[ENTERPWDRM]Vault,open-sesame-42"));
    EXPECT_TRUE(c.prompts.asked.contains(QStringLiteral("Room Passworded: Enter a password for this room:")));
    EXPECT_TRUE(c.prompts.lastMasked);

    c.inputAnswer.reset(); // Cancel
    c.server.inject(" ", "[RMPASSWORD]", "Attic");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_FALSE(sent(c.server, "[ENTERPWDRM]Attic", 0));
    EXPECT_FALSE(c.log->toPlainText().contains(QStringLiteral("open-sesame-42")));
    c.log = nullptr;
    c.client.reset(); // the logs written out
    EXPECT_FALSE(c.anyFileHolds("open-sesame-42"));
}

// "[DIM ROOM  ]" lays black over the room: a pixel of my AV gets darker, by the alpha the line
// gives (255 - 100).
TEST(PresenceE2e, DimRoomDarkensTheRoom)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(waitUntil([&] { return c.user("Tester") != nullptr; }, 20000));
    const connection::RoomUserRec &me = *c.user("Tester");
    // An opaque face pixel of the built-in AV picture I wear; the name plates lie above the dimming.
    const QRgb face = shell::builtInAvPicture().pixel(112, 70) | 0xFF000000u;
    const QPoint at(me.x + 112, me.y + 70);
    ASSERT_TRUE(waitUntil([&] { return c.shown(at.x(), at.y()) == face; }, 10000));
    const QRgb before = c.shown(at.x(), at.y());
    c.server.inject("Bob", "[DIM ROOM  ]", "100");
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("*** Bob set the room brightness. ***")); }, 10000));
    EXPECT_TRUE(waitUntil([&] {
        const QRgb now = c.shown(at.x(), at.y());
        return std::abs(qRed(now) - qRed(before) * 100 / 255) <= 2 && std::abs(qGreen(now) - qGreen(before) * 100 / 255) <= 2
               && std::abs(qBlue(now) - qBlue(before) * 100 / 255) <= 2;
    }, 10000)) << std::hex << before << " " << c.shown(at.x(), at.y());
}

// My own sign-on into the room with an arrival macro set starts the main tick's countdown to
// wearing it.
TEST(PresenceE2e, MyArrivalStartsTheArrivalMacroCountdown)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    const connection::TickRequests &tick = c.client->core().tickRequests();
    // 30 ticks of at least 100 ms: the countdown is seen running long before it ends.
    EXPECT_TRUE(waitUntil([&] { return tick.arrivalMacroCountdown >= 0; }, 20000));
}

// A room's landing point places the users who arrive after its definition began.
TEST(PresenceE2e, ArrivalsLandAtTheRoomsLandingPoint)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    // Head: UID|Image|Number|Movie|MovieX|MovieY|LandingX|LandingY|LandingZ|Access|Max|, four
    // empty web groups, twelve flags, script, owner, passwords, sound, name.
    QByteArray head = "room7||7||0|0|412|233|5|0|24|";
    for (int w = 1; w <= 4; ++w)
        head += "|0|0|0|0|";
    head += "NNNNNNNNNNNN|Owner|opw|upw||The Hall";
    c.server.inject(" ", "[RMUL START]", head);
    ASSERT_TRUE(sent(c.server, "[REQUESTRMD]room7"));
    c.server.inject("Ann", "[ENTERED RM]", "7,IDAnn");
    ASSERT_TRUE(waitUntil([&] { return c.user("Ann") != nullptr; }, 10000));
    EXPECT_EQ(c.user("Ann")->x, 412);
    EXPECT_EQ(c.user("Ann")->y, 233);
    EXPECT_EQ(c.user("Ann")->z, 5);
}

// A sprite offered to me: on Yes the save dialog opens in the blobs folder with the offered name,
// and the picture (the giver's first sprite picture, the cache not holding it) is written there.
TEST(PresenceE2e, AnOfferedSpriteIsSavedWhereTheDialogSays)
{
    RunningClient c;
    c.server.addScriptedUser("Bob", "IDBob||b2|||b3");
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(waitUntil([&] { return c.user("Tester") && c.user("Bob"); }, 20000));
    QDir().mkpath(c.dir.file("blobs"));
    const QString target = c.dir.file("blobs/star.blb");
    c.prompts.defaultYes = true;
    c.prompts.paths.push_back(target);
    c.server.inject("Bob", "[BLBOFFERED]", "star|S1|Tester");
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(target); }, 10000));
    EXPECT_TRUE(c.prompts.asked.contains(QStringLiteral("You have been offered star.blb by Bob Accept?")));
    EXPECT_TRUE(c.prompts.asked.contains("Save Blob: " + QDir::current().filePath(QStringLiteral("blobs")) + "/star.blb"));
    EXPECT_TRUE(c.logged(QStringLiteral("Not Found")));
}
