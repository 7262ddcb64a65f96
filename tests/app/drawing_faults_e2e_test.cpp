// SPDX-License-Identifier: GPL-3.0-or-later
// What the room view draws and what a key press does, end to end in the running client: one
// F-key press is one action wherever the focus sits; a label blends by its alpha over the room,
// its shadow too; a name plate takes its new colour at the next frame whatever changed it (the
// clock, a ping, the whisper list, the "Show Names" box), with nothing else asking for a redraw.
#include "running_client.h"

#include "app/client.h"
#include "app/client_parts.h"
#include "connection/room_record.h"
#include "room/frame_composer.h"
#include "room/room_text.h"
#include "room/ui/user_context_menu.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/main_window.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>

using namespace qo;
using qo::test::waitUntil;

namespace {

using test::timesSentStartingWith;

struct RunningClient : test::RunningClient {
    QRgb shown(int x, int y) { return client->frame().mainImage().pixel(x, y) | 0xFF000000u; }
    int slotOf(QByteArrayView name)
    {
        connection::RoomUsers &users = client->users();
        for (int i = 0; i <= users.lastUserIndex(); ++i)
            if (users[i].name == name)
                return i;
        return -1;
    }
    // A room of its own definition, drawn over DefaultRoom.jpg: a picture of one colour, written
    // before the start.
    void defaultRoomOf(QRgb colour)
    {
        QImage ground(room::kViewWidth, room::kViewHeight, QImage::Format_RGB32);
        ground.fill(colour);
        ASSERT_TRUE(ground.save(dir.file("DefaultRoom.jpg"), "PNG")); // read by its content
    }
    void enterOwnRoom(const QByteArray &uid)
    {
        QByteArray head = uid + "||7||0|0|300|300|0|0|24|";
        for (int w = 1; w <= 4; ++w)
            head += "|0|0|0|0|";
        head += "NNNNNNNNNNNN|Owner|opw|upw||Drawn Room";
        server.inject(" ", "[RMUL START]", head);
        server.inject(" ", "[RMULBITEND]", uid);
    }
};

// Sends a press and a release to the focused widget (the window itself when nothing inside has
// the focus), as the window system does: Qt hands an unaccepted event on to every parent.
void pressFocused(QWidget *window, int key)
{
    QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(to, &release);
}

// The nearest integer to (s * a + d * (255 - a)) / 255, per channel.
QRgb blended(QRgb s, QRgb d, int a)
{
    auto ch = [a](int sc, int dc) { return (sc * a + dc * (255 - a) + 127) / 255; };
    return qRgb(ch(qRed(s), qRed(d)), ch(qGreen(s), qGreen(d)), ch(qBlue(s), qBlue(d)));
}

bool within(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The glyph pixels of `text` at size `pt` with its top-left corner at (x, y), as a view-sized mask.
QImage glyphMask(const QString &text, int pt, int x, int y)
{
    QImage mask(room::kViewWidth, room::kViewHeight, QImage::Format_RGB32);
    mask.fill(Qt::black);
    QPainter p(&mask);
    p.setFont(room::RoomFonts::font(pt));
    room::drawTextAt(p, x, y, text, Qt::white);
    return mask;
}

bool inked(const QImage &mask, int x, int y)
{
    return x >= 0 && y >= 0 && x < mask.width() && y < mask.height() && (mask.pixel(x, y) & 0xFFFFFFu) != 0;
}

} // namespace

// F3 wears macro 3 and announces my AV once, whether the chat line, the room view, the key-capture
// button or the window itself has the focus; pinned, F1 says once that I cannot change props and
// sends nothing.
TEST(DrawingFaultsE2e, OneFKeyPressIsOneActionWhereverTheFocusIs)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(waitUntil([&] { return timesSentStartingWith(c.server, "[MYAVFRAMES]") >= 1; }));
    c.roundTrip(); // the arrival's own announcements are in
    shell::ui::MainWindow *window = c.windows->mainWindow();
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    QWidget *view = window->findChild<QWidget *>(QStringLiteral("RoomView"));
    ASSERT_NE(view, nullptr);

    struct Case {
        const char *name;
        QWidget *focus; // none: nothing inside the window has the focus
    };
    const Case cases[] = {{"chat line", window->chatLine()},
                          {"room view", view},
                          {"key-capture button", window->joystickGrid()},
                          {"window", nullptr}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        if (k.focus)
            k.focus->setFocus();
        else if (QWidget *f = QApplication::focusWidget())
            f->clearFocus();
        ASSERT_EQ(QApplication::focusWidget(), k.focus);
        const int before = timesSentStartingWith(c.server, "[MYAVFRAMES]");
        pressFocused(window, Qt::Key_F3);
        ASSERT_TRUE(waitUntil([&] { return timesSentStartingWith(c.server, "[MYAVFRAMES]") > before; }));
        c.roundTrip();
        EXPECT_EQ(timesSentStartingWith(c.server, "[MYAVFRAMES]"), before + 1);
    }

    c.server.inject(" ", "[PINNED YOU]", "");
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("You have been pinned.")); }));
    window->chatLine()->setFocus();
    const int before = timesSentStartingWith(c.server, "[MYAVFRAMES]");
    pressFocused(window, Qt::Key_F1);
    c.roundTrip();
    EXPECT_EQ(c.log->toPlainText().count(QStringLiteral("You Are Pinned - Unable To Change Props.")), 1);
    EXPECT_EQ(timesSentStartingWith(c.server, "[MYAVFRAMES]"), before);

    // Typing still reaches the chat line, once per key.
    test::typeLine(window->chatLine(), QStringLiteral("one line"));
    EXPECT_TRUE(test::sent(c.server, "[ROOMSPEACH]one line"));
}

// "[LABELRGBAS]" 3,255,128,64,A,5,12 over a room of one colour: the text's own pixels are the
// label's colour blended by A over the room, its shadow's (one pixel right and down) black blended
// by A; at A 255 both are opaque.
TEST(DrawingFaultsE2e, ALabelBlendsByItsAlphaOverTheRoom)
{
    const QRgb ground = qRgb(40, 80, 160), colour = qRgb(255, 128, 64);
    const QString text = QStringLiteral("Label Three WMW");
    const int x = 620, y = 560, size = 12;
    for (const int alpha : {200, 255}) {
        SCOPED_TRACE(alpha);
        RunningClient c;
        ASSERT_NO_FATAL_FAILURE(c.defaultRoomOf(ground));
        ASSERT_NO_FATAL_FAILURE(c.start());
        c.enterOwnRoom("labels1");
        c.server.inject(" ", "[LABELTEXT=]", "3|" + text.toLatin1());
        c.server.inject(" ", "[LABELRGBAS]", "3,255,128,64," + QByteArray::number(alpha) + ",5,12");
        c.server.inject(" ", "[LABEL XY =]", "3|" + QByteArray::number(x) + "," + QByteArray::number(y));
        c.server.inject(" ", "[SHOW LABEL]", "3");
        c.roundTrip();
        const connection::RoomRec &room = c.client->room();
        ASSERT_EQ(room.labelByte(3, connection::LabelByte::A), alpha);
        ASSERT_EQ(room.labelByte(3, connection::LabelByte::Z), 5);
        ASSERT_EQ(room.labelByte(3, connection::LabelByte::Size), size);
        ASSERT_TRUE(waitUntil([&] { return c.shown(x - 4, y - 4) == ground; }));

        const QImage face = glyphMask(text, size, x, y);
        const QRgb faceWanted = blended(colour, ground, alpha), shadowWanted = blended(qRgb(0, 0, 0), ground, alpha);
        auto check = [&] {
            int faces = 0, shadows = 0, wrong = 0;
            for (int py = y - 4; py < y + 30; ++py)
                for (int px = x - 4; px < x + 200; ++px) {
                    const bool f = inked(face, px, py), s = inked(face, px - 1, py - 1);
                    if (f == s)
                        continue; // both or neither: face over shadow, or the room
                    const QRgb want = f ? faceWanted : shadowWanted;
                    ++(f ? faces : shadows);
                    wrong += !within(c.shown(px, py), want, 2);
                }
            return faces > 40 && shadows > 40 && wrong == 0;
        };
        EXPECT_TRUE(waitUntil(check, 5000)) << "face " << std::hex << c.shown(x + 1, y + 8);
    }
}

// Bob's plate: heard from just now (100, 100, 128); 31 seconds of silence turn it (128, 128, 72);
// his ping turns it back; the "Show Names" box off takes it away and on brings it back; on my
// whisper list (by his menu) it is (162, 162, 196). Each change shows at the next frames with no
// other line or redraw.
TEST(DrawingFaultsE2e, ANamePlateFollowsTheClockThePingsTheWhisperListAndTheShowNamesBox)
{
    RunningClient c;
    c.server.addScriptedUser("Bob", "IDBob||0BB0B0B0|||Bob");
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(waitUntil([&] { return c.slotOf("Bob") >= 0 && c.slotOf("Tester") >= 0; }, 20000));
    connection::RoomUsers &users = c.client->users();
    // Bob stands away from me, near the top.
    const int myX = users[c.slotOf("Tester")].x;
    const int bobX = myX < 400 ? 700 : 40;
    c.server.inject("Bob", "[MOVE TO XY]", QByteArray::number(bobX) + ",60");
    ASSERT_TRUE(waitUntil([&] { return users[c.slotOf("Bob")].x == bobX; }));
    const int bob = c.slotOf("Bob");
    const connection::RoomUserRec &u = users[bob];
    int nameY = std::min<int>(u.av.props[0].anchor(avatars::Anchor::NameY), 216);
    if (u.y + nameY + 16 > room::kViewHeight - 1)
        nameY = room::kViewHeight - 1 - 16 - u.y;
    const int w = QFontMetrics(room::RoomFonts::font(10)).horizontalAdvance(QStringLiteral("Bob"));
    const int plateX = u.x + 110 - w / 2, plateY = u.y + nameY + 9;
    auto plateIs = [&](QRgb colour) { return waitUntil([&] { return c.shown(plateX, plateY) == colour; }, 5000); };
    ASSERT_TRUE(plateIs(qRgb(100, 100, 128)));
    c.roundTrip();

    users[bob].entryTime -= 31000; // the clock: 31 s since he was last heard from
    EXPECT_TRUE(plateIs(qRgb(128, 128, 72)));
    c.server.inject("Bob", "[PING      ]", "12345");
    EXPECT_TRUE(plateIs(qRgb(100, 100, 128)));

    // The settings window's box, by its control name: off, the plate goes; on, it is back.
    auto *showNames = c.windows->window("SetupForm")->findChild<QAbstractButton *>(QStringLiteral("shownames"));
    ASSERT_NE(showNames, nullptr);
    ASSERT_TRUE(showNames->isChecked());
    showNames->click();
    EXPECT_FALSE(c.client->settings().checked(Setting::shownames));
    EXPECT_TRUE(waitUntil([&] { return c.shown(plateX, plateY) != qRgb(100, 100, 128); }, 5000));
    showNames->click();
    EXPECT_TRUE(plateIs(qRgb(100, 100, 128)));

    room::UserContextMenu *menu = c.client->parts().userMenu;
    ASSERT_NE(menu, nullptr);
    menu->popup(bob, c.windows->mainWindow()->mapToGlobal(QPoint(plateX, plateY)));
    QMenu *shownMenu = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (shownMenu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }));
    QAction *add = test::menuAction(shownMenu, QStringLiteral("Add to whisper list"));
    ASSERT_NE(add, nullptr);
    shownMenu->close();
    add->trigger();
    EXPECT_TRUE(plateIs(qRgb(162, 162, 196)));
}
