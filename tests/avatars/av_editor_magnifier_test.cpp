// SPDX-License-Identifier: GPL-3.0-or-later
// The magnifier's placement and small tools, read back from the canvas.
#include "av_editor_test_support.h"

#include <gtest/gtest.h>

using namespace qo::avatars;
using qo::test::EditorFixture;
using qo::test::paintGrid;
using qo::test::readGrid;

namespace {

// Places the magnifier over the canvas, works in its enlarged cells and checks that the edits
// arrive at the right prop pixels. Three scales meet here: a prop pixel is a 3 x 3 block on the
// canvas and a 7 x 7 cell in the magnifier, which shows 32 x 32 cells. With the origin at prop
// pixel (10, 10), cell (2, 3) is therefore prop pixel (12, 13). A test has to call place before
// its cell clicks can have an effect, and the main tool must still be the magnifier at that time.
struct MagFixture : EditorFixture {
    // The magnifier placed with its origin at prop pixel (ox, oy).
    void place(int ox, int oy)
    {
        editor.chooseTool(ToolMode::Magnifier);
        editor.tools.release(3 * ox, 3 * oy, MouseButton::Left);
    }
    MagnifierTools &mag() { return editor.magnifierTools; }
    // A left click in cell (i, j).
    void clickCell(int i, int j)
    {
        mag().press(7 * i + 3, 7 * j + 3, MouseButton::Left);
        mag().release(7 * i + 3, 7 * j + 3, MouseButton::Left);
    }
};

TEST(Magnifier, NothingBeforeThePlacementAndOnlyWithItsTool)
{
    MagFixture f;
    f.useColour(0xFFFFFFFFu);
    f.editor.chooseTool(ToolMode::Magnifier);
    f.clickCell(0, 0); // not placed yet: no write-back of blank cells
    EXPECT_EQ(f.images.propPixel(0, 0), 0xFF000000u);

    f.place(10, 10);
    f.editor.chooseTool(ToolMode::Draw);
    f.clickCell(0, 0);
    EXPECT_EQ(f.images.propPixel(10, 10), 0xFF000000u);
    // The origin is held in canvas pixels, so prop pixel 10 is stored as 30.
    EXPECT_EQ(f.editor.tools.magOrigin, QPoint(30, 30)); // kept across the tool change
}

TEST(Magnifier, DrawPaintsCellAndBlock)
{
    MagFixture f;
    f.place(10, 10);
    f.useColour(0xFFFFFFFFu);
    // There is no release, so the cell and the block must both be painted by the press itself. The
    // point (15, 22) lies in cell (2, 3), and the check at (20, 27) reads that cell's last pixel,
    // showing that it is filled whole.
    f.mag().press(7 * 2 + 1, 7 * 3 + 1, MouseButton::Left);
    EXPECT_EQ(f.images.propPixel(12, 13), 0xFFFFFFFFu);
    EXPECT_EQ(f.images.magnifier.pixel(7 * 2 + 6, 7 * 3 + 6), 0xFFFFFFFFu);
}

TEST(Magnifier, FillStopsAtTheWindowEdge)
{
    MagFixture f;
    f.place(10, 10);
    f.useColour(0xFFFFFFFFu);
    f.mag().choose(MagToolMode::Fill);
    f.clickCell(5, 5);
    EXPECT_EQ(f.images.propPixel(10, 10), 0xFFFFFFFFu);
    // The canvas is black all over, so nothing but the window can stop the fill: from 10 it covers
    // 32 pixels, up to 41.
    EXPECT_EQ(f.images.propPixel(41, 41), 0xFFFFFFFFu);
    EXPECT_EQ(f.images.propPixel(42, 41), 0xFF000000u);
    EXPECT_EQ(f.images.propPixel(9, 10), 0xFF000000u);
}

TEST(Magnifier, CellsAreRefilledFromTheCanvasAtEachPress)
{
    MagFixture f;
    f.place(0, 0);
    f.images.paintBlock(20, 20, 0xFFFF0000u); // after placement: the cells do not show it yet
    f.useColour(0xFFFFFFFFu);
    f.mag().choose(MagToolMode::Rectangle);
    f.mag().press(0, 0, MouseButton::Left);
    f.mag().release(14, 14, MouseButton::Left);
    // Release writes the cells back to the canvas. Had the press not refilled them first, the old
    // black cell would have overwritten this red block.
    EXPECT_EQ(f.images.propPixel(20, 20), 0xFFFF0000u); // the write-back kept it
    // The far corner is exclusive: 14 / 7 is cell 2, and just cells 0 and 1 are painted.
    EXPECT_EQ(readGrid(f.images, {0, 0}, 3, 3), (QStringList{"WW.", "WW.", "..."}));
}

TEST(Magnifier, RectangleFarCornerReachesTheEdgeLineIncludesItsEnd)
{
    MagFixture f;
    f.place(0, 0);
    f.useColour(0xFFFFFFFFu);
    f.mag().choose(MagToolMode::Rectangle);
    f.mag().press(7 * 30, 7 * 30, MouseButton::Left);
    // Far beyond the 224-pixel magnifier, this must be limited so that the exclusive corner still
    // takes in the last cell, 31.
    f.mag().release(500, 500, MouseButton::Left);
    EXPECT_EQ(f.images.propPixel(31, 31), 0xFFFFFFFFu);
    EXPECT_EQ(f.images.propPixel(29, 29), 0xFF000000u);

    MagFixture g;
    g.place(0, 0);
    g.useColour(0xFFFFFFFFu);
    g.mag().choose(MagToolMode::Line);
    g.mag().press(0, 0, MouseButton::Left);
    g.mag().release(7 * 3, 0, MouseButton::Left);
    // Unlike the rectangle, the line paints its end cell: 21 / 7 is cell 3, which gives four white
    // pixels.
    EXPECT_EQ(readGrid(g.images, {0, 0}, 5, 1), QStringList{"WWWW."});
}

TEST(Magnifier, RightReleasePicksTheCell)
{
    MagFixture f;
    f.images.paintBlock(3, 4, 0x80112233u);
    f.place(0, 0);
    f.mag().choose(MagToolMode::Rectangle);
    // Picking works whichever small tool is chosen and needs no press; (23, 34) falls in cell (3,
    // 4).
    f.mag().release(7 * 3 + 2, 7 * 4 + 6, MouseButton::Other);
    EXPECT_EQ(f.editor.colour.active, 0x80112233u);
    // The alpha is picked along with the colour, so the bar follows it.
    EXPECT_EQ(f.editor.colour.alphaBar, 0x80);
}

} // namespace
