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
        slider->setValue(7);
        auto *other = importer->findChild<QAbstractSlider *>(QStringLiteral("PNGThreshold"));
        other->setValue(100);
        click(label);
        EXPECT_EQ(slider->value(), k.position) << k.caption;
        EXPECT_EQ(other->value(), 100) << k.caption;
    }
    EXPECT_EQ(importer->importer().redBg, 128);
    EXPECT_EQ(importer->importer().brightness, 128);
    EXPECT_EQ(importer->importer().scale, 500);
    // Reset keeps its own background value.
    importer->findChild<QAbstractButton *>(QStringLiteral("ResetAdjustmentsButton"))->click();
    EXPECT_EQ(importer->importer().redBg, 127);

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
    EXPECT_TRUE(line->text().isEmpty());
    auto release = [&](int key) {
        QKeyEvent e(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(line, &e);
    };
    release(Qt::Key_Up);
    EXPECT_EQ(line->text(), QStringLiteral("second words"));
    release(Qt::Key_Up);
    EXPECT_EQ(line->text(), QStringLiteral("first words"));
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
    ASSERT_TRUE(avatars::PropSetFile(c.dir.file("Default Prop Set.vps")).append(slow));
    QWidget *props = c.windows->window("PropsForm");
    props->show();
    avatars::PropMatrix &sets = c.client->parts().propsWindow->sets();
    sets.lastProp();
    sets.pointAt({60, 5});
    props->findChild<QAbstractButton *>(QStringLiteral("EditProp"))->click();
    avatars::ui::AVEditorForm *editor = c.windows->avEditorForm();
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->findChild<QLabel *>(QStringLiteral("PropDelay"))->text(), QStringLiteral("42"));
    EXPECT_EQ(editor->editor().fields.delay, 42);
}

} // namespace
