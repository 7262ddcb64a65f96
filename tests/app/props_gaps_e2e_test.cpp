// SPDX-License-Identifier: GPL-3.0-or-later
// In the running client: the importer's caption clicks, instruction lines and chat-line history;
// the props window's caption labels beside its icons; Edit Prop's delay; the F-key macro save
// shown in the log window's macro strip.
#include "running_client.h"

#include "app/props_window_control.h"
#include "avatars/prop_matrix.h"
#include "avatars/prop_set_file.h"
#include "avatars/ui/av_editor_form.h"
#include "avatars/ui/av_importer_form.h"
#include "avatars/ui/named_av_macros_form.h"
#include "connection/room_users.h"
#include "shell/ui/main_window.h"
#include "tools/ui/av_macro_strip.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace qo;

namespace {

// Labels have no click() of their own, so a caption click is sent as a left press and release at
// one point near the top left corner, where even a small label has room for it.
void click(QWidget *w)
{
    test::mouse(w, QEvent::MouseButtonPress, {2, 2});
    test::mouse(w, QEvent::MouseButtonRelease, {2, 2});
}

// Each caption puts its own slider back and no other; the background ones go to 128.
TEST(PropsGapsE2e, TheImportersCaptionClicksPutTheirSliderBack)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    auto *importer = c.windows->avImporterForm();
    ASSERT_NE(importer, nullptr);
    // Each row gives a caption's object name, the text it shows, the slider it belongs to and the
    // position a click restores. The numbered names say nothing about the pairing: StaticText10,
    // for example, belongs to RedBGGaugeBar.
    const struct {
        const char *caption, *text, *slider;
        int position;
    } cases[] = {
        {"StaticText2", "Bright:", "BrightnessAdjust", 128},  {"StaticText5", "Contr", "ContrastGaugeBar", 50},
        {"StaticText16", "Satur:", "SaturationGaugeBar", 50}, {"StaticText10", "R", "RedBGGaugeBar", 128},
        {"StaticText11", "G", "GreenBGGaugeBar", 128},        {"StaticText12", "B", "BlueBGGaugeBar", 128},
        {"StaticText3", "Cyan - Red", "RedAdjust", 128},      {"StaticText7", "Magenta-Green", "GreenAdjust", 128},
        {"StaticText9", "Yellow - Blue", "BlueAdjust", 128},  {"StaticText4", "Size", "sbScale", 500},
    };
    for (const auto &k : cases) {
        auto *label = importer->findChild<QLabel *>(QString::fromLatin1(k.caption));
        auto *slider = importer->findChild<QAbstractSlider *>(QString::fromLatin1(k.slider));
        ASSERT_NE(label, nullptr) << k.caption;
        ASSERT_NE(slider, nullptr) << k.slider;
        EXPECT_EQ(label->text(), QString::fromLatin1(k.text));
        // 7 is none of the positions in the table, so a caption that does nothing fails the check
        // below.
        slider->setValue(7);
        // PNGThreshold has no row in the table. It is put at 100 on each pass, and 100 is no row's
        // position either, so a click that resets more than its own slider is noticed here.
        auto *other = importer->findChild<QAbstractSlider *>(QStringLiteral("PNGThreshold"));
        other->setValue(100);
        click(label);
        EXPECT_EQ(slider->value(), k.position) << k.caption;
        EXPECT_EQ(other->value(), 100) << k.caption;
    }
    // The sliders were checked in the loop; these three show that the importer's own numbers
    // followed them. The values are what the loop left behind: 128, 128 and 500.
    EXPECT_EQ(importer->importer().redBg, 128);
    EXPECT_EQ(importer->importer().brightness, 128);
    EXPECT_EQ(importer->importer().scale, 500);
    // Reset keeps its own background value.
    importer->findChild<QAbstractButton *>(QStringLiteral("ResetAdjustmentsButton"))->click();
    // redBg stood at 128 from the caption click, so 127 shows that the reset button acted. The two
    // ways back differ by one and cannot share a constant.
    EXPECT_EQ(importer->importer().redBg, 127);

    // One label holds all the instruction lines, joined by newlines. The size is asserted first
    // because lines[7] would be out of range in a shorter list.
    const QStringList lines = importer->findChild<QLabel *>(QStringLiteral("InstructionLines"))->text().split('\n');
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], QStringLiteral("Click the Load button to open an image to make an AV from."));
    EXPECT_EQ(lines[7], QStringLiteral("That will send it to the Editor so you can remove its background."));
}

// Enter speaks the line; Up and Down walk the typed-line history shared with the main window.
TEST(PropsGapsE2e, TheImportersChatLineWalksTheSharedHistory)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    auto *importer = c.windows->avImporterForm();
    importer->show();
    auto *line = importer->findChild<QLineEdit *>(QStringLiteral("Edit1"));
    ASSERT_NE(line, nullptr);
    test::typeLine(line, QStringLiteral("first words"));
    ASSERT_TRUE(test::sent(c.server, "first words"));
    test::typeLine(line, QStringLiteral("second words"));
    ASSERT_TRUE(test::sent(c.server, "second words"));
    // Enter empties the edit, so the text seen after Up below comes from the history and is not
    // left over from typing.
    EXPECT_TRUE(line->text().isEmpty());
    // Only the key release is sent, without a press, so the walk has to be handled on release for
    // this test to pass.
    auto release = [&](int key) {
        QKeyEvent e(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(line, &e);
    };
    release(Qt::Key_Up);
    EXPECT_EQ(line->text(), QStringLiteral("second words"));
    release(Qt::Key_Up);
    EXPECT_EQ(line->text(), QStringLiteral("first words"));
    // The recalled line has its cursor at the end, so further typing continues it.
    EXPECT_EQ(line->cursorPosition(), line->text().size());
    // Down from the oldest shows it once more, then walks back to the newest.
    release(Qt::Key_Down);
    EXPECT_EQ(line->text(), QStringLiteral("first words"));
    release(Qt::Key_Down);
    EXPECT_EQ(line->text(), QStringLiteral("second words"));
}

// Edit Prop shows the prop's delay in the editor's delay label, which its save then stores.
TEST(PropsGapsE2e, EditPropHandsThePropsDelayToTheEditor)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(test::sent(c.server, "[MYAVFRAMES]"));
    avatars::PropRec slow;
    slow.setId("SLOW1");
    slow.setDelay(42);
    slow.setPixel(10, 10, {200, 0, 0, 255});
    // The prop goes straight into the set's file, past the props window, so the matrix has to be
    // moved to the set's end before the prop can be picked.
    ASSERT_TRUE(avatars::PropSetFile(c.dir.file("Default Prop Set.vps")).append(slow));
    QWidget *props = c.windows->window("PropsForm");
    props->show();
    avatars::PropMatrix &sets = c.client->parts().propsWindow->sets();
    // The order matters: lastProp() brings the end of the grown set into the matrix, then
    // pointAt() picks the cell under (60, 5). That is the second cell, where the appended prop
    // follows the set's default one.
    sets.lastProp();
    sets.pointAt({60, 5});
    props->findChild<QAbstractButton *>(QStringLiteral("EditProp"))->click();
    avatars::ui::AVEditorForm *editor = c.windows->avEditorForm();
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->findChild<QLabel *>(QStringLiteral("PropDelay"))->text(), QStringLiteral("42"));
    EXPECT_EQ(editor->editor().fields.delay, 42);
}

// What the client sent from line `from` on, without the round trips' answers and the periodic
// "[SCALE     ]" lines.
QList<QByteArray> linesFrom(test::TestServer &server, int from)
{
    // Works on the lines received up to the call. A caller who wants to be sure that nothing more
    // is on its way runs roundTrip() first. A `from` at or past the end gives an empty list.
    QList<QByteArray> out;
    const auto all = server.received();
    for (int i = from; i < all.size(); ++i)
        if (!all[i].line.contains("sync") && !all[i].line.startsWith("[SCALE     ]"))
            out << all[i].line;
    return out;
}

// Every icon of the operations has its caption beside it, and a click on the caption runs the
// icon's operation.
TEST(PropsGapsE2e, ThePropsWindowsCaptionsBesideTheIconsRunTheirOperation)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(test::sent(c.server, "[MYAVFRAMES]"));
    avatars::PropRec hat;
    hat.setId("HAT1");
    hat.setPixel(10, 10, {200, 0, 0, 255});
    ASSERT_TRUE(avatars::PropSetFile(c.dir.file("Default Prop Set.vps")).append(hat));
    QWidget *props = c.windows->window("PropsForm");
    props->show();
    // The icons' object names paired with their captions. The two can differ: "PutProp" reads "Add
    // Props", while "AddProp" reads "Add Prop".
    const std::pair<const char *, const char *> captions[] = {
        {"WearProp", "Wear Prop"},          {"AddProp", "Add Prop"},
        {"GetNaked2", "Naked"},             {"PutProp", "Add Props"},
        {"PutProp2", "Add to 2nd Propset"}, {"SwapPropToLeft", "Swap Left"},
        {"SwapPropToRight", "Swap Right"},  {"CopyTo2ndPropSet", "Copy To 2nd Propset"},
        {"DeleteProp", "Delete Prop"},      {"InsertProp", "Insert Props"},
        {"NamedAVMacros", "Named AVs"},     {"MakeAV", "Make Props"},
        {"EditProp", "Edit Prop"},          {"SaveProp", "Save Prop"},
        {"LoadPropSet2", "Load 2nd Prop Set"}, {"Show2ndPropSet", "2nd Prop Set"},
    };
    for (const auto &[icon, caption] : captions) {
        ASSERT_NE(props->findChild<QAbstractButton *>(QString::fromLatin1(icon)), nullptr) << icon;
        // A caption label is named after its icon with "Label" added, so WearProp has
        // WearPropLabel.
        auto *label = props->findChild<QLabel *>(QString::fromLatin1(icon) + QStringLiteral("Label"));
        ASSERT_NE(label, nullptr) << icon;
        EXPECT_EQ(label->text(), QString::fromLatin1(caption));
    }
    auto label = [&](const char *icon) {
        return props->findChild<QLabel *>(QString::fromLatin1(icon) + QStringLiteral("Label"));
    };
    avatars::PropMatrix &sets = c.client->parts().propsWindow->sets();
    sets.lastProp();
    sets.pointAt({60, 5});
    // Taken just before the click, so the lines of the start-up stay out of the comparison.
    int from = int(c.server.received().size());
    click(label("WearProp"));
    ASSERT_TRUE(test::sent(c.server, "HAT1|"));
    // The awaited line is already there; the round trip gives any surplus line time to arrive
    // before the count of two is checked.
    c.roundTrip();
    QList<QByteArray> lines = linesFrom(c.server, from);
    ASSERT_EQ(lines.size(), 2) << lines.join("\n").constData();
    // Wearing replaces what is worn, so the naked line has to come before the frames line. In the
    // other order the new prop would be taken off again.
    EXPECT_EQ(lines[0], QByteArray("[NAKED PROP]"));
    EXPECT_TRUE(lines[1].endsWith("HAT1|"));

    from = int(c.server.received().size());
    click(label("GetNaked2"));
    c.roundTrip();
    // Undressing sends the tag padded with blanks, and nothing else. It is not the "[NAKED PROP]"
    // that goes ahead of a newly worn prop.
    EXPECT_EQ(linesFrom(c.server, from), QList<QByteArray>{"[NAKED     ]"});

    click(label("NamedAVMacros"));
    EXPECT_TRUE(c.windows->namedAvMacrosForm()->isVisible());
    click(label("MakeAV"));
    EXPECT_TRUE(c.windows->avImporterForm()->isVisible());
    // Only a change of height is checked below, not its direction or amount.
    const int height = props->height();
    click(label("Show2ndPropSet"));
    EXPECT_NE(props->height(), height);
    // A right click on a caption does nothing.
    test::mouse(label("Show2ndPropSet"), QEvent::MouseButtonRelease, {2, 2}, Qt::RightButton);
    // Had the right click switched the second set off again, the height would be back at its first
    // value.
    EXPECT_NE(props->height(), height);
}

// Ctrl+F4 keeps my worn AV as macro 4, and the log window's macro strip shows it in cell 4.
TEST(PropsGapsE2e, AnFKeyMacroSaveShowsInTheLogWindowsMacroStrip)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(test::sent(c.server, "[MYAVFRAMES]"));
    connection::RoomUsers &users = c.client->users();
    // at() gives null until my own user is known, and the checks at the end dereference its
    // result.
    ASSERT_TRUE(test::waitUntil([&] { return users.at(users.myUserIndex()) != nullptr; }));
    avatars::PropRec red;
    red.setId("RED1");
    // The whole 224 by 224 area gets one colour, so the prop scaled down to a small cell is still
    // exactly that red at its middle.
    for (int y = 0; y < 224; ++y)
        for (int x = 0; x < 224; ++x)
            red.setPixel(x, y, {220, 0, 0, 255});
    ASSERT_TRUE(avatars::PropSetFile(c.dir.file("Default Prop Set.vps")).append(red));
    avatars::PropMatrix &sets = c.client->parts().propsWindow->sets();
    sets.lastProp();
    sets.pointAt({60, 5});
    c.client->parts().propsWindow->wearSelected();
    ASSERT_TRUE(test::sent(c.server, "RED1|"));
    auto *strip = c.client->logWindow()->findChild<tools::ui::AvMacroStrip *>(QStringLiteral("AVMacrosImage"));
    ASSERT_NE(strip, nullptr);
    // Cells are 16 pixels wide, so cell 4 starts at 3 * 16 = 48. copy() makes a separate image,
    // which later painting of the strip does not change.
    const QImage before = strip->picture().copy(48, 0, 16, 16);
    QWidget *chat = c.windows->mainWindow()->chatLine();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F4, Qt::ControlModifier);
    QCoreApplication::sendEvent(chat, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F4, Qt::ControlModifier);
    QCoreApplication::sendEvent(chat, &release);
    // Macros count from 0, so F4 is index 3. Prop numbers in a macro count from 1, while the worn
    // AV's props array counts from 0: propId(1) matches props[0].
    ASSERT_EQ(c.client->parts().shell.avMacros[3].propCount(), 1);
    EXPECT_EQ(c.client->parts().shell.avMacros[3].propId(1), users.at(users.myUserIndex())->av.props[0].id());
    EXPECT_NE(strip->picture().copy(48, 0, 16, 16), before);
    // x 56 is the middle of cell 4 (48 + 8) and x 40 the middle of cell 3 (32 + 8). The first must
    // be red and the second not, which catches a macro painted one cell too far left.
    EXPECT_EQ(strip->picture().pixel(56, 8), qRgb(220, 0, 0));
    EXPECT_NE(strip->picture().pixel(40, 8), qRgb(220, 0, 0));
}

} // namespace
