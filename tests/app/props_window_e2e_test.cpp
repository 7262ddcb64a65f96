// SPDX-License-Identifier: GPL-3.0-or-later
// The props window in the running client, end to end: shown by Ctrl+P, the caption strip's AVS,
// the log window's "Prop Sets" and a task button; a double click in its matrix wears that prop
// alone; the log window's "Naked" and "Save AV"; a named AV saved and worn from the named AV
// macros window; the AV editor's append shown at the matrix end.
#include "running_client.h"

#include "app/props_window_control.h"
#include "avatars/prop_matrix.h"
#include "avatars/prop_set_file.h"
#include "avatars/ui/av_editor_form.h"
#include "avatars/ui/av_importer_form.h"
#include "support/fakes/fake_picture_chooser.h"
#include "avatars/ui/named_av_macros_form.h"
#include "avatars/ui/props_form.h"
#include "connection/room_users.h"
#include "room/own_av.h"
#include "shell/ui/main_window.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

using namespace qo;

namespace {

using test::sent;
using test::waitUntil;

avatars::PropRec prop(const QByteArray &id)
{
    avatars::PropRec p;
    p.setId(id);
    p.setPixel(10, 10, {200, 0, 0, 255});
    return p;
}

// What the client sent from line `from` on, without the round trips' answers and the periodic
// "[SCALE     ]" lines.
QList<QByteArray> linesFrom(test::TestServer &server, int from)
{
    QList<QByteArray> out;
    const auto all = server.received();
    for (int i = from; i < all.size(); ++i)
        if (!all[i].line.contains("sync") && !all[i].line.startsWith("[SCALE     ]"))
            out << all[i].line;
    return out;
}

void key(QWidget *to, int key, Qt::KeyboardModifiers mods)
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QCoreApplication::sendEvent(to, &release);
}

QAbstractButton *logButton(test::RunningClient &c, const char *name)
{
    return c.windows->logForm()->findChild<QAbstractButton *>(QString::fromLatin1(name));
}

// The active set with the default prop and HAT1, shown in a started client.
struct PropsClient {
    test::RunningClient c;
    void start()
    {
        ASSERT_NO_FATAL_FAILURE(c.start());
        ASSERT_TRUE(sent(c.server, "[MYAVFRAMES]"));
        c.roundTrip();
        avatars::PropSetFile set(c.dir.file("Default Prop Set.vps"));
        ASSERT_EQ(set.count(), 1); // written with the props window
        ASSERT_TRUE(set.append(prop("HAT1")));
    }
    QWidget *props() { return c.windows->window("PropsForm"); }
    avatars::PropMatrix &sets() { return c.client->parts().propsWindow->sets(); }
};

} // namespace

TEST(PropsWindowE2e, ShownByCtrlPTheCaptionStripTheLogWindowAndATaskButton)
{
    test::RunningClient c;
    c.settings = "TASK1= 3\r\n";
    ASSERT_NO_FATAL_FAILURE(c.start());
    QWidget *props = c.windows->window("PropsForm");
    ASSERT_NE(props, nullptr);
    EXPECT_TRUE(props->isWindow());
    EXPECT_EQ(props->parentWidget(), nullptr);
    EXPECT_TRUE(c.dir.read("QoStartUpLog.txt").contains("Opening Prop Set..."));
    key(c.windows->mainWindow()->chatLine(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(props->isVisible());
    EXPECT_EQ(props->windowTitle(), QStringLiteral("Prop Sets [(1/1)] [(1/1)] Double Click a prop to wear it, "
                                                   "Right Click to wear additional props."));
    // The set list: the default set and one empty row.
    auto *grid = props->findChild<QTableWidget *>(QStringLiteral("vpsGrid"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Default Prop Set.vps"));
    props->hide();
    c.windows->mainWindow()->captionButton("JvCaptionButtonAVs")->click();
    EXPECT_TRUE(props->isVisible());
    props->hide();
    logButton(c, "PropSetsSpeedButton")->click();
    EXPECT_TRUE(props->isVisible());
    props->hide();
    logButton(c, "TaskSpeedButton1")->click();
    EXPECT_TRUE(props->isVisible());
}

TEST(PropsWindowE2e, ADoubleClickInTheMatrixWearsThatPropAloneAfterTheNakedLine)
{
    PropsClient t;
    ASSERT_NO_FATAL_FAILURE(t.start());
    test::RunningClient &c = t.c;
    t.props()->show();
    t.props()->findChild<QAbstractButton *>(QStringLiteral("LastProp1"))->click();
    EXPECT_TRUE(t.props()->windowTitle().contains(QStringLiteral("[(1/2)]")));
    auto *matrix = t.props()->findChild<QWidget *>(QStringLiteral("PropMatrix"));
    ASSERT_NE(matrix, nullptr);
    const int from = int(c.server.received().size());
    test::mouse(matrix, QEvent::MouseButtonPress, {60, 5});
    test::mouse(matrix, QEvent::MouseButtonRelease, {60, 5});
    test::mouse(matrix, QEvent::MouseButtonDblClick, {60, 5});
    ASSERT_TRUE(sent(c.server, "HAT1|"));
    c.roundTrip();
    const QList<QByteArray> lines = linesFrom(c.server, from);
    ASSERT_EQ(lines.size(), 2) << lines.join("\n").constData();
    EXPECT_EQ(lines[0], QByteArray("[NAKED PROP]"));
    EXPECT_TRUE(lines[1].startsWith("[MYAVFRAMES]"));
    EXPECT_TRUE(lines[1].endsWith("HAT1|"));
    EXPECT_EQ(lines[1].count('|'), 1);
    EXPECT_TRUE(QFileInfo::exists(c.dir.file("Cache/HAT1.prp")));
    connection::RoomUsers &users = c.client->users();
    EXPECT_EQ(users[users.myUserIndex()].av.frameCount, 1);
}

TEST(PropsWindowE2e, TheLogWindowsNakedSendsItsLineOnlyAndSaveAvSaysSavedOnlyAfterASave)
{
    PropsClient t;
    ASSERT_NO_FATAL_FAILURE(t.start());
    test::RunningClient &c = t.c;
    int from = int(c.server.received().size());
    logButton(c, "NakedSpeedButton")->click();
    c.roundTrip();
    EXPECT_EQ(linesFrom(c.server, from), QList<QByteArray>{"[NAKED     ]"});
    // Naked: nothing to store, no success line.
    logButton(c, "SaveAVSpeedButton")->click();
    EXPECT_FALSE(c.logged(QStringLiteral("AV Saved To Prop Set.")));
    EXPECT_EQ(avatars::PropSetFile(c.dir.file("Default Prop Set.vps")).count(), 2);
    // Wearing HAT1 and saving appends it; the matrix shows the set's end.
    t.sets().selCell = 1;
    c.client->parts().propsWindow->addSelected();
    ASSERT_TRUE(sent(c.server, "HAT1|"));
    logButton(c, "SaveAVSpeedButton")->click();
    EXPECT_TRUE(c.logged(QStringLiteral("AV Saved To Prop Set.")));
    EXPECT_EQ(avatars::PropSetFile(c.dir.file("Default Prop Set.vps")).count(), 3);
    EXPECT_EQ(t.sets().last, 2);
    EXPECT_TRUE(t.props()->windowTitle().contains(QStringLiteral("[(1/3)]")));
}

TEST(PropsWindowE2e, ANamedAvSavedThenWornFromTheNamedAvWindowRoundTrips)
{
    PropsClient t;
    ASSERT_NO_FATAL_FAILURE(t.start());
    test::RunningClient &c = t.c;
    t.sets().lastProp();
    t.sets().selCell = 1;
    c.client->parts().propsWindow->wearSelected();
    ASSERT_TRUE(sent(c.server, "HAT1|"));
    ASSERT_TRUE(c.client->parts().ownAv->saveNamedAvMacro(QStringLiteral("Party")));
    logButton(c, "NakedSpeedButton")->click();
    c.roundTrip();

    t.props()->show();
    t.props()->findChild<QAbstractButton *>(QStringLiteral("NamedAVMacros"))->click();
    auto *named = c.windows->namedAvMacrosForm();
    ASSERT_NE(named, nullptr);
    EXPECT_TRUE(named->isVisible());
    QListWidget *list = named->list();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Party.avd"));
    const int from = int(c.server.received().size());
    list->setCurrentRow(0);
    emit list->itemDoubleClicked(list->item(0));
    ASSERT_TRUE(sent(c.server, "HAT1|"));
    c.roundTrip();
    const QList<QByteArray> lines = linesFrom(c.server, from);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("[MYAVFRAMES]"));
    EXPECT_TRUE(lines[0].endsWith("HAT1|"));
}

TEST(PropsWindowE2e, EditPropHandsTheSelectedPropToTheAvEditor)
{
    PropsClient t;
    ASSERT_NO_FATAL_FAILURE(t.start());
    test::RunningClient &c = t.c;
    t.props()->show();
    t.sets().lastProp();
    t.sets().pointAt({60, 5});
    t.props()->findChild<QAbstractButton *>(QStringLiteral("EditProp"))->click();
    avatars::ui::AVEditorForm *editor = c.windows->avEditorForm();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->editor().images.fullSize.pixel(10, 10), qRgba(200, 0, 0, 255));
}

// The importer loads a picture through the faked chooser; AVGrid1 with the clip at the view's
// origin appends the four tiles that hold picture (5, 6, 8, 9), and the props window shows them
// at the matrix end. Its live preview follows the clip on the tick.
TEST(PropsWindowE2e, TheImporterLoadsAPictureAndItsTileButtonAppendsTheNonFlatTiles)
{
    test::FakePictureChooser chooser;
    PropsClient t;
    t.c.adjustOptions = [&](app::ClientOptions &o) { o.pictureChooser = &chooser; };
    ASSERT_NO_FATAL_FAILURE(t.start());
    test::RunningClient &c = t.c;
    QImage picture(672, 672, QImage::Format_ARGB32);
    for (int y = 0; y < 672; ++y)
        for (int x = 0; x < 672; ++x)
            picture.setPixel(x, y, qRgb(x % 251, y % 241, (x * y) % 239));
    const QString file = c.dir.file("fixture.png");
    ASSERT_TRUE(picture.save(file));
    chooser.opens = {avatars::ChosenFile{file, 1}};

    t.props()->show();
    t.props()->findChild<QAbstractButton *>(QStringLiteral("MakeAV"))->click();
    auto *importer = c.windows->avImporterForm();
    ASSERT_TRUE(importer->isVisible());
    importer->findChild<QAbstractButton *>(QStringLiteral("LoadButton"))->click();
    EXPECT_TRUE(importer->importer().pictureLoaded);
    EXPECT_FALSE(importer->importer().loadInProgress);
    // The tick renders the clip while the window shows.
    ASSERT_TRUE(waitUntil([&] { return importer->importer().clip().pixel(10, 20) == qRgb(10, 20, 200 % 239); }));

    const int before = avatars::PropSetFile(c.dir.file("Default Prop Set.vps")).count();
    importer->findChild<QAbstractButton *>(QStringLiteral("AVGrid1"))->click();
    avatars::PropSetFile set(c.dir.file("Default Prop Set.vps"));
    ASSERT_EQ(set.count(), before + 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(set.read(before + i)->gridPos(), (std::array<int, 4>{5, 6, 8, 9}[std::size_t(i)]));
    EXPECT_EQ(t.sets().last, before + 3);
    EXPECT_TRUE(t.props()->windowTitle().contains(QStringLiteral("/%1)]").arg(before + 4)));
    EXPECT_EQ(importer->importer().clipOriginX, 0);

    // A file Qt cannot read: the error box, the source kept, the load over.
    c.dir.write(QStringLiteral("broken.png"), "not a picture");
    chooser.opens = {avatars::ChosenFile{c.dir.file("broken.png"), 1}};
    importer->findChild<QAbstractButton *>(QStringLiteral("LoadButton"))->click();
    EXPECT_FALSE(c.prompts.messages.isEmpty());
    EXPECT_FALSE(importer->importer().loadInProgress);
    EXPECT_EQ(importer->importer().source().size(), QSize(672, 672));
}

// A script that appends to the active set moves the props window to the set's end.
TEST(PropsWindowE2e, AScriptsAppendShowsAtTheMatrixEnd)
{
    test::RunningClient c;
    c.dir.write("Scripts/LoggedOn.pas", "begin\r\n  SaveAVFrameToPropSet(1);\r\nend.\r\n");
    ASSERT_NO_FATAL_FAILURE(c.start());
    avatars::PropMatrix &sets = c.client->parts().propsWindow->sets();
    ASSERT_TRUE(waitUntil([&] { return avatars::PropSetFile(c.dir.file("Default Prop Set.vps")).count() == 2; }));
    EXPECT_TRUE(waitUntil([&] { return sets.last == 1; }));
    EXPECT_TRUE(c.windows->window("PropsForm")->windowTitle().contains(QStringLiteral("[(1/2)]")));
}

// The percentage buttons set the size slider to five times their percentage and render the view.
TEST(PropsWindowE2e, TheImportersPercentageButtonsSetTheScale)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    auto *importer = c.windows->avImporterForm();
    const struct {
        const char *button;
        int scale;
    } cases[] = {{"ResizeThirdSizeButton", 167}, {"ResizetwothirdsButton", 333}, {"ResizeButton6", 25},
                 {"ResizeButton5", 1000}};
    for (const auto &k : cases) {
        auto *b = importer->findChild<QAbstractButton *>(QString::fromLatin1(k.button));
        ASSERT_NE(b, nullptr) << k.button;
        b->click();
        EXPECT_EQ(importer->importer().scale, k.scale) << k.button;
    }
    EXPECT_EQ(importer->findChildren<QAbstractButton *>(QRegularExpression(QStringLiteral("^Resize"))).size(), 32);
}
