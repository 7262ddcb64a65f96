// SPDX-License-Identifier: GPL-3.0-or-later
// The AV editor's undo, transforms, copies, blob window, small controls and "To Props".
#include "av_editor_test_support.h"

#include "avatars/prop_image.h"
#include "avatars/prop_set_file.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qo::avatars;
using qo::test::EditorFixture;
using qo::test::paintGrid;
using qo::test::readGrid;

namespace {

// The white block is painted straight on the canvas, so it belongs to the undo point that the
// click takes before drawing. Red at (2, 2) then goes while white at (1, 1) stays, and a second
// undo gives the same picture again, since undoing does not use the point up.
TEST(EditorUndo, OneLevelKeptAcrossRepeatsAndNothingBeforeTheFirstPoint)
{
    EditorFixture f;
    f.images.paintBlock(1, 1, 0xFFFFFFFFu);
    // Without an undo point this must leave the canvas alone; restoring an unset picture here
    // would wipe the white block.
    f.editor.undo(); // no undo point yet
    EXPECT_EQ(f.images.propPixel(1, 1), 0xFFFFFFFFu);

    f.useColour(0xFFFF0000u);
    f.click(2, 2);
    f.editor.undo();
    f.editor.undo();
    EXPECT_EQ(readGrid(f.images, {1, 1}, 2, 2), (QStringList{"W.", ".."}));
    EXPECT_TRUE(f.images.undoReady);
}

// On the canvas the marker is red 1, green 0, blue 0; in the stored planes it gets blue 1 as well.
// Its alpha is kept, 255 for "M" and 100 for "m", so the rule goes by colour and not by opacity.
TEST(EditorUndo, SnapshotStoresTheMarkerAsOneZeroOne)
{
    EditorFixture f;
    paintGrid(f.images, {0, 0}, {"Mm"});
    f.images.snapshot();
    EXPECT_EQ(f.images.prop.pixel(0, 0), (PlanePixel{1, 0, 1, 255}));
    EXPECT_EQ(f.images.prop.pixel(1, 0), (PlanePixel{1, 0, 1, 100}));
}

struct TransformCase {
    Transform t;
    // Coordinates run from 0 to 223, so a mirrored or turned axis gives 223 minus the old value:
    // 223 - 10 = 213 and 223 - 20 = 203. A left turn maps (x, y) to (y, 223 - x), a right turn to
    // (223 - y, x).
    QPoint to; // where prop pixel (10, 20) lands
};

class EditorTransforms : public ::testing::TestWithParam<TransformCase> {};

TEST_P(EditorTransforms, MovesThePixelAsTheTableSays)
{
    EditorFixture f;
    f.images.paintBlock(10, 20, 0xFFFFFFFFu);
    f.editor.transform(GetParam().t);
    EXPECT_EQ(f.images.propPixel(GetParam().to.x(), GetParam().to.y()), 0xFFFFFFFFu);
    // The old place must turn black, which tells a move of the whole picture from a copy of the
    // pixel.
    EXPECT_EQ(f.images.propPixel(10, 20), 0xFF000000u);
}

INSTANTIATE_TEST_SUITE_P(Table, EditorTransforms,
                         ::testing::Values(TransformCase{Transform::RotateLeft, {20, 213}},
                                           TransformCase{Transform::RotateRight, {203, 10}},
                                           TransformCase{Transform::MirrorX, {213, 20}},
                                           TransformCase{Transform::MirrorY, {10, 203}},
                                           TransformCase{Transform::MoveLeft, {9, 20}},
                                           TransformCase{Transform::MoveUp, {10, 19}},
                                           TransformCase{Transform::MoveDown, {10, 21}},
                                           TransformCase{Transform::MoveRight, {11, 20}}));

// The transforms wrap round and lose no pixels, so four quarter turns or 224 single steps end
// where they began. Markers are the exception: they come back in the stored form with blue 1,
// which the grid shows as "P" when opaque.
TEST(EditorTransformsWhole, FourTurnsAndFullCyclesGiveThePictureBackButMarkers)
{
    EditorFixture f;
    paintGrid(f.images, {0, 0}, {"RGBM", "W.mR"});
    f.editor.transform(Transform::RotateRight, 4);
    EXPECT_EQ(readGrid(f.images, {0, 0}, 4, 2), (QStringList{"RGBP", "W.?R"}));
    // The marker with alpha 100 (0x64) has blue 1 now, a value for which the grid has no letter,
    // hence the "?" above.
    EXPECT_EQ(f.images.propPixel(2, 1), 0x64010001u);

    EditorFixture g;
    paintGrid(g.images, {0, 0}, {"RGBW"});
    g.editor.transform(Transform::MoveLeft, 224);
    EXPECT_EQ(readGrid(g.images, {0, 0}, 4, 1), QStringList{"RGBW"});
    g.editor.transform(Transform::MoveLeft);
    EXPECT_EQ(readGrid(g.images, {223, 0}, 1, 1), QStringList{"R"}); // column 0 wraps to 223
}

// Alpha 0x40 is shown as the opaque grey 0x404040, which holds nothing of the red. The way back
// therefore depends on the planes in `prop`, which must keep the real colour and alpha while the
// grey is on view.
TEST(EditorShowAlpha, DownShowsGreyOfAlphaUpRestores)
{
    EditorFixture f;
    f.images.paintBlock(0, 0, 0x40FF0000u);
    f.editor.setShowAlpha(true);
    EXPECT_EQ(f.images.propPixel(0, 0), 0xFF404040u);
    f.editor.setShowAlpha(false);
    EXPECT_EQ(f.images.propPixel(0, 0), 0x40FF0000u);
    EXPECT_EQ(f.images.prop.pixel(0, 0), (PlanePixel{255, 0, 0, 0x40}));
}

TEST(EditorShowAlpha, ToolChoiceReleasesWithoutRestoringUndoBringsItBack)
{
    EditorFixture f;
    f.images.paintBlock(0, 0, 0x40FF0000u);
    f.editor.setShowAlpha(true);
    // Choosing a tool releases the button but leaves the grey on the canvas. It must not take an
    // undo point of that grey, or the undo below could not bring the colours back.
    f.editor.chooseTool(ToolMode::Line);
    EXPECT_FALSE(f.editor.showAlphaDown);
    EXPECT_EQ(f.images.propPixel(0, 0), 0xFF404040u);
    f.editor.undo();
    EXPECT_EQ(f.images.propPixel(0, 0), 0x40FF0000u);
}

// A marker leaves the canvas as red 1 and comes back as red 2, so a copied picture no longer holds
// markers. The change is made in the full-size picture too, not just on the canvas; plain red and
// the empty pixel pass unchanged.
TEST(EditorCopies, RoundTripTurnsMarkersIntoRedTwoAndBackupsAreWritten)
{
    EditorFixture f;
    f.editor.showBalloons = false;
    paintGrid(f.images, {0, 0}, {"MRe"});
    f.editor.copyCanvasToFullSize();
    EXPECT_EQ(f.images.fullSize.pixel(0, 0), 0xFF010000u);
    EXPECT_EQ(f.images.fullSize.pixel(2, 0), 0x0000FF00u);
    // One copy also refreshes the preview and the blob, so neither needs a call of its own here.
    EXPECT_EQ(f.editor.preview.pixel(1, 0), 0xFFFF0000u);
    EXPECT_EQ(f.editor.blob.pixel(0, 0), 0xFF010000u);
    EXPECT_TRUE(QFileInfo::exists(f.dir.filePath(QString::fromLatin1(kBackupFile))));
    EXPECT_TRUE(QFileInfo::exists(f.dir.filePath(QString::fromLatin1(kBackupBeforeCopyFile))));

    f.editor.copyFullSizeToCanvas();
    EXPECT_EQ(readGrid(f.images, {0, 0}, 3, 1), QStringList{"rRe"});
    EXPECT_EQ(f.images.fullSize.pixel(0, 0), 0xFF020000u);
}

TEST(EditorCopies, FullSizeToCanvasTakesItsUndoPointBeforeOrAfter)
{
    // Without an earlier undo point the copied picture becomes it.
    EditorFixture f;
    f.images.fullSize.fill(0xFFFFFFFFu);
    f.editor.copyFullSizeToCanvas();
    // The planes hold the copied white, so in this case an undo has no earlier canvas to go back
    // to.
    EXPECT_EQ(f.images.prop.pixel(5, 5), (PlanePixel{255, 255, 255, 255}));

    // With one, undo returns to the canvas before the copy.
    EditorFixture g;
    g.images.snapshot();
    // Painted after the snapshot, so the blue can only return if the copy takes a new undo point
    // before it overwrites the canvas.
    g.images.paintBlock(3, 3, 0xFF0000FFu);
    g.images.fullSize.fill(0xFFFFFFFFu);
    g.editor.copyFullSizeToCanvas();
    g.editor.undo();
    EXPECT_EQ(g.images.propPixel(3, 3), 0xFF0000FFu);
}

// The blob is 64 pixels wide in a picture of 224, so its left edge can go no further than 224 - 64
// = 160. Here 155 + 10 = 165 is held at 160, and 160 - 200 = -40 is held at 0.
TEST(EditorBlob, WindowMovesClampAndTheBlobLandsAtTheTopLeft)
{
    EditorFixture f;
    f.editor.moveBlobView(155, 0);
    f.editor.moveBlobView(10, 0);
    EXPECT_EQ(f.editor.blobView.x(), 160);
    f.editor.moveBlobView(-200, 0);
    EXPECT_EQ(f.editor.blobView.x(), 0);

    f.images.fullSize.setPixel(100, 40, 0xFFFFFFFFu);
    f.editor.blobView = {100, 40};
    // Setting `blobView` directly does not cut the blob out again; this call does.
    f.editor.refreshBlobView();
    EXPECT_EQ(f.editor.blob.pixel(0, 0), 0xFFFFFFFFu);
    // The blob is written to the corner (0, 0), not back to (100, 40) where it was taken from.
    f.editor.blobToFullSize();
    EXPECT_EQ(f.images.fullSize.pixel(0, 0), 0xFFFFFFFFu);
}

// Mirroring maps x to 63 - x, so column 0 lands in column 63 and a second pass restores it.
// `blobBuffer` receives the blob as it was before the mirroring.
TEST(EditorBlob, MirrorTwiceGivesTheBlobBackAndTheBufferStaysUnmirrored)
{
    EditorFixture f;
    f.editor.blob.setPixel(0, 5, 0x80112233u);
    const QImage before = f.editor.blob;
    f.editor.mirrorBlob();
    EXPECT_EQ(f.editor.blob.pixel(63, 5), 0x80112233u);
    EXPECT_EQ(f.editor.blobBuffer.pixel(0, 5), (PlanePixel{0x11, 0x22, 0x33, 0x80}));
    f.editor.mirrorBlob();
    EXPECT_EQ(f.editor.blob, before);
}

// The three controls step round in a ring: brush sizes 1 to 8, the blur settings with "8"
// following "164", and the delay from 0 to 255.
TEST(EditorControls, BrushBlurAndDelaySteps)
{
    EditorFixture f;
    f.editor.stepBrushSize(-1);
    EXPECT_EQ(f.editor.tools.brushSize, 8);
    f.editor.stepBrushSize(1);
    EXPECT_EQ(f.editor.tools.brushSize, 1);

    f.editor.tools.blurSetting = QStringLiteral("164");
    f.editor.stepBlur(1);
    EXPECT_EQ(f.editor.tools.blurSetting, QStringLiteral("8"));
    f.editor.stepBlur(-1);
    EXPECT_EQ(f.editor.tools.blurSetting, QStringLiteral("164"));
    // "20" is not among the settings the button steps through, so there is no next one and the
    // text stays as it is.
    f.editor.tools.blurSetting = QStringLiteral("20");
    f.editor.stepBlur(1);
    EXPECT_EQ(f.editor.tools.blurSetting, QStringLiteral("20"));

    f.editor.fields.delay = 255;
    f.editor.stepDelay(1);
    EXPECT_EQ(f.editor.fields.delay, 0);
    f.editor.stepDelay(-1);
    EXPECT_EQ(f.editor.fields.delay, 255);
}

TEST(EditorControls, EraseMakesTheBrushPaintTheEmptyPixel)
{
    EditorFixture f;
    f.editor.eraseColour();
    EXPECT_EQ(f.editor.colour.alphaBar, 0);
    f.click(1, 1);
    // Erasing paints the empty pixel, transparent with green 255, and not the opaque black that
    // clearing leaves.
    EXPECT_EQ(f.images.propPixel(1, 1), 0x0000FF00u);
}

TEST(EditorControls, ClearAsksFirst)
{
    EditorFixture f;
    f.images.paintBlock(0, 0, 0xFFFFFFFFu);
    // The chooser stands in for the user's answer: with no the canvas must stay untouched, with
    // yes it turns opaque black.
    f.chooser.yes = false;
    f.editor.clearAsked();
    EXPECT_EQ(f.images.propPixel(0, 0), 0xFFFFFFFFu);
    f.chooser.yes = true;
    f.editor.clearAsked();
    EXPECT_EQ(f.images.propPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(f.chooser.asked.last(), QString::fromLatin1(kClearQuestion));
}

// Gives each test a new set file that already holds one blank prop at index 0, so the props a test
// adds begin at index 1.
class EditorToProps : public ::testing::Test {
protected:
    EditorFixture f;
    QString setPath() const { return f.dir.filePath(QStringLiteral("Test.vps")); }
    void SetUp() override
    {
        f.host.setPath = setPath();
        PropSetFile set(setPath());
        ASSERT_TRUE(set.create(newSetBlankProp()));
    }
};

// Three props are added that differ only in how they get their grid position: the first takes 5
// from the fields as they start, the animated one is written as 0, and the third, with no button
// down, repeats the 0 that the second left in `propBuffer`.
TEST_F(EditorToProps, AppendsAtTheEndWithFreshIdsAndTheGridRule)
{
    f.images.fullSize.fill(0x80102030u);
    f.editor.fields.anchors = {1, 2, 3, 4, 5, 6, 7};
    f.editor.fields.delay = 9;
    f.editor.propBuffer.setName("Kept");
    ASSERT_TRUE(f.editor.toProps());
    f.editor.fields.animate = true;
    ASSERT_TRUE(f.editor.toProps());
    f.editor.fields.animate = false;
    f.editor.fields.gridButton = 0; // none down: GridPos kept from PropBuffer (0 from the last)
    ASSERT_TRUE(f.editor.toProps());

    PropSetFile set(setPath());
    // The blank prop from the set-up plus the three added here.
    ASSERT_EQ(set.count(), 4);
    const PropRec a = *set.read(1), b = *set.read(2), c = *set.read(3);
    EXPECT_EQ(propToImage(a), f.images.fullSize);
    EXPECT_EQ(a.gridPos(), 5);
    EXPECT_EQ(b.gridPos(), 0);
    EXPECT_EQ(c.gridPos(), 0);
    EXPECT_NE(a.id(), b.id());
    EXPECT_EQ(a.id().size(), 28);
    EXPECT_EQ(a.anchor(Anchor::NameY), 7);
    EXPECT_EQ(a.delay(), 9);
    EXPECT_EQ(a.name(), "Kept");
    ASSERT_EQ(f.host.appended.size(), 3);
    // The host is told the index of the new prop, 3 for the last of four, and not the count.
    EXPECT_EQ(f.host.appended.last().second, 3);
}

// The folder "missing" is never made, so the set cannot be opened. The failure has to show in
// three ways: a false result, one line naming the file, and no word to the host of an added prop.
TEST_F(EditorToProps, AnUnwritableSetChangesNothingAndSaysSo)
{
    f.host.setPath = f.dir.filePath(QStringLiteral("missing/Nowhere.vps"));
    EXPECT_FALSE(f.editor.toProps());
    ASSERT_EQ(f.host.lines.size(), 1);
    EXPECT_TRUE(f.host.lines[0].contains("Nowhere.vps")) << f.host.lines[0].constData();
    EXPECT_TRUE(f.host.appended.isEmpty());
}

} // namespace

namespace {

// A larger picture is cut, not scaled: the white at (299, 299) is lost and (223, 223) shows the
// fill. Pixels with alpha 0 get green 255 but keep red and blue, so 0x00AA00BB becomes 0x00AAFFBB.
TEST(EditorPaste, TopLeftCutAlphaZeroGreenAndMarkerRule)
{
    EditorFixture f;
    QImage big(300, 300, QImage::Format_ARGB32);
    big.fill(0xFF112233u);
    big.setPixel(0, 0, 0x00AA00BBu); // alpha 0: green becomes 255
    big.setPixel(1, 0, 0x80010000u); // the marker: red 2
    big.setPixel(299, 299, 0xFFFFFFFFu);
    f.editor.pastePicture(big);
    EXPECT_EQ(f.images.fullSize.size(), QSize(224, 224));
    EXPECT_EQ(f.images.fullSize.pixel(0, 0), 0x00AAFFBBu);
    EXPECT_EQ(f.images.fullSize.pixel(1, 0), 0x80020000u);
    EXPECT_EQ(f.images.fullSize.pixel(223, 223), 0xFF112233u);
    EXPECT_EQ(f.editor.preview.pixel(223, 223), 0xFF112233u);

    // A small picture leaves the rest as the empty pixel.
    QImage small(10, 5, QImage::Format_RGB32);
    small.fill(0xFF000000u);
    f.editor.pastePicture(small);
    EXPECT_EQ(f.images.fullSize.pixel(9, 4), 0xFF000000u);
    // Column 10 is the first one outside the picture of 10 by 5. It must hold the empty pixel and
    // not the fill left by the paste before.
    EXPECT_EQ(f.images.fullSize.pixel(10, 4), 0x0000FF00u);
}

TEST(EditorPaste, NoImageSaysSoAndKeepsThePicture)
{
    EditorFixture f;
    f.images.fullSize.fill(0xFF445566u);
    f.editor.pastePicture(QImage());
    EXPECT_EQ(f.chooser.messages, QStringList{QString::fromLatin1(kPasteInvalid)});
    EXPECT_EQ(f.images.fullSize.pixel(5, 5), 0xFF445566u);
}

// The chooser has no file queued at first, which counts as a cancel; preview and blob are still
// redrawn from the full-size picture, which had been filled directly.
TEST(EditorLoad, CancelStillRedrawsPreviewAndBlobABadFileKeepsTheImage)
{
    EditorFixture f;
    f.editor.showBalloons = false;
    f.images.fullSize.fill(0xFF445566u);
    f.editor.loadProp(); // cancelled
    EXPECT_EQ(f.editor.preview.pixel(0, 0), 0xFF445566u);
    EXPECT_EQ(f.editor.blob.pixel(0, 0), 0xFF445566u);

    const QString bad = f.dir.filePath(QStringLiteral("bad.png"));
    QFile out(bad);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("not a picture");
    out.close();
    f.chooser.opens << ChosenFile{bad, 4};
    f.editor.loadProp();
    // The file must prove readable before the picture is replaced, so a failed load leaves the old
    // one in place and reports the file's name to the host.
    EXPECT_EQ(f.images.fullSize.pixel(0, 0), 0xFF445566u);
    ASSERT_EQ(f.host.lines.size(), 1);
    EXPECT_TRUE(f.host.lines[0].contains("bad.png")) << f.host.lines[0].constData();
}

// The file's pixels are the marker with alpha 200 (0xC8), so they arrive as red 2 in the full-size
// picture and in the planes alike. Grid position 0 is read as animated, the reverse of what "To
// Props" writes, and puts the tile button at 5.
TEST(EditorLoad, PropFileSetsAnchorsDelayAndTileGroup)
{
    EditorFixture f;
    PropRec rec;
    rec.fillPlanes({1, 0, 0, 200});
    rec.setAnchor(Anchor::TalkX, 99);
    rec.setDelay(7);
    rec.setGridPos(0);
    const QString path = f.dir.filePath(QStringLiteral("p.prp"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(rec.bytes());
    out.close();
    f.chooser.opens << ChosenFile{path, 1};
    f.editor.loadProp();
    EXPECT_EQ(f.images.fullSize.pixel(3, 3), 0xC8020000u);
    EXPECT_EQ(f.images.prop.pixel(3, 3), (PlanePixel{2, 0, 0, 200}));
    EXPECT_EQ(f.editor.fields.anchors[0], 99);
    EXPECT_EQ(f.editor.fields.delay, 7);
    EXPECT_TRUE(f.editor.fields.animate);
    EXPECT_EQ(f.editor.fields.gridButton, 5);
}

} // namespace

namespace {

// The hand-off carries picture, anchors and grid position but no delay, so the editor's own delay
// of 12 has to survive it.
TEST(EditorHandOff, PictureAnchorsAndTileGroupThenPreviewAndBlob)
{
    EditorFixture f;
    f.editor.showBalloons = false;
    f.editor.fields.delay = 12;
    QImage picture(224, 224, QImage::Format_ARGB32);
    picture.fill(0x80102030u);
    f.editor.receiveProp(picture, {1, 2, 3, 4, 5, 6, 7}, std::uint8_t(3));
    EXPECT_EQ(f.images.fullSize, picture);
    EXPECT_EQ(f.editor.preview, picture);
    EXPECT_EQ(f.editor.blob.pixel(0, 0), 0x80102030u);
    EXPECT_EQ(f.editor.fields.anchors[6], 7);
    EXPECT_EQ(f.editor.fields.gridButton, 3);
    EXPECT_EQ(f.editor.fields.delay, 12);

    // GridPos above 9: no button down, and "To Props" keeps PropBuffer's value.
    f.editor.receiveProp(picture, {1, 2, 3, 4, 5, 6, 7}, std::uint8_t(12));
    EXPECT_EQ(f.editor.fields.gridButton, 0);
    // With no button down `gridPos` returns the value passed in, here 8, and not the 12 that was
    // received.
    EXPECT_EQ(f.editor.fields.gridPos(8), 8);
}

} // namespace
