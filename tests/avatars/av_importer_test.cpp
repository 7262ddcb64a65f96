// SPDX-License-Identifier: GPL-3.0-or-later
// The importer's scaler (a table of tiny pictures per filter), the view, the clip passes, the
// hand-over picture and the tile groups.
#include "avatars/av_importer.h"
#include "avatars/prop_set_file.h"
#include "avatars/resampler.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

using namespace qo::avatars;

namespace {

// Feeds made-up pictures to the importer and follows them down the chain: resampled to a scale,
// shown in the view, cut into the clip with its adjustments, and then handed to the editor or
// stored as prop records. The scaler tests mostly use one-row pictures that differ only in red, so
// a filter's weights can be read straight from the numbers. The importer tests set the adjustment
// fields first and then call copyImageOver, which cuts the clip. The last test covers the alpha
// step, which changes a picture in place.
QImage row(std::initializer_list<int> reds)
{
    QImage img(int(reds.size()), 1, QImage::Format_ARGB32);
    int x = 0;
    for (int r : reds)
        img.setPixel(x++, 0, qRgba(r, 0, 0, 255));
    return img;
}

std::vector<int> redsOf(const QImage &img)
{
    std::vector<int> out;
    for (int x = 0; x < img.width(); ++x)
        out.push_back(qRed(img.pixel(x, 0)));
    return out;
}

QImage filled(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

} // namespace

TEST(Resampler, AtScaleOneEveryFilterIsTheIdentityButSplineAndMitchell)
{
    struct Case {
        ScaleFilter filter;
        std::vector<int> out;
    };
    // At scale 1 the samples fall on pixel centres, where only two filters still weigh their
    // neighbours: spline gives 240 * 4 / 6 = 160 and 240 / 6 = 40, Mitchell 240 * 16 / 18 = 213
    // and 240 / 18 = 13.
    const Case cases[] = {
        {ScaleFilter::Boxy, {0, 0, 240, 0, 0}},    {ScaleFilter::Draft, {0, 0, 240, 0, 0}},
        {ScaleFilter::Norm, {0, 0, 240, 0, 0}},    {ScaleFilter::Sharp, {0, 0, 240, 0, 0}},
        {ScaleFilter::Lanczos, {0, 0, 240, 0, 0}}, {ScaleFilter::Spline, {0, 40, 160, 40, 0}}, // [1 4 1]/6
        {ScaleFilter::Mitchell, {0, 13, 213, 13, 0}},                                            // [1 16 1]/18
    };
    for (const Case &c : cases)
        EXPECT_EQ(redsOf(resample(row({0, 0, 240, 0, 0}), 1.0, c.filter)), c.out) << int(c.filter);
}

TEST(Resampler, SizesRoundAndFlatStaysFlatAtEveryScaleAndFilter)
{
    // Sides are rounded, 33.4 to 33 and 16.7 to 17, and do not fall below 1 even at scale 0.
    EXPECT_EQ(scaledSize({100, 50}, 0.334), QSize(33, 17));
    EXPECT_EQ(scaledSize({3, 3}, 0.0), QSize(1, 1));
    EXPECT_EQ(scaledSize({224, 224}, 2.0), QSize(448, 448));
    const QRgb c = qRgba(17, 130, 250, 77);
    for (int f = 0; f <= 6; ++f)
        for (double s : {0.5, 0.666, 1.0, 2.0}) {
            // One colour everywhere, alpha included, must come out unchanged, so weights that did
            // not add up to 1 at the borders would show here.
            const QImage out = resample(filled(9, 7, c), s, ScaleFilter(f));
            for (int y = 0; y < out.height(); ++y)
                for (int x = 0; x < out.width(); ++x)
                    ASSERT_EQ(out.pixel(x, y), c) << f << " at " << s;
        }
    // Halving averages neighbours with the box; nearest picks one of them.
    EXPECT_EQ(redsOf(resample(row({0, 255, 0, 255}), 0.5, ScaleFilter::Draft)), (std::vector<int>{128, 128}));
    // Nearest takes the second pixel of each pair here: 20 from (10, 20) and 40 from (30, 40).
    EXPECT_EQ(redsOf(resample(row({10, 20, 30, 40}), 0.5, ScaleFilter::Boxy)), (std::vector<int>{20, 40}));
    // A region is the same part of the whole.
    QImage src(20, 20, QImage::Format_ARGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            src.setPixel(x, y, qRgba(x * 12, y * 12, 5, 255));
    const QImage whole = resample(src, 1.7, ScaleFilter::Lanczos);
    // The rectangle counts in pixels of the scaled picture, which is 34 x 34 here (20 * 1.7), not
    // of the source.
    const QImage part = resampleRegion(src, 1.7, ScaleFilter::Lanczos, QRect(9, 11, 8, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(part.pixel(x, y), whole.pixel(9 + x, 11 + y));
}

TEST(AvImporter, TheViewShowsASmallPictureInItsCornerOverTheBackground)
{
    AvImporter imp;
    imp.setSource(filled(100, 100, qRgba(200, 10, 10, 255)));
    EXPECT_EQ(imp.viewRangeX, 0);
    EXPECT_EQ(imp.view().pixel(50, 50), qRgba(200, 10, 10, 255));
    EXPECT_EQ(imp.view().pixel(150, 50), qRgba(127, 127, 127, 0));
    // Clip pixel (0, 0) comes from view pixel (50, 50), so (60, 60) reads (110, 110), beyond the
    // 100 x 100 picture, and gets the background.
    imp.copyImageOver(50, 50);
    EXPECT_EQ(imp.clip().pixel(0, 0), qRgba(200, 10, 10, 255));
    EXPECT_EQ(imp.clip().pixel(60, 60), qRgba(127, 127, 127, 0));
    // The view scroll: ViewRange * pos / 1001.
    imp.setSource(filled(2000, 800, qRgba(1, 1, 1, 255)));
    imp.scale = 1000;
    // The scale field is set directly, so the view is rendered again before its range is read.
    // 1000 doubles the width of 2000 to 4000, and the 672 visible pixels come off that.
    imp.renderView();
    EXPECT_EQ(imp.viewRangeX, 4000 - 672);
    imp.setViewScroll(1000, 0);
    EXPECT_EQ(imp.viewOffsetX, (4000 - 672) * 1000 / 1001);
    // The clip is 224 wide in a view of 672, so its origin runs from 0 to 448: position 500 gives
    // half of that, 1000 the whole.
    imp.setClipScroll(500, 1000);
    EXPECT_EQ(imp.clipOriginX, 224);
    EXPECT_EQ(imp.clipOriginY, 448);
}

TEST(AvImporter, TheClipPassesInIntegers)
{
    struct Case {
        QRgb in;
        int brightness, contrast, saturation, red;
        QRgb out;
    };
    // Brightness adds its distance from 128 to each channel: 100 + 128 = 228, while 200 + 128 is
    // cut to 255. Contrast 100 stretches the distance from 128 by half again, which turns 0 into
    // -64 and leaves 128 alone. Saturation 0 halves with integer division, 101 to 50 and 3 to 1.
    // Red 0 takes 128 off red only, and 10 stops at 0.
    const Case cases[] = {
        {qRgba(200, 100, 0, 255), 128, 50, 50, 128, qRgba(200, 100, 0, 255)}, // defaults: the cut
        {qRgba(200, 100, 0, 255), 256, 50, 50, 128, qRgba(255, 228, 128, 255)},
        {qRgba(0, 255, 128, 255), 128, 100, 50, 128, qRgba(0, 255, 128, 255)}, // -64 and 318 clamped
        {qRgba(200, 101, 3, 255), 128, 50, 0, 128, qRgba(100, 50, 1, 255)},    // halved
        {qRgba(10, 10, 10, 255), 128, 50, 50, 0, qRgba(0, 10, 10, 255)},
        {qRgba(5, 6, 7, 0), 128, 50, 50, 128, qRgba(127, 127, 127, 0)}, // transparent: the background
    };
    for (const Case &c : cases) {
        AvImporter imp;
        imp.setSource(filled(672, 672, c.in));
        imp.brightness = c.brightness;
        imp.contrast = c.contrast;
        imp.saturation = c.saturation;
        imp.redAdjust = c.red;
        imp.copyImageOver(0, 0);
        EXPECT_EQ(imp.clip().pixel(10, 10), c.out) << std::hex << c.in;
    }
    // Mirroring: both boxes turn the clip by 180 degrees.
    QImage src = filled(672, 672, qRgba(0, 0, 0, 255));
    src.setPixel(0, 0, qRgba(9, 9, 9, 255));
    AvImporter imp;
    imp.setSource(src);
    imp.flipHorizontal = imp.flipVertical = true;
    imp.copyImageOver(0, 0);
    EXPECT_EQ(imp.clip().pixel(223, 223), qRgba(9, 9, 9, 255));
    imp.resetAdjustments();
    EXPECT_FALSE(imp.flipHorizontal);
    EXPECT_EQ(imp.saturation, 50);
}

TEST(AvImporter, TileGroupsAppendTheirNonFlatTilesInOrderAndRestoreTheOrigin)
{
    qo::test::TempAppDir dir;
    const QString path = dir.file("set.vps");
    ASSERT_TRUE(PropSetFile(path).create(PropRec()));
    QImage src(672, 672, QImage::Format_ARGB32);
    // Blue switches between 1 and 50 along diagonals, so no full tile is of one colour and skipped
    // as flat.
    for (int y = 0; y < 672; ++y)
        for (int x = 0; x < 672; ++x)
            src.setPixel(x, y, qRgba(x / 3, y / 3, (x + y) % 7 == 0 ? 1 : 50, 255));
    src.setPixel(230, 230, qRgba(1, 0, 0, 255)); // the marker colour
    AvImporter imp;
    imp.setSource(src);
    int ids = 0;
    auto newId = [&] { return QByteArray("ID") + QByteArray::number(++ids); };
    QString error;
    // The clip is the middle of a 3 x 3 group, so only with its origin at 224 do all nine tiles
    // lie in the 672 x 672 view.
    imp.clipOriginX = imp.clipOriginY = 224;
    EXPECT_EQ(imp.makeTileGroup(1, newId, path, &error), 9);
    PropSetFile set(path);
    ASSERT_EQ(set.count(), 10);
    for (int g = 1; g <= 9; ++g)
        EXPECT_EQ(set.read(g)->gridPos(), g);
    // Record 0 was there before, so record 5 is tile 5. It starts at view (224, 224), which puts
    // the marker pixel (230, 230) at (6, 6), stored with red 2 instead of 1.
    const PropRec middle = *set.read(5);
    EXPECT_EQ(middle.pixel(6, 6), (PlanePixel{2, 0, 0, 255}));
    EXPECT_EQ(middle.anchor(Anchor::NameY), 190);
    EXPECT_EQ(middle.id(), QByteArray("ID5"));
    EXPECT_EQ(imp.clipOriginX, 224);
    // At (0, 0) tiles 1, 2, 3, 4 and 7 lie outside the view: flat, skipped.
    imp.clipOriginX = imp.clipOriginY = 0;
    EXPECT_EQ(imp.makeTileGroup(1, newId, path, &error), 4);
    EXPECT_EQ(set.read(10)->gridPos(), 5);
    EXPECT_EQ(set.read(13)->gridPos(), 9);
    EXPECT_EQ(imp.clipOriginX, 0);
    // The sensitivity: 254 keeps alpha 255, replaces 254.
    QImage half = filled(672, 672, qRgba(100, 100, 100, 255));
    half.setPixel(1, 1, qRgba(100, 100, 100, 254));
    imp.setSource(half);
    imp.useSensitivity = true;
    imp.copyImageOver(0, 0);
    const QImage edit = imp.clipForEditor();
    EXPECT_EQ(edit.pixel(0, 0), qRgba(100, 100, 100, 255));
    EXPECT_EQ(edit.pixel(1, 1), kSensitivityMarker);
    EXPECT_EQ(imp.clipProp().pixel(1, 1).a, 254); // the record keeps the clip
}

TEST(AvImporter, ThePspStepMakesThePictureOpaqueAndClearsTheCornerColour)
{
    const QRgb key = qRgba(10, 20, 30, 0);
    QImage img(4, 3, QImage::Format_ARGB32);
    img.fill(qRgba(10, 20, 30, 0)); // loaded transparent: matches the corner
    img.setPixel(3, 2, qRgba(200, 0, 0, 0));
    img.setPixel(2, 2, qRgba(10, 20, 30, 255));
    QImage plain = img;
    applyPspAlpha(plain, false, false);
    EXPECT_EQ(plain.pixel(0, 0), qRgba(10, 20, 30, 255));
    EXPECT_EQ(plain.pixel(3, 2), qRgba(200, 0, 0, 255));
    QImage cleared = img;
    applyPspAlpha(cleared, true, false);
    EXPECT_EQ(cleared.pixel(0, 0), qRgba(0, 255, 0, 0));
    EXPECT_EQ(cleared.pixel(1, 1), qRgba(0, 255, 0, 0));
    EXPECT_EQ(cleared.pixel(2, 2), qRgba(0, 255, 0, 0)); // its colour with alpha 0 is the corner
    EXPECT_EQ(cleared.pixel(3, 2), qRgba(200, 0, 0, 255));
    // Protected: a pixel beside another colour needs a transparent neighbour; the scan works in
    // place, so the cleared column before it counts.
    QImage guarded(3, 1, QImage::Format_ARGB32);
    guarded.setPixel(0, 0, key);
    guarded.setPixel(1, 0, key);
    guarded.setPixel(2, 0, qRgba(1, 1, 1, 255));
    applyPspAlpha(guarded, true, true);
    EXPECT_EQ(guarded.pixel(1, 0), qRgba(0, 255, 0, 0));
    QImage alone(3, 1, QImage::Format_ARGB32);
    alone.setPixel(0, 0, qRgba(10, 20, 30, 255)); // a corner loaded opaque matches no pixel
    alone.setPixel(1, 0, qRgba(10, 20, 30, 255));
    alone.setPixel(2, 0, qRgba(1, 1, 1, 255));
    // A pixel is compared with its alpha taken as 0 but the corner as loaded, so a corner with
    // alpha 255 equals none and no pixel is cleared.
    applyPspAlpha(alone, true, true);
    EXPECT_EQ(alone.pixel(1, 0), qRgba(10, 20, 30, 255));
}
