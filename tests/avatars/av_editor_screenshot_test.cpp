// SPDX-License-Identifier: GPL-3.0-or-later
// The AV editor offscreen in a fixed state that touches every panel, against a committed
// reference: the editor's pictures pixel for pixel, the chrome and the preview's text within 1
// per channel.
//
// To rewrite the reference on purpose, run the test with QO_WRITE_REFERENCE=1; on a mismatch the
// actual picture and a diff are saved in the current folder.
#include "av_editor_test_support.h"

#include "avatars/ui/av_editor_form.h"
#include "platform/screen_grabber.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qo::avatars;

namespace {

// Puts an editor window into one fixed state, renders it offscreen and compares it with a stored
// picture pixel by pixel. buildFixedState paints, draws and sets anchors through the editor's own
// calls; the form is then refreshed, grabbed and converted to the reference's format. Rectangles
// of the picture widgets decide which pixels must be equal and which may differ slightly. The
// state must stay free of random or changing input, and any change to its steps needs a new
// reference.
class NoScreen final : public qo::platform::ScreenGrabber {
public:
    bool readsOtherWindows() const override { return false; }
    std::optional<QImage> grab(const QRect &) override { return std::nullopt; }
};

void buildFixedState(AvEditor &e)
{
    EditorImages &im = e.images;
    // Red and green carry the position, so each prop pixel has its own colour and a shift by even
    // one pixel changes the result. Alpha runs from 128 in the top row to 239 in the bottom one.
    for (int y = 0; y < 224; ++y)
        for (int x = 0; x < 224; ++x)
            im.paintBlock(x, y, qRgba(x, y, 255 - x, 128 + y / 2));
    auto click = [&](int px, int py) {
        e.tools.press(3 * px + 1, 3 * py + 1, MouseButton::Left);
        e.tools.release(3 * px + 1, 3 * py + 1, MouseButton::Left);
    };
    e.colour.red = 255;
    e.colour.green = 255;
    e.colour.blue = 0;
    e.chooseTool(ToolMode::Rectangle);
    e.tools.press(30, 30, MouseButton::Left);
    e.tools.release(150, 120, MouseButton::Left);
    e.colour.blue = 255;
    e.chooseTool(ToolMode::Line);
    e.tools.press(300, 30, MouseButton::Left);
    e.tools.release(600, 400, MouseButton::Left);
    e.colour.red = 0;
    e.chooseTool(ToolMode::Polygon);
    click(20, 150);
    click(90, 160);
    click(50, 215);
    // Copied after the shapes are drawn, because the preview is built on the full-size image and
    // would otherwise lack them.
    e.copyCanvasToFullSize();
    e.fields.anchors = {40, 120, 150, 60, 30, 20, 170};
    e.moveBlobView(100, 40);
    e.chooseTool(ToolMode::Magnifier);
    e.tools.release(3 * 40, 3 * 100, MouseButton::Left);
    // Prop pixel (100, 50) lies outside the drawn shapes, so the colour picked is the gradient's:
    // (100, 50, 155) with alpha 128 + 25 = 153.
    e.tools.release(3 * 100, 3 * 50, MouseButton::Other); // pick a colour
    e.colourChanged();
    e.redrawPreview();
}

// Compares each channel on its own, so differences do not add up; alpha is ignored, as both
// pictures are RGB32 by then.
bool close(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1 &&
           std::abs(qBlue(a) - qBlue(b)) <= 1;
}

TEST(AvEditorScreenshot, FixedStateMatchesTheReference)
{
    qo::test::RecordingEditorHost host;
    qo::test::FakePictureChooser chooser;
    NoScreen screen;
    QTemporaryDir dir;
    ui::AVEditorForm form(host, &chooser, dir.path(), &screen);
    buildFixedState(form.editor());
    form.refresh();
    const QImage shot = form.grab().toImage().convertToFormat(QImage::Format_RGB32);

    const QString reference = QStringLiteral(QO_AVATARS_TEST_DATA "/av_editor.png");
    // Writing ends in a skip rather than a pass, so a run that compared nothing is not counted as
    // a success.
    if (qEnvironmentVariableIsSet("QO_WRITE_REFERENCE")) {
        ASSERT_TRUE(shot.save(reference));
        GTEST_SKIP() << "reference written";
    }
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
    // This also catches a reference that could not be loaded: it gives a null image of size 0 x 0.
    // The loop below reads both pictures at the same positions and relies on equal sizes.
    ASSERT_EQ(expected.size(), shot.size());

    // The pictures that must match exactly, in window coordinates.
    QList<QRect> exact;
    for (const char *name : {"AVExpandedImage32", "MagGlassImage32", "BlobEditImage32", "PaletteSelectGrid",
                             "ActiveColorImage32", "ShowBrushSizeImage32"}) {
        const QWidget *w = form.findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        // Mapped to the form because a widget's own position is relative to its parent, while the
        // grab starts at the form's corner.
        exact << QRect(w->mapTo(&form, QPoint(0, 0)), w->size());
    }
    QImage diff(shot.size(), QImage::Format_RGB32);
    // A new QImage has undefined content, so it is cleared before the differing pixels are marked
    // in red.
    diff.fill(Qt::black);
    int wrong = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb a = shot.pixel(x, y), b = expected.pixel(x, y);
            const bool inExact = std::any_of(exact.begin(), exact.end(), [&](const QRect &r) { return r.contains(x, y); });
            // A pixel inside any listed rectangle must be equal; elsewhere 127 against 128 passes
            // and 126 against 128 counts as wrong.
            if (inExact ? a != b : !close(a, b)) {
                // Counting goes on after the first mismatch, so the saved diff shows the full
                // extent of the change.
                ++wrong;
                diff.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    if (wrong) {
        shot.save(QDir::current().filePath(QStringLiteral("av_editor_actual.png")));
        diff.save(QDir::current().filePath(QStringLiteral("av_editor_diff.png")));
    }
    EXPECT_EQ(wrong, 0) << "see av_editor_actual.png and av_editor_diff.png in " << qPrintable(QDir::currentPath());
}

} // namespace
