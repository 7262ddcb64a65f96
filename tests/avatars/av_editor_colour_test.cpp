// SPDX-License-Identifier: GPL-3.0-or-later
// The palette with hand-computed pixels, the shade strip, the colour labels and picks.
#include "av_editor_test_support.h"

#include "avatars/editor/editor_palette.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qo::avatars;
using qo::test::EditorFixture;

namespace {

TEST(EditorPalette, RoundsHalvesToEven)
{
    EXPECT_EQ(roundHalfEven(5, 2), 2);
    EXPECT_EQ(roundHalfEven(7, 2), 4);
    EXPECT_EQ(roundHalfEven(255 * 1, 3), 85);
    EXPECT_EQ(roundHalfEven(255 * 2, 3), 170);
    EXPECT_EQ(roundHalfEven(255 * 35, 78), 114); // 114.42...
}

struct PalettePixel {
    int x, y;
    QRgb rgba;
};

// Hand-computed: n = 80 - y for the upper triangle (t = k - 1, g = 80 - n, s = n - k over 79),
// n = y + 1 and k = x + 1 for the lower one.
class PaletteSquare : public ::testing::TestWithParam<PalettePixel> {};

TEST_P(PaletteSquare, PixelAsComputed)
{
    const QImage p = buildPalette(255, kInitialStripColour);
    EXPECT_EQ(p.pixel(GetParam().x, GetParam().y), GetParam().rgba) << GetParam().x << "," << GetParam().y;
}

INSTANTIATE_TEST_SUITE_P(
    Hand, PaletteSquare,
    ::testing::Values(
        // Upper, n = 80 (y 0), k = 1 (x 79): t 0, g 0, s 79: blue.
        PalettePixel{79, 0, 0xFF0000FFu},
        // Upper, n = 80, k = 77 (x 3): t 76, g 0, s 3: (255, 0, [10.07] = 10).
        PalettePixel{3, 0, 0xFFFF000Au},
        // Upper, n = 80, k = 41 (x 39): t 40, g 0, s 39, m 40: (255, 0, [248.625] = 249).
        PalettePixel{39, 0, 0xFFFF00F9u},
        // Upper, n = 42 (y 38), k = 1 (x 79): t 0, g 38, s 41, m 41: (0, [236.34] = 236, 255).
        PalettePixel{79, 38, 0xFF00ECFFu},
        // Lower, n = 3 (y 2), k = 1 (x 0): t 0, g 77, s 2, m 77: (255 - 255, 255 - 0, 255 - [6.62] = 248).
        PalettePixel{0, 2, 0xFF00FFF8u},
        // Rows 0..4: black at x 81..96, white at 101..116 until the ramp's v = 8 covers 113..122
        // with 247; v = 16 at (81, 5): 239.
        PalettePixel{96, 0, 0xFF000000u}, PalettePixel{105, 4, 0xFFFFFFFFu}, PalettePixel{116, 4, 0xFFF7F7F7u},
        PalettePixel{82, 6, 0xFFEFEFEFu},
        // The diagonal.
        PalettePixel{40, 40, 0xFF000000u}, PalettePixel{40, 41, 0xFF000000u}));

TEST(EditorPalette, ShadeStripBarsFromNinetyNinePercent)
{
    QImage p = buildPalette(255, kInitialStripColour);
    // (162, 125, 6): scale 255 / 162; bar 0 at 99 %: (252.45, 194.79..., 9.35) -> (252, 195, 9).
    EXPECT_EQ(p.pixel(148, 0), 0xFFFCC309u);
    EXPECT_EQ(p.pixel(161, 1), 0xFFFCC309u);
    // Bar 32 at 3 %: (7.65, 5.90, 0.28) -> (8, 6, 0).
    EXPECT_EQ(p.pixel(150, 65), 0xFF080600u);
    // A grey keeps its level: 100 at 99 % is 99.
    drawShadeStrip(p, 0xFF646464u, 255);
    EXPECT_EQ(p.pixel(150, 0), 0xFF636363u);
    // A dark colour scales by 10: (20, 0, 0) at 99 % is 198.
    drawShadeStrip(p, 0xFF140000u, 128);
    EXPECT_EQ(p.pixel(150, 0), 0x80C60000u);
}

TEST(EditorColourControls, LabelsStayInRangeAndDoubleClickResets)
{
    EditorFixture f;
    f.editor.colour.red = 255;
    f.editor.stepLabel(0, 1);
    EXPECT_EQ(f.editor.colour.red, 255);
    f.editor.stepLabel(1, -1);
    EXPECT_EQ(f.editor.colour.green, 0);
    f.editor.resetLabel(2);
    f.editor.colour.alpha = 10;
    f.editor.resetLabel(3);
    EXPECT_EQ(f.editor.colour.blue, 128);
    EXPECT_EQ(f.editor.colour.alpha, 255);
    EXPECT_EQ(f.editor.colour.active, 0xFFFF0080u);
    EXPECT_EQ(f.editor.swatch.pixel(0, 0), 0xFFFF0080u);
}

TEST(EditorColourControls, PalettePickSetsRgbLabelsOnlyToolChoiceRederives)
{
    EditorFixture f;
    f.editor.palette.setPixel(150, 70, 0x40123456u);
    f.editor.colour.alpha = 200;
    f.editor.colour.alphaBar = 200;
    f.editor.pickPalette({150, 70});
    EXPECT_EQ(f.editor.colour.active, 0x40123456u);
    EXPECT_EQ(f.editor.colour.red, 0x12);
    EXPECT_EQ(f.editor.colour.alpha, 200);
    EXPECT_EQ(f.editor.colour.alphaBar, 200);
    f.editor.chooseTool(ToolMode::Draw);
    EXPECT_EQ(f.editor.colour.active, 0xC8123456u);
}

TEST(EditorColourControls, BrushIndicatorBar)
{
    const QImage one = brushIndicator(1);
    EXPECT_EQ(one.pixel(2, 6), 0xFFFFFF64u);
    EXPECT_EQ(one.pixel(1, 6), 0xFF000000u);
    EXPECT_EQ(one.pixel(2, 7), 0xFF000000u);
    const QImage eight = brushIndicator(8);
    EXPECT_EQ(eight.pixel(27, 2), 0xFFFFFF64u);
    EXPECT_EQ(eight.pixel(27, 9), 0xFFFFFF64u);
    EXPECT_EQ(eight.pixel(27, 10), 0xFF000000u);
}

} // namespace

namespace {

TEST(EditorColourControls, ColourPanelKeepsTheAlpha)
{
    EditorFixture f;
    f.editor.colour.alpha = 90;
    f.editor.colour.fromLabels();
    f.editor.pickColourPanel({0, 0}); // hue 0 at full value: red
    EXPECT_EQ(f.editor.colour.active, 0x5AFF0000u);
    EXPECT_EQ(f.editor.colour.red, 255);
    EXPECT_EQ(f.editor.colour.alpha, 90);
}

TEST(EditorToolChoice, SideEffectsWithTheirExceptions)
{
    EditorFixture f;
    const QString backup = f.dir.filePath(QString::fromLatin1(kBackupFile));
    f.images.magnifier.fill(0xFFFFFFFFu);
    f.editor.chooseTool(ToolMode::Spread); // Blend writes no backup
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_EQ(f.images.magnifier.pixel(0, 0), 0u); // cleared to transparent black
    f.images.magnifier.fill(0xFFFFFFFFu);
    f.editor.chooseTool(ToolMode::Magnifier); // the magnifier button keeps its image
    EXPECT_NE(f.images.magnifier.pixel(0, 0), 0u);
    EXPECT_TRUE(QFileInfo::exists(backup));

    // Copy and Blend keep a polygon going; other tools end it.
    f.useColour(0xFFFFFFFFu);
    f.editor.chooseTool(ToolMode::Polygon);
    f.click(0, 0);
    f.click(6, 0);
    f.editor.chooseTool(ToolMode::Copy);
    f.editor.chooseTool(ToolMode::Spread);
    EXPECT_FALSE(f.editor.tools.polygonRestarting());
    EXPECT_EQ(f.editor.tools.polygon().size(), 2u);
    f.editor.chooseTool(ToolMode::Line);
    EXPECT_TRUE(f.editor.tools.polygonRestarting());
    EXPECT_TRUE(f.editor.tools.polygon().empty());
}

} // namespace
