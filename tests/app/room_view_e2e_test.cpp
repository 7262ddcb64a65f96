// SPDX-License-Identifier: GPL-3.0-or-later
// The room view of the running client end to end: the real windows and wiring in this process,
// signed on to the scripted server. My own AV (the first start's default AV) is drawn at my place
// with its name plate; another user's speech shows as a balloon where its layout puts it, and
// that user's leaving takes AV and balloon out of the picture; the help screen switches on from
// the chat line; the room AV strip steps through the room's AVs.
#include "running_client.h"

#include "avatars/record_file.h"
#include "common/text_codec.h"
#include "connection/room_record.h"
#include "room/frame_composer.h"
#include "room/room_text.h"
#include "shell/default_av.h"
#include "shell/favourites_file.h"
#include "shell/startup_logs.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/main_window.h"
#include "support/temp_app_dir.h"
#include "support/wait_until.h"
#include "tools/ui/log_form.h"
#include "tools/ui/setup_form.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qo;
using test::waitUntil;

namespace {

using test::sent;
using test::typeLine;

// The running client with the settings window's "ArrivalAVMacro" text, when set, and looks at
// the room view's users and picture.
struct RunningClient : test::RunningClient {
    std::optional<QByteArray> arrivalMacro;

    void start()
    {
        if (arrivalMacro)
            beforeStart = [this](app::Client &c) { c.settings().setText(Setting::ArrivalAVMacro, *arrivalMacro); };
        test::RunningClient::start();
    }

    connection::RoomUsers &users() { return client->users(); }
    QRgb shown(int x, int y) { return client->frame().mainImage().pixel(x, y) | 0xFF000000u; }
    int slotOf(QByteArrayView name)
    {
        for (int i = 0; i <= users().lastUserIndex(); ++i)
            if (users()[i].name == name)
                return i;
        return -1;
    }
    // My slot once my own arrival wore its AV.
    int me()
    {
        const int i = users().myUserIndex();
        if (i < 0 || i > users().lastUserIndex())
            return -1;
        const connection::RoomUserRec &u = users()[i];
        return u.name == client->session().myName && u.av.frameCount > 0 ? i : -1;
    }
};

// With QO_SAVE_SHOTS set, the main window as it is now, for a look by eye.
void saveShot(RunningClient &c, const char *name)
{
    if (qEnvironmentVariableIsSet("QO_SAVE_SHOTS"))
        c.windows->mainWindow()->grab().save(QDir::temp().filePath(QStringLiteral("qo_%1.png").arg(QLatin1String(name))));
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1 &&
           std::abs(qBlue(a) - qBlue(b)) <= 1;
}

} // namespace

// A fresh data folder: my own entry wears the arrival macro (by default macro 1, the blank-ID
// default prop of the cache) or, with no arrival macro set, the defaultAV.prp that the first start
// wrote; the frame draws it at my position with my name on its plate.
TEST(RoomViewE2e, MyDefaultAvIsDrawnAtMyPlaceWithItsNamePlate)
{
    struct Case {
        std::optional<QByteArray> arrivalMacro;
        QByteArray propId;
        int nameY;
    };
    const Case cases[] = {
        {std::nullopt, "0000000000000000", 216},
        {QByteArray(""), shell::kDefaultAvPropId, 188},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.propId.constData());
        RunningClient c;
        c.arrivalMacro = k.arrivalMacro;
        ASSERT_NO_FATAL_FAILURE(c.start());
        ASSERT_TRUE(QFile::exists(c.dir.file("defaultAV.prp")));
        // My AV announced: worn, and now in my slot.
        ASSERT_TRUE(sent(c.server, k.propId + "|"));
        ASSERT_TRUE(waitUntil([&] { return c.me() >= 0 && c.users()[c.me()].av.props[0].id() == k.propId; }, 10000));
        const connection::RoomUserRec &u = c.users()[c.me()];
        for (const test::TestServer::Received &r : c.server.received()) {
            if (r.line.startsWith("[MYAVFRAMES]")) {
                EXPECT_TRUE(r.line.endsWith(k.propId + "|")) << r.line.constData();
            }
        }

        // An opaque face pixel of the built-in picture lands 1:1 at my position.
        const QRgb face = shell::builtInAvPicture().pixel(112, 70);
        ASSERT_EQ(qAlpha(face), 255);
        EXPECT_TRUE(waitUntil([&] { return c.shown(u.x + 112, u.y + 70) == (face | 0xFF000000u); }, 10000))
            << "at " << u.x << "," << u.y;
        // The plate of a user heard from just now, at the prop's name height: its first two
        // columns lie left of the name's text.
        int nameY = k.nameY;
        if (u.y + nameY + 16 > room::kViewHeight - 1)
            nameY = room::kViewHeight - 1 - 16 - u.y;
        const int w = QFontMetrics(room::RoomFonts::font(10)).horizontalAdvance(QStringLiteral("Tester"));
        const int plateX = u.x + 110 - w / 2, plateY = u.y + nameY + 9;
        EXPECT_EQ(c.shown(plateX, plateY), qRgb(100, 100, 128));
        EXPECT_EQ(c.shown(plateX + 1, plateY), qRgb(100, 100, 128));
        EXPECT_NE(c.shown(plateX - 1, plateY), qRgb(100, 100, 128));
        // Somewhere on the plate the name is drawn in white.
        bool white = false;
        for (int x = plateX; x < plateX + w + 4; ++x)
            for (int y = u.y + nameY; y < u.y + nameY + 16; ++y)
                white |= c.shown(x, y) == qRgb(255, 255, 255);
        EXPECT_TRUE(white);
    }
}

// Bob is in the room; what he says is drawn as his balloon where the layout puts it, and his
// leaving takes his AV and the balloon out of the picture.
TEST(RoomViewE2e, ABalloonLiesWhereComputedAndLeavingClearsIt)
{
    RunningClient c;
    c.arrivalMacro = QByteArray(); // my arrival wears the default AV at once
    c.server.addScriptedUser("Bob", "IDBob||0BB0B0B0|||Bob");
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(waitUntil([&] { return c.me() >= 0 && c.slotOf("Bob") >= 0; }, 20000));
    // Without a room definition everybody lands at the empty room's landing point, 0,0: Bob steps
    // away from me.
    c.server.inject("Bob", "[MOVE TO XY]", "600,300");
    ASSERT_TRUE(waitUntil([&] { return c.users()[c.slotOf("Bob")].x == 600; }, 10000));
    const int bob = c.slotOf("Bob");
    ASSERT_GT(c.users()[bob].av.frameCount, 0);
    const QPoint bobAt(c.users()[bob].x, c.users()[bob].y);
    // Bob wears the blank-ID default prop of the cache.
    const QRgb face = shell::builtInAvPicture().pixel(112, 70);
    ASSERT_TRUE(waitUntil([&] { return c.shown(bobAt.x() + 112, bobAt.y() + 70) == (face | 0xFF000000u); }, 10000));

    // Long enough to stay on show for a while: (90 div 3 + 10) * 50 div 100 = 20 frames.
    const QByteArray text = "Hello from the scripted server, this balloon wraps onto a few lines of the room view picture";
    const auto layout = c.client->frame().balloons().talkLayout(c.users(), false, room::frameSettingsOf(c.client->settings()).balloons,
                                                                bob, text, 0, QSize(room::kViewWidth, room::kViewHeight));
    ASSERT_TRUE(layout);
    ASSERT_GT(layout->lines.size(), 1);
    // The talk anchor of the blank-ID prop (136, 143) is the tail's point.
    EXPECT_EQ(layout->shape[0], bobAt + QPoint(136, 143));
    const int midX = (layout->left + layout->right) / 2;
    c.server.inject("Bob", "[ROOMSPEACH]", text);
    // The box's fill just inside its top and bottom edges, and the edges in black.
    ASSERT_TRUE(waitUntil([&] { return c.shown(midX, layout->top + 2) == qRgb(255, 255, 255); }, 10000));
    EXPECT_EQ(c.shown(midX, layout->top), qRgb(0, 0, 0));
    EXPECT_EQ(c.shown(midX, layout->bottom + 6), qRgb(255, 255, 255));
    EXPECT_EQ(c.shown(midX, layout->bottom + 8), qRgb(0, 0, 0));
    EXPECT_NE(c.shown(midX, layout->bottom + 10), qRgb(255, 255, 255));
    saveShot(c, "balloon");
    const int edgeX = layout->onRight ? layout->right + 6 : layout->left - 6; // the side without the tail
    EXPECT_EQ(c.shown(edgeX, layout->top + 12), qRgb(0, 0, 0));
    EXPECT_EQ(c.shown(layout->onRight ? edgeX - 2 : edgeX + 2, layout->top + 12), qRgb(255, 255, 255));
    // The first line's text, black, lies inside the box below its top.
    bool ink = false;
    for (int y = layout->top + 2; y < layout->top + 18; ++y)
        for (int x = layout->left + 2; x < layout->right; ++x)
            ink |= c.shown(x, y) == qRgb(0, 0, 0);
    EXPECT_TRUE(ink);

    c.server.inject("Bob", "[LEFT ROOM ]", "12:00");
    ASSERT_TRUE(waitUntil([&] { return c.slotOf("Bob") < 0; }, 10000));
    EXPECT_TRUE(waitUntil([&] { return c.shown(midX, layout->top + 2) != qRgb(255, 255, 255); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return c.shown(bobAt.x() + 112, bobAt.y() + 70) != (face | 0xFF000000u); }, 10000));
    // Unless my own AV stands there, the place shows the empty room again.
    const connection::RoomUserRec &mine = c.users()[c.me()];
    const QRect myBox(mine.x, mine.y, 224, 224 + 20);
    if (!myBox.contains(midX, layout->top + 2)) {
        EXPECT_TRUE(near(c.shown(midX, layout->top + 2), qRgb(0, 0, 0)));
    }
}

// "'HELP ICONS ON" typed into the chat line puts the help screen into the room view; OFF takes it
// away again.
TEST(RoomViewE2e, HelpIconsCommandSwitchesTheHelpScreen)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(waitUntil([&] { return c.me() >= 0; }, 20000));
    QLineEdit *edit = c.windows->mainWindow()->chatLine();
    // A corner far from any text or icon of the help screen.
    auto corner = [&] { return c.shown(1010, 690); };
    ASSERT_TRUE(waitUntil([&] { return corner() == qRgb(0, 0, 0); }, 10000));
    typeLine(edit, QStringLiteral("'HELP ICONS ON"));
    EXPECT_TRUE(waitUntil([&] { return corner() == qRgb(47, 47, 128); }, 10000));
    saveShot(c, "help");
    EXPECT_TRUE(c.client->frame().helpScreenShown());
    typeLine(edit, QStringLiteral("'help icons off"));
    EXPECT_TRUE(waitUntil([&] { return corner() == qRgb(0, 0, 0); }, 10000));
    // No help text goes out as speech.
    for (const test::TestServer::Received &r : c.server.received())
        EXPECT_FALSE(r.line.toUpper().contains("HELP ICONS")) << r.line.constData();
}

// A room that offers two AVs shows the room AV strip under the chat line; its next and previous
// buttons undress me and ask the server for the props of that room AV.
TEST(RoomViewE2e, TheRoomAvStripStepsThroughTheRoomsAvs)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(waitUntil([&] { return c.me() >= 0; }, 20000));
    auto *strip = c.windows->mainWindow()->findChild<QLabel *>(QStringLiteral("RoomAVsImage32"));
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->isHidden()); // no room AVs yet

    // A room whose "[RMULBIT001]" line holds 16 room AVs of 16 prop IDs each, then the count: AV 1 wears RAV1A
    // and RAV1B, AV 2 RAV2. Its loading asks for the uncached first props of the strip's cells.
    auto loadRoom = [&](const QByteArray &uid) {
        QByteArray head = uid + "||8||0|0|300|300|0|0|24|";
        for (int w = 1; w <= 4; ++w)
            head += "||0|0|0|0|";
        head += "NNNNNNNNNNNN|Owner|opw|upw||AV Hall";
        c.server.inject(" ", "[RMUL START]", head);
        ASSERT_TRUE(sent(c.server, "[REQUESTRMD]" + uid));
        QByteArrayList ids(16 * 16);
        ids[0] = "RAV1A";
        ids[1] = "RAV1B";
        ids[16] = "RAV2";
        c.server.inject(" ", "[RMULBIT001]", uid + "|" + ids.join('|') + "|2");
        c.server.inject(" ", "[RMULBITEND]", uid);
    };
    auto propRequests = [&] {
        const auto all = c.server.received();
        return std::count_if(all.begin(), all.end(), [](const test::TestServer::Received &r) {
            return r.line.startsWith("[SNDPRPTOME]") && r.line.endsWith(",RAV1A");
        });
    };
    ASSERT_NO_FATAL_FAILURE(loadRoom("room8"));
    ASSERT_TRUE(waitUntil([&] { return !strip->isHidden() && strip->isEnabled(); }, 20000));
    saveShot(c, "strip");
    EXPECT_EQ(strip->pixmap().size(), QSize(80, 16));

    auto press = [&](int x) {
        const QPointF at(x, 8);
        QMouseEvent e(QEvent::MouseButtonPress, at, strip->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(strip, &e);
    };
    const auto before = c.server.received().size();
    press(50); // next: room AV 1
    ASSERT_TRUE(sent(c.server, "[RMAVFRAME#]2,RAV1B"));
    press(20); // previous from 1: the last, room AV 2
    ASSERT_TRUE(sent(c.server, "[RMAVFRAME#]1,RAV2"));
    QByteArrayList lines;
    const auto all = c.server.received();
    for (qsizetype i = before; i < all.size(); ++i)
        if (all[i].line.startsWith("[NAKED") || all[i].line.startsWith("[RMAVFRAME#]"))
            lines << all[i].line; // the strip's own lines, not the room's prop requests or pings
    EXPECT_EQ(lines, (QByteArrayList{"[NAKED     ]", "[RMAVFRAME#]1,RAV1A", "[RMAVFRAME#]2,RAV1B", "[NAKED     ]",
                                     "[RMAVFRAME#]1,RAV2"}));
    EXPECT_TRUE(c.log->toPlainText().contains(QStringLiteral("Prop 2 of 2")));

    // The next room starts the strip again: previous shows its last AV, not the one before 2.
    ASSERT_TRUE(waitUntil([&] { return propRequests() == 1; }, 10000));
    ASSERT_NO_FATAL_FAILURE(loadRoom("room9"));
    ASSERT_TRUE(waitUntil([&] { return propRequests() == 2; }, 20000));
    // Between the rooms the strip may have been hidden; the next tick shows it again.
    ASSERT_TRUE(waitUntil([&] { return !strip->isHidden() && strip->isEnabled(); }, 10000));
    const auto loaded = c.server.received().size();
    press(20);
    ASSERT_TRUE(waitUntil([&] { return c.server.received().size() >= loaded + 2; }, 10000));
    EXPECT_TRUE(sent(c.server, "[RMAVFRAME#]1,RAV2"));
    for (qsizetype i = loaded; i < c.server.received().size(); ++i)
        EXPECT_FALSE(c.server.received()[i].line.contains("RAV1A"));
}
