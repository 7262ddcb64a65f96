// SPDX-License-Identifier: GPL-3.0-or-later
// The AV editor window: its keys click the buttons that carry them, the caption strip, and the
// Show Alpha toggle of the tool group.
#include "av_editor_test_support.h"

#include "avatars/ui/av_editor_form.h"
#include "platform/screen_grabber.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace qo::avatars;

namespace {

// Drives a complete editor window with key presses and button clicks, then reads the outcome from
// the canvas, the tool mode, the buttons and the host's counters. FormFixture builds a new window
// over recording fakes for each test and finds buttons by object name. Screen grabs are answered
// with no picture, so the results do not depend on the desktop. Key events are sent directly
// rather than queued, so an expectation can follow on the next line without running an event loop.
class NoScreen final : public qo::platform::ScreenGrabber {
public:
    bool readsOtherWindows() const override { return false; }
    std::optional<QImage> grab(const QRect &) override { return std::nullopt; }
};

struct FormFixture {
    qo::test::RecordingEditorHost host;
    qo::test::FakePictureChooser chooser;
    NoScreen screen;
    QTemporaryDir dir;
    // Declared after the host, chooser, folder and grabber because it is given references or
    // pointers to them; members are destroyed in reverse order, so the form goes first.
    ui::AVEditorForm form{host, &chooser, dir.path(), &screen};
    AvEditor &e = form.editor();

    void key(QWidget *to, int k, Qt::KeyboardModifiers mods)
    {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QCoreApplication::sendEvent(to, &press);
    }
    QAbstractButton *button(const char *name) { return form.findChild<QAbstractButton *>(QString::fromLatin1(name)); }
};

TEST(AvEditorForm, KeysMoveFlipAndUndoThroughTheirButtons)
{
    FormFixture f;
    f.e.images.paintBlock(10, 20, 0xFFFFFFFFu);
    QWidget *line = f.form.findChild<QLineEdit *>(QStringLiteral("Edit1"));
    // Sent to the text field rather than the form, so this also checks that a shifted arrow still
    // moves the picture while Edit1 is the target: x goes from 10 to 0.
    f.key(line, Qt::Key_Left, Qt::ShiftModifier); // ten pixels left
    EXPECT_EQ(f.e.images.propPixel(0, 20), 0xFFFFFFFFu);
    f.key(&f.form, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(f.e.images.propPixel(1, 20), 0xFFFFFFFFu);
    f.key(&f.form, Qt::Key_H, Qt::ControlModifier);
    // The flip mirrors across the 224-pixel width, so x 1 becomes 223 - 1 = 222.
    EXPECT_EQ(f.e.images.propPixel(222, 20), 0xFFFFFFFFu);
    f.key(&f.form, Qt::Key_U, Qt::ControlModifier);
    // Undo takes back just the flip; both moves stay, so the pixel returns to x 1, not to 10.
    EXPECT_EQ(f.e.images.propPixel(1, 20), 0xFFFFFFFFu);
    EXPECT_TRUE(f.form.keySwallow());
    f.key(&f.form, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(f.host.importerShown, 1);
}

TEST(AvEditorForm, CaptionStripCaptionsAndVisibility)
{
    FormFixture f;
    QStringList captions;
    for (const char *name : {"JvCaptionButtonErase", "JvCaptionButtonDraw", "JvCaptionButtonLine",
                             "JvCaptionButtonRectangle", "JvCaptionButtonPolygon", "JvCaptionButtonFill",
                             "JvCaptionButtonUndo", "JvCaptionButtonSave"}) {
        ASSERT_NE(f.button(name), nullptr) << name;
        captions << f.button(name)->text();
    }
    EXPECT_EQ(captions, (QStringList{"ERASE MODE", "DRAW", "LINE", "BOX", "POLYGON", "FILL", "UNDO", "SAVE"}));
    f.button("JvCaptionButtonRectangle")->click();
    EXPECT_EQ(f.e.tools.mode, ToolMode::Rectangle);
    EXPECT_TRUE(f.button("RectangleModeButton")->isChecked());
    f.form.setCaptionButtons(false, -40);
    // isHidden reports an explicit hide; isVisible would also be false merely because the window
    // was never shown.
    EXPECT_TRUE(f.button("JvCaptionButtonSave")->isHidden());
}

TEST(AvEditorForm, ShowAlphaDownThenUpAndAToolReleasesIt)
{
    FormFixture f;
    f.e.images.paintBlock(0, 0, 0x40FF0000u);
    QAbstractButton *showAlpha = f.button("AVedSpeedButton9");
    ASSERT_NE(showAlpha, nullptr);
    showAlpha->click();
    // The alpha 0x40 is shown as an opaque grey with 0x40 in each colour channel.
    EXPECT_EQ(f.e.images.propPixel(0, 0), 0xFF404040u);
    showAlpha->click();
    EXPECT_EQ(f.e.images.propPixel(0, 0), 0x40FF0000u);
    showAlpha->click();
    f.button("LineModeButton")->click();
    EXPECT_FALSE(showAlpha->isChecked());
    // Choosing a tool releases the button but does not bring the colours back: the grey stays on
    // the canvas, unlike after the second click above.
    EXPECT_EQ(f.e.images.propPixel(0, 0), 0xFF404040u);
}

} // namespace
