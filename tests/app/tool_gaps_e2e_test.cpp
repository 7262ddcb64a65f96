// SPDX-License-Identifier: GPL-3.0-or-later
// Tool windows in the running client: the skin file's room AV strip cells, a folder scan at quit,
// the buddies window, the spot nudge band.
#include "running_client.h"

#include "app/client_parts.h"
#include "app/settings_panels_control.h"
#include "room/user_menu_commands.h"
#include "room/ui/room_av_strip.h"
#include "shell/ui/buddies_form.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/main_window.h"
#include "shell/ui/sounds_form.h"
#include "tools/ui/log_form.h"
#include "tools/ui/room_editor_form.h"
#include "tools/ui/setup_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qo;

namespace {

// Record n of a skin file: every pixel (n * 10, its row, 7, 255).
QByteArray skinRecord(int n)
{
    QByteArray record(1024, '\0');
    for (int i = 0; i < 256; ++i) {
        record[i * 4] = char(n * 10);
        record[i * 4 + 1] = char(i % 16);
        record[i * 4 + 2] = 7;
        record[i * 4 + 3] = char(255);
    }
    return record;
}

// A left press at `at` in `w`, with `modifiers` held.
void press(QWidget *w, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

// Records 7 to 11 re-skin the main window's room AV strip, one 16-pixel cell each; a file that
// ends inside them keeps the cells it reached and the built-in look of the rest.
TEST(ToolGapsE2e, SkinRecordsSevenToElevenReskinTheRoomAvStrip)
{
    test::RunningClient c;
    QByteArray skin;
    for (int n = 1; n <= 9; ++n)
        skin += skinRecord(n);
    c.dir.write(QStringLiteral("qodefault.skn"), skin);
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(test::waitUntil([&] { return c.client->logWindow()->isVisible(); }, 20000));
    auto *strip = c.windows->mainWindow()->findChild<QLabel *>(QStringLiteral("RoomAVsImage32"));
    ASSERT_NE(strip, nullptr);
    const QImage shown = strip->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.width(), 80);
    EXPECT_EQ(shown.pixel(0, 4), qRgba(70, 4, 7, 255));
    EXPECT_EQ(shown.pixel(16 + 15, 15), qRgba(80, 15, 7, 255));
    EXPECT_EQ(shown.pixel(32 + 8, 2), qRgba(90, 2, 7, 255));
    // Cells 4 and 5 had no record: the built-in buttons stay.
    const QImage builtIn = room::RoomAvStrip::buttons();
    EXPECT_EQ(shown.pixel(48 + 8, 2), builtIn.pixel(48 + 8, 2));
    EXPECT_EQ(shown.pixel(64 + 11, 5), builtIn.pixel(64 + 11, 5));
    EXPECT_TRUE(c.logged(QStringLiteral("The skin file ends before icon 10 of 17.")));
}

namespace {

// The threads of this process named `name`.
int threadsNamed(const QByteArray &name)
{
    int n = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task) + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            ++n;
    }
    return n;
}

} // namespace

// A folder scan still running when the client goes is stopped and waited for: no scan thread
// outlives the client.
TEST(ToolGapsE2e, AFolderScanStillRunningWhenTheClientQuitsEndsWithIt)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    QStringList level{c.dir.file("tree")};
    for (int depth = 0; depth < 4; ++depth) {
        QStringList next;
        for (const QString &folder : level) {
            for (int i = 0; i < 8; ++i)
                next.append(folder + QStringLiteral("/d%1").arg(i));
        }
        level = next;
    }
    for (const QString &folder : level)
        ASSERT_TRUE(QDir().mkpath(folder));
    c.dir.write(QStringLiteral("MP3Dirs.txt"), (c.dir.file("tree") + "\r\n").toUtf8());
    shell::ui::SoundsForm *sounds = c.windows->soundsForm();
    sounds->loadMp3DirsButton()->click();
    QToolButton *findSubs = sounds->button("FindSubDirs");
    ASSERT_NE(findSubs, nullptr);
    findSubs->click();
    ASSERT_FALSE(findSubs->isEnabled());
    // The worker names itself as it starts; a machine fast enough to finish the scan first
    // leaves nothing to show.
    ASSERT_TRUE(test::waitUntil([&] { return threadsNamed("Mp3Scan") == 1 || findSubs->isEnabled(); }, 5000));
    if (findSubs->isEnabled())
        GTEST_SKIP() << "the scan ended before the client quit";
    c.client.reset();
    c.log = nullptr; // went with the client
    EXPECT_EQ(threadsNamed("Mp3Scan"), 0);
}

// The buddies window shows the settings window's buddy list itself: a buddy added there is in
// the window's grid at once; its user IDs stay out of view and its buttons are disabled.
TEST(ToolGapsE2e, BuddiesWindowShowsTheSettingsWindowsBuddyList)
{
    test::RunningClient c;
    c.dir.write(QStringLiteral("QoBuddies.dat"), "ann\r\n11\r\nbob\r\n22\r\n");
    ASSERT_NO_FATAL_FAILURE(c.start());
    shell::ui::BuddiesForm *buddies = c.windows->buddiesForm();
    ASSERT_NE(buddies, nullptr);
    QTableView *grid = buddies->buddiesGrid();
    EXPECT_EQ(grid->objectName(), QStringLiteral("BuddiesGrid"));
    ASSERT_NE(grid->model(), nullptr);
    const auto shown = [&](int row, int column) { return grid->model()->index(row, column).data().toString(); };
    EXPECT_EQ(shown(0, 0), QStringLiteral("ann"));
    EXPECT_EQ(shown(1, 1), QStringLiteral("22"));
    EXPECT_TRUE(grid->isColumnHidden(1));
    c.client->parts().settingsPanels->setupForm()->buddies().setRow(2, "cy", "33");
    EXPECT_EQ(shown(2, 0), QStringLiteral("cy"));
    EXPECT_FALSE(buddies->refreshButton()->isEnabled());
    EXPECT_FALSE(buddies->editBuddiesButton()->isEnabled());
    EXPECT_EQ(buddies->windowTitle(), QStringLiteral("Buddies"));
}

// The spot nudge band comes with the room editor opened from the author icon; a Shift press on
// its X-smaller part moves the edited spot to the left edge, and its test button puts the change
// into the room in view. A non-number in a read edit stops the press with the editor's message.
TEST(ToolGapsE2e, SpotNudgeBandMovesTheEditedSpotAndTestsTheRoom)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    app::ClientParts &p = c.client->parts();
    tools::ui::LogForm *log = c.client->logWindow();
    QAction *band = log->staffAction(QStringLiteral("ToolBandC"));
    ASSERT_NE(band, nullptr);
    EXPECT_FALSE(band->isVisible());
    p.room.setSpotRect(1, {7, 690, 30, 4});
    c.server.inject(" ", "[CARPENTER ]", "");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    log->staffAction(QStringLiteral("AuthorIcon"))->trigger();
    tools::ui::RoomEditorForm *editor = p.roomEditor.window();
    ASSERT_TRUE(editor && editor->isVisible());
    ASSERT_TRUE(band->isVisible() && band->isEnabled());
    auto *button = log->findChild<QToolButton *>(QStringLiteral("ToolBandC"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->width(), 114);
    ASSERT_EQ(editor->edit("RmSpotXEdit")->text(), QStringLiteral("7"));

    press(button, QPointF(5, 5), Qt::ShiftModifier);
    EXPECT_EQ(editor->edit("RmSpotXEdit")->text(), QStringLiteral("0"));
    EXPECT_EQ(p.room.spotRect(1).x, 0);
    press(button, QPointF(12, 5)); // Y larger by 1: already at the bottom
    EXPECT_EQ(editor->edit("RmSpotYEdit")->text(), QStringLiteral("690"));
    press(button, QPointF(45, 5)); // height larger by 1: room at 694
    EXPECT_EQ(p.room.spotRect(1).h, 4);

    editor->edit("RmSpotWidthEdit")->setText(QStringLiteral("wide"));
    c.prompts.messages.clear();
    press(button, QPointF(55, 5));
    EXPECT_EQ(c.prompts.messages, QStringList{QStringLiteral("'wide' is not a valid integer value")});
    EXPECT_EQ(editor->edit("RmSpotXEdit")->text(), QStringLiteral("0"));
}

// The Actions panel's presence toggles send their lines and write theirs, on and off; the menu
// buttons "MP3 Controller" and "www Radio" show the sounds window in its two modes.
TEST(ToolGapsE2e, ActionsTogglesAndTheSoundsWindowsModes)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    tools::ui::LogForm *log = c.client->logWindow();
    struct Toggle {
        const char *button;
        QByteArray onTag, offTag;
        const char *onLine, *offLine;
    };
    const Toggle toggles[] = {
        {"BRBSpeedButton", "[BRB       ]", "[UNBRB     ]", "** You are brbing.", "** You are no longer brbing."},
        {"BYESpeedButton", "[BYEMODE   ]", "[UNBYEMODE ]", "** You are byebyeing.", "** You are no longer byebyeing."},
        {"HIDESpeedButton", "[HIDE      ]", "[UNHIDE    ]", "** You are hiding.", "** You are no longer hiding."},
    };
    for (const Toggle &t : toggles) {
        QAbstractButton *b = log->button(QString::fromLatin1(t.button));
        ASSERT_NE(b, nullptr) << t.button;
        b->click();
        EXPECT_TRUE(test::sent(c.server, t.onTag)) << t.button;
        EXPECT_TRUE(c.logged(QString::fromLatin1(t.onLine)));
        b->click();
        EXPECT_TRUE(test::sent(c.server, t.offTag)) << t.button;
        EXPECT_TRUE(c.logged(QString::fromLatin1(t.offLine)));
    }

    shell::ui::SoundsForm *sounds = c.windows->soundsForm();
    log->button(QStringLiteral("MP3sSpeedButton"))->click();
    EXPECT_TRUE(sounds->isVisible());
    EXPECT_EQ(sounds->windowTitle(), QStringLiteral("MP3s List"));
    log->button(QStringLiteral("RadioSpeedButton"))->click();
    EXPECT_TRUE(sounds->isVisible());
    EXPECT_EQ(sounds->windowTitle(), QStringLiteral("Web Radio Stations"));
}
