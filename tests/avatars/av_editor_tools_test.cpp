// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas tools on small text-grid pictures: set-up, mouse events, the prop pixels after.
#include "av_editor_test_support.h"

#include <gtest/gtest.h>

using namespace qo::avatars;
using qo::test::EditorFixture;
using qo::test::paintGrid;
using qo::test::readGrid;

namespace {

// Drives the canvas tools with mouse events on a new fixture and then compares prop pixels with
// expected values. Small pictures are written as text grids with one letter per pixel, and the
// table cases share one parameterised body; the tests after it cover edges, masks, thresholds,
// picking and undo. The click and drag helpers take prop pixels, whereas direct calls to press,
// move and release take canvas coordinates, three to a prop pixel. Settings come before the mouse
// event that uses them.
struct GridCase {
    const char *name;
    ToolMode mode;
    QStringList before;
    std::vector<QPoint> clicks; // left clicks in order; a drag when `drag` is set
    bool drag;
    QStringList after;
};

class CanvasToolGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(CanvasToolGrid, PaintsExactlyTheExpectedPixels)
{
    const GridCase &c = GetParam();
    EditorFixture f;
    paintGrid(f.images, {0, 0}, c.before);
    f.editor.chooseTool(c.mode);
    f.useColour(0xFFFFFFFFu); // white
    if (c.drag) {
        f.drag(c.clicks[0], c.clicks[1]);
    } else {
        for (const QPoint p : c.clicks)
            f.click(p.x(), p.y());
    }
    // Only an area the size of the expected grid is read back, so `after` must not be empty, its
    // rows must be equally long, and paint beyond it goes unnoticed.
    EXPECT_EQ(readGrid(f.images, {0, 0}, int(c.after[0].size()), int(c.after.size())), c.after) << c.name;
}

// In the first case the line drops 2 rows over 6 columns, so a pixel's row is x / 3 rounded:
// columns 0 and 1 give 0, columns 2 to 4 give 1, and columns 5 and 6 give 2.
const GridCase kGridCases[] = {
    {"line without end pixel, end added", ToolMode::Line, {".......", ".......", "......."}, {{0, 0}, {6, 2}}, true,
     {"WW.....", "..WWW..", ".....WW"}},
    {"line from a pixel to itself", ToolMode::Line, {"...", "...", "..."}, {{1, 1}, {1, 1}}, true,
     {"...", ".W.", "..."}},
    {"line leaves an old marker alone", ToolMode::Line, {"M....", ".....", "....."}, {{0, 2}, {4, 2}}, true,
     {"M....", ".....", "WWWWW"}},
    {"fill stays in its 4-connected area, markers outside kept", ToolMode::Fill,
     {"..R..", "..R.M", "RRR..", "...R.", "M.R.."}, {{0, 0}}, false,
     {"WWR..", "WWR.M", "RRR..", "...R.", "M.R.."}},
    {"fill passes diagonals never", ToolMode::Fill, {".R", "R."}, {{0, 0}}, false, {"WR", "R."}},
    {"dots paint the brush block once", ToolMode::Dots, {"...", "..."}, {{1, 0}}, false, {".W.", "..."}},
    {"grey pixel", ToolMode::GreyPixel, {"RG"}, {{0, 0}}, false, {"?G"}},
    {"polygon fills each grown polygon, corners included", ToolMode::Polygon,
     {"......", "......", "......", "......", "......", "......"}, {{0, 0}, {4, 0}, {0, 4}}, false,
     // The outline's lines and the fill at pixel centres: (2, 1) lies outside both.
     {"WWWWW.", "WW.W..", "W.W...", "WW....", "W.....", "......"}},
};

INSTANTIATE_TEST_SUITE_P(Tools, CanvasToolGrid, ::testing::ValuesIn(kGridCases));

TEST(CanvasTools, BrushIsCutAtTheRightEdge)
{
    EditorFixture f;
    f.editor.tools.brushSize = 8;
    f.useColour(0xFFFFFFFFu);
    f.click(220, 10);
    // The block grows right and down from the clicked pixel: size 8 asks for columns 220 to 227,
    // and the picture ends at 223.
    const QStringList row = readGrid(f.images, {216, 10}, 8, 1);
    EXPECT_EQ(row, QStringList{"....WWWW"});
    EXPECT_EQ(readGrid(f.images, {220, 17}, 4, 2), (QStringList{"WWWW", "...."}));
}

TEST(CanvasTools, RectangleExcludesItsLargerEdgeGreyRectangleKeepsBoth)
{
    EditorFixture f;
    f.useColour(0xFFFFFFFFu);
    f.editor.chooseTool(ToolMode::Rectangle);
    // The rectangle is half-open: it covers columns 10 to 19 and rows 10 to 14 and leaves the
    // release pixel's column and row black.
    f.drag({10, 10}, {20, 15});
    EXPECT_EQ(f.images.propPixel(19, 14), 0xFFFFFFFFu);
    EXPECT_EQ(f.images.propPixel(20, 14), 0xFF000000u);
    EXPECT_EQ(f.images.propPixel(19, 15), 0xFF000000u);
    EXPECT_EQ(f.images.propPixel(10, 10), 0xFFFFFFFFu);

    EditorFixture g;
    g.images.canvas.fill(0xFF306090u);
    g.editor.chooseTool(ToolMode::GreyRectangle);
    g.drag({10, 10}, {20, 15});
    EXPECT_EQ(g.images.propPixel(20, 15), 0xFF606060u); // (48 + 96 + 144) / 3
    EXPECT_EQ(g.images.propPixel(21, 15), 0xFF306090u);
    EXPECT_EQ(g.images.propPixel(20, 16), 0xFF306090u);
}

TEST(CanvasTools, RectangleReleaseMayReachTheCanvasEdge)
{
    EditorFixture f;
    f.useColour(0xFFFFFFFFu);
    f.editor.chooseTool(ToolMode::Rectangle);
    f.editor.tools.press(3 * 220, 3 * 220, MouseButton::Left);
    // 672 / 3 is 224, one past the last pixel. As the larger edge is excluded, clamping to 671
    // would give edge 223 and leave the last column and row unpainted.
    f.editor.tools.release(700, 700, MouseButton::Left); // clamped to 672
    EXPECT_EQ(f.images.propPixel(223, 223), 0xFFFFFFFFu);
}

TEST(CanvasTools, PasteNearTheRightEdgeIsCut)
{
    EditorFixture f;
    paintGrid(f.images, {0, 0}, {"RGBWRGBWRGB"});
    f.editor.chooseTool(ToolMode::Copy);
    f.drag({0, 0}, {10, 0});
    ASSERT_TRUE(f.editor.tools.copyReady());
    f.editor.chooseTool(ToolMode::Paste);
    f.click(220, 50);
    EXPECT_EQ(readGrid(f.images, {219, 50}, 5, 1), QStringList{".RGBW"});
    // Cutting the paste affects the canvas alone; the copy still holds its eleventh pixel, the
    // final B.
    EXPECT_EQ(f.editor.tools.copyImage().pixel(10, 0), 0xFF0000FFu);
}

TEST(CanvasTools, EditMaskKeepsOnlyTheChosenHalf)
{
    EditorFixture f;
    f.images.canvas.fill(0xFF102030u);
    f.useColour(0x80FFFFFFu);
    f.editor.setApplyColour(false);
    f.click(5, 5);
    EXPECT_EQ(f.images.propPixel(5, 5), 0x80102030u); // alpha only

    f.editor.setApplyColour(true);
    f.editor.setApplyAlpha(false);
    f.click(6, 6);
    EXPECT_EQ(f.images.propPixel(6, 6), 0xFFFFFFFFu); // colour only
}

TEST(CanvasTools, ApplyTogglesKeepOneDown)
{
    EditorFixture f;
    f.editor.setApplyColour(false);
    // With colour already off, switching alpha off brings colour back, so the mask cannot end up
    // blocking both halves.
    f.editor.setApplyAlpha(false);
    EXPECT_TRUE(f.editor.tools.mask.applyColour);
    EXPECT_FALSE(f.editor.tools.mask.applyAlpha);
}

TEST(CanvasTools, ReplaceComparesStrictlyBelowTheThreshold)
{
    EditorFixture f;
    paintGrid(f.images, {0, 0}, {"...", "..."});
    f.images.paintBlock(1, 0, 0xFF100000u); // red differs by exactly 16
    f.images.paintBlock(2, 0, 0xFF0F0000u); // by 15
    f.useColour(0xFFFFFFFFu);
    f.editor.chooseTool(ToolMode::Replace);
    // The black pixel at (0, 0) is the reference. Its square reaches one pixel each way, so (1, 1)
    // with difference 0 is painted, (1, 0) at 16 is not below the threshold, and (2, 0) is out of
    // reach.
    f.click(0, 0);
    EXPECT_EQ(f.images.propPixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(f.images.propPixel(1, 0), 0xFF100000u);
    EXPECT_EQ(f.images.propPixel(2, 0), 0xFF0F0000u); // outside the 3 x 3 square
    EXPECT_EQ(f.images.propPixel(1, 1), 0xFFFFFFFFu);
}

TEST(CanvasTools, SpreadPaintsTheReferencePixelAlphaIncluded)
{
    EditorFixture f;
    f.images.canvas.fill(0xFF000000u);
    f.images.paintBlock(10, 10, 0x40050505u);
    f.editor.chooseTool(ToolMode::Spread);
    f.click(10, 10);
    EXPECT_EQ(f.images.propPixel(9, 9), 0x40050505u);
    EXPECT_EQ(f.images.propPixel(11, 11), 0x40050505u);
    EXPECT_EQ(f.images.propPixel(12, 12), 0xFF000000u);
}

TEST(CanvasTools, NonNumericBlurThresholdCountsAsZero)
{
    EditorFixture f;
    f.editor.tools.blurSetting = QStringLiteral("abc");
    f.useColour(0xFFFFFFFFu);
    f.editor.chooseTool(ToolMode::Replace);
    // The comparison is strict, so with threshold 0 even the clicked pixel, which differs from
    // itself by 0, is not replaced.
    f.click(3, 3);
    EXPECT_EQ(f.images.propPixel(3, 3), 0xFF000000u);
}

TEST(CanvasTools, RightReleasePicksColourAndSlider)
{
    EditorFixture f;
    f.images.paintBlock(4, 4, 0x7A112233u);
    f.editor.tools.release(3 * 4 + 2, 3 * 4, MouseButton::Other);
    EXPECT_EQ(f.editor.colour.active, 0x7A112233u);
    EXPECT_EQ(f.editor.colour.red, 0x11);
    EXPECT_EQ(f.editor.colour.alpha, 0x7A);
    EXPECT_EQ(f.editor.colour.alphaBar, 0x7A);
}

TEST(CanvasTools, NoToolModeOnlyPicks)
{
    EditorFixture f;
    f.editor.chooseTool(ToolMode::NoTool);
    f.useColour(0xFFFFFFFFu);
    f.click(2, 2);
    EXPECT_EQ(f.images.propPixel(2, 2), 0xFF000000u);
}

TEST(CanvasTools, BrushTakesAnUndoPointPerMoveEvent)
{
    EditorFixture f;
    f.useColour(0xFFFFFFFFu);
    f.editor.tools.press(1, 1, MouseButton::Left);
    // Canvas x 1 is prop pixel 0 and x 7 is pixel 2. The move has an undo point apart from the
    // press, whose pixel survives one undo.
    f.editor.tools.move(7, 1);
    f.editor.tools.release(7, 1, MouseButton::Left);
    f.editor.undo();
    EXPECT_EQ(readGrid(f.images, {0, 0}, 3, 1), QStringList{"W.."}); // only the last step undone
}

TEST(CanvasTools, PolygonEndsOnRightRelease)
{
    EditorFixture f;
    f.useColour(0xFFFFFFFFu);
    f.editor.chooseTool(ToolMode::Polygon);
    f.click(0, 0);
    f.click(4, 0);
    f.editor.tools.release(0, 0, MouseButton::Other);
    f.click(10, 10); // a new polygon's first corner
    EXPECT_EQ(f.images.propPixel(10, 10), 0xFFFFFFFFu);
    // (7, 5) is the midpoint between (4, 0) and (10, 10), so it would be white if the old polygon
    // had gone on.
    EXPECT_EQ(f.images.propPixel(7, 5), 0xFF000000u);
}

TEST(CanvasTools, MagnifierPlacementClampsTheOrigin)
{
    EditorFixture f;
    f.images.paintBlock(223, 223, 0xFFFFFFFFu);
    f.editor.chooseTool(ToolMode::Magnifier);
    f.editor.tools.release(671, 671, MouseButton::Left);
    // The origin can be at most 672 - 96 = 576, which is prop pixel 192. Pixel 223 is thus cell 31
    // of the magnifier, where a cell is 7 wide, and the + 3 samples the cell's middle.
    EXPECT_EQ(f.editor.tools.magOrigin, QPoint(576, 576));
    EXPECT_EQ(f.images.magnifier.pixel(7 * 31 + 3, 7 * 31 + 3), 0xFFFFFFFFu);
    EXPECT_EQ(f.images.magnifier.pixel(7 * 30 + 3, 7 * 31 + 3), 0xFF000000u);
}

} // namespace
