// SPDX-License-Identifier: GPL-3.0-or-later
// The exact pixel primitives: blend and dim rounding, spans without their second point, clipping.
#include "room/pixel_ops.h"
#include "room/room_text.h"

#include <gtest/gtest.h>

namespace qo::room::px {
namespace {

// Compares whole 32-bit values, alpha included. An RGB32 picture reads back with alpha 255, so c
// has to be opaque, as qRgb() makes it.
int countColour(const QImage &img, QRgb c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) == c;
    return n;
}

TEST(PixelOps, BlendIsTheNearestIntegerAndExactAtTheEnds)
{
    struct Case {
        int s, d, a, want;
    };
    // The pair {1, 0} at 127 and 128 pins the rounding: 127/255 is 0.498 and gives 0, 128/255 is
    // 0.502 and gives 1. Truncation would give 0 for both.
    const Case cases[] = {
        {200, 100, 128, 150}, // 150.196
        {255, 0, 128, 128},   // 128.0
        {0, 255, 128, 127},   // 127.0
        {10, 20, 0, 20},
        {10, 20, 255, 10},
        {1, 0, 127, 0},       // 0.498
        {1, 0, 128, 1},       // 0.502
        {255, 255, 77, 255},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(blendChannel(c.s, c.d, c.a), c.want) << c.s << " " << c.d << " " << c.a;
        // The nearest integer, by brute force.
        const double exact = (c.s * c.a + c.d * (255.0 - c.a)) / 255.0;
        // 255 is odd, so the quotient never falls exactly on a half and just one integer meets
        // this bound.
        EXPECT_LE(std::abs(blendChannel(c.s, c.d, c.a) - exact), 0.5);
    }
    EXPECT_EQ(blendPixel(qRgba(1, 2, 3, 0), qRgb(9, 8, 7)), qRgb(9, 8, 7));
    EXPECT_EQ(blendPixel(qRgba(1, 2, 3, 255), qRgb(9, 8, 7)), qRgb(1, 2, 3));
}

TEST(PixelOps, DimmingIsExactOverAnInclusiveRectangle)
{
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(qRgb(200, 255, 1));
    // Both corners belong to the rectangle: columns 2 to 4 and rows 3 to 5, hence the nine pixels
    // counted below. Pixels (5, 5) and (2, 6) lie one step outside it.
    dimRect(img, 2, 3, 4, 5, 128);
    EXPECT_EQ(img.pixel(2, 3), qRgb(100, 128, 1)); // 100.39, 128.0, 0.502
    EXPECT_EQ(img.pixel(4, 5), qRgb(100, 128, 1));
    EXPECT_EQ(img.pixel(5, 5), qRgb(200, 255, 1));
    EXPECT_EQ(img.pixel(2, 6), qRgb(200, 255, 1));
    EXPECT_EQ(countColour(img, qRgb(100, 128, 1)), 9);
    dimRect(img, -50, -50, 500, 500, 0); // clipped, whole picture black
    EXPECT_EQ(countColour(img, qRgb(0, 0, 0)), 100);
}

TEST(PixelOps, LinesLeaveOutTheirSecondPoint)
{
    QImage img(12, 12, QImage::Format_RGB32);
    const QRgb c = qRgb(255, 0, 0);
    img.fill(0);
    line(img, 0, 0, 5, 0, c);
    EXPECT_EQ(img.pixel(0, 0), c);
    EXPECT_EQ(img.pixel(4, 0), c);
    EXPECT_NE(img.pixel(5, 0), c);
    img.fill(0);
    // The direction decides which end is missing, so this run covers x = 5 down to 1, five pixels.
    line(img, 5, 1, 0, 1, c); // backwards: 5 drawn, 0 left out
    EXPECT_EQ(img.pixel(5, 1), c);
    EXPECT_NE(img.pixel(0, 1), c);
    EXPECT_EQ(countColour(img, c), 5);
    img.fill(0);
    // The last two numbers are offsets to the far corner, not pixel counts: 2 + 4 = 6 and 2 + 3 =
    // 5. Four sides that each leave out their end point give 2 * (4 + 3) = 14 pixels.
    rectPath(img, 2, 2, 4, 3, c);
    EXPECT_EQ(countColour(img, c), 14); // each corner once
    for (QPoint p : {QPoint(2, 2), QPoint(6, 2), QPoint(6, 5), QPoint(2, 5)})
        EXPECT_EQ(img.pixel(p), c);
    img.fill(0);
    fillBeforeCorner(img, 3, 3, 9, 9, c); // a 6 x 6 knob
    EXPECT_EQ(countColour(img, c), 36);
    EXPECT_NE(img.pixel(9, 9), c);
    img.fill(0);
    // Unclipped this covers -3 to 2 on both axes; 0 to 2 remains, which is 3 x 3.
    fillBeforeCorner(img, -3, -3, 3, 3, c); // clipped at the corner
    EXPECT_EQ(countColour(img, c), 9);
}

TEST(PixelOps, BlitsClipToThePicture)
{
    QImage dst(5, 5, QImage::Format_RGB32);
    dst.fill(0);
    QImage src(20, 20, QImage::Format_ARGB32);
    src.fill(qRgba(10, 20, 30, 255));
    // The source spans -10 to 9 on each axis, so it covers the whole 5 x 5 picture. At (4, 4) only
    // the last pixel is left.
    blendStraight(dst, src, -10, -10);
    EXPECT_EQ(countColour(dst, qRgb(10, 20, 30)), 25);
    dst.fill(0);
    blendStraight(dst, src, 4, 4);
    EXPECT_EQ(countColour(dst, qRgb(10, 20, 30)), 1);
    // A source wholly off the picture and a null source both have to be accepted.
    blendStraight(dst, src, 100000, -100000);
    blendStraight(dst, QImage(), 0, 0);
    line(dst, -100, 2, 100, 2, qRgb(1, 1, 1));
    EXPECT_EQ(countColour(dst, qRgb(1, 1, 1)), 5);
    // The colour channels alone decide what is copied. Opaque black is skipped, while (5, 0, 0) is
    // copied although its alpha is 0, and arrives opaque.
    QImage tell(3, 1, QImage::Format_ARGB32);
    tell.setPixel(0, 0, qRgba(0, 0, 0, 255));
    tell.setPixel(1, 0, qRgba(5, 0, 0, 0));
    tell.setPixel(2, 0, qRgba(0, 0, 0, 0));
    dst.fill(qRgb(9, 9, 9));
    copyNonBlack(dst, tell, 0, 0);
    EXPECT_EQ(dst.pixel(0, 0), qRgb(9, 9, 9));
    EXPECT_EQ(dst.pixel(1, 0), qRgb(5, 0, 0));
    EXPECT_EQ(dst.pixel(2, 0), qRgb(9, 9, 9));
}

} // namespace
} // namespace qo::room::px

namespace qo::room {
namespace {

TEST(RoomText, PointSizesBecomePixelSizesAtAnyDpi)
{
    // The sizes are points * 96 / 72 to the nearest integer, whatever the screen reports: 8 gives
    // 10.67 and so 11, 10 gives 13.33 and so 13.
    const std::pair<int, int> sizes[] = {{8, 11}, {10, 13}, {11, 15}, {12, 16}, {13, 17}, {16, 21}, {127, 169}};
    for (const auto &[pt, pxSize] : sizes) {
        EXPECT_EQ(pixelSizeForPoints(pt), pxSize) << pt;
        const QFont f = RoomFonts::font(pt);
        EXPECT_EQ(f.pixelSize(), pxSize);
        EXPECT_TRUE(f.styleStrategy() & QFont::NoAntialias);
        EXPECT_EQ(f.hintingPreference(), QFont::PreferFullHinting);
    }
    EXPECT_EQ(RoomFonts::family(), QStringLiteral("Liberation Sans"));
}

} // namespace
} // namespace qo::room
