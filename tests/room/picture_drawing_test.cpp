// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing on the room's pictures, read back: the bounds of image 0 (the view's last row, a
// smaller background) and of the pictures, straight alpha kept, the blends, rectangles and lines
// at their ends and at coordinates near 2^31, polygons, blobs, tiles, copies within one picture,
// copies into my frame and a room blob, the clipboard and the reloads.
#include "room/picture_drawing.h"

#include "room/frame_composer.h"
#include "room/pixel_ops.h"
#include "room/room_pictures.h"
#include "platform/clipboard.h"
#include "support/fakes/context_fixture.h"
#include "support/temp_app_dir.h"

#include <QBuffer>
#include <QDir>

#include <gtest/gtest.h>

using namespace qo;
using qo::scripting::Rgba;

namespace {

// Keeps the images in the order they were set, so a test can count the copies as well as look at
// them.
class FakeClipboard final : public platform::Clipboard {
public:
    void setImage(const QImage &image) override { images.append(image); }
    QList<QImage> images;
};

// ARGB32 stores straight alpha. A premultiplied format would round: red 10 at alpha 40 is stored
// as 2 and reads back as about 13.
QImage filled(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

constexpr Rgba kRed{255, 0, 0, 255};
// The largest 32-bit int, for ends where a sum, a difference or a doubling no longer fits in an
// int.
constexpr int kMax = 2147483647;

class PictureDrawingTest : public ::testing::Test {
protected:
    // Image 0 starts opaque black and picture 1 transparent black, so Rgba{} read from picture 1
    // means either untouched or outside. Only slot 1 has a name, which tiles and picture copies
    // need. User 0 is me, for the copies into my frame.
    PictureDrawingTest()
    {
        pictures.roomImage = filled(room::kViewWidth, room::kViewHeight, 0xFF000000u);
        pictures.spotImages[1] = filled(50, room::kViewHeight, 0x00000000u);
        f.room.setImageName(1, "one.png");
        f.users.setLastUserIndex(0);
        f.users.setMyUserIndex(0);
        f.session.serverName = "Test Server";
    }
    Rgba at(int img, int x, int y) const { return draw.pixel(img, x, y); }

    test::TempAppDir dir;
    test::ContextFixture f;
    room::RoomPictures pictures;
    FakeClipboard clipboard;
    // Built from f, pictures and clipboard, so it must be declared after them.
    room::PictureDrawing draw{f.ctx, pictures, clipboard};
};

} // namespace

TEST_F(PictureDrawingTest, ImageZeroKeepsTheViewsRuleAndASmallerBackgroundsSize)
{
    draw.drawPixel(0, 5, room::kViewHeight - 1, kRed);
    EXPECT_EQ(pictures.roomImage.pixel(5, room::kViewHeight - 1), 0xFF000000u) << "the view's last row is never drawn";
    draw.drawPixel(1, 5, room::kViewHeight - 1, kRed);
    EXPECT_EQ(at(1, 5, room::kViewHeight - 1), kRed) << "a picture of that height draws there";
    // The last column and the last row but one: the furthest corner that can be drawn on image 0
    // at full view size.
    draw.drawPixel(0, room::kViewWidth - 1, room::kViewHeight - 2, kRed);
    EXPECT_EQ(at(0, room::kViewWidth - 1, room::kViewHeight - 2), kRed);
    EXPECT_TRUE(pictures.changed[0] && pictures.changed[1] && !pictures.changed[2]);

    // From here the bounds must come from the image and not from the view. The four points lie one
    // step past the right, bottom, left and top edges.
    pictures.roomImage = filled(200, 100, 0xFF000000u);
    for (auto [x, y] : {std::pair{200, 50}, {50, 100}, {-1, 0}, {0, -1}}) {
        draw.drawPixel(0, x, y, kRed);
        draw.fillRectangle(0, x, y, x + 5, y + 5, kRed);
        EXPECT_EQ(at(0, x, y), Rgba{}) << x << ',' << y;
    }
    // The last row of this smaller background can be drawn; the row kept free above is the view's,
    // not the image's.
    draw.drawPixel(0, 199, 99, kRed);
    EXPECT_EQ(at(0, 199, 99), kRed);
    EXPECT_EQ(draw.bounds(0), QRect(0, 0, 200, 100));
    EXPECT_EQ(at(70, 0, 0), Rgba{});
    EXPECT_EQ(at(2, 0, 0), Rgba{}) << "no picture";
    // Drawing on an empty slot must not create a picture there.
    draw.drawPixel(2, 0, 0, kRed);
    EXPECT_TRUE(pictures.spotImages[2].isNull());
}

TEST_F(PictureDrawingTest, ColoursReadBackStraightAndBlendsFollowTheViewsFormula)
{
    draw.drawPixel(1, 3, 3, {10, 20, 30, 40});
    EXPECT_EQ(at(1, 3, 3), (Rgba{10, 20, 30, 40})) << "never premultiplied";
    draw.blendPixel(1, 3, 3, {200, 200, 200, 0});
    EXPECT_EQ(at(1, 3, 3), (Rgba{10, 20, 30, 40})) << "alpha 0 keeps the pixel";

    draw.drawPixel(1, 4, 4, {200, 100, 50, 255});
    draw.blendPixel(1, 4, 4, {0, 0, 0, 128});
    // The expected channels come from the view's own blendChannel, so the two cannot drift apart;
    // the alpha of an opaque pixel stays 255.
    EXPECT_EQ(at(1, 4, 4), (Rgba{room::px::blendChannel(0, 200, 128), room::px::blendChannel(0, 100, 128),
                                 room::px::blendChannel(0, 50, 128), 255}));
    // Over an empty pixel the result takes the source's alpha, 128, and does not become opaque.
    draw.blendPixel(1, 5, 5, {90, 90, 90, 128}); // over transparent black
    EXPECT_EQ(at(1, 5, 5), (Rgba{room::px::blendChannel(90, 0, 128), room::px::blendChannel(90, 0, 128),
                                 room::px::blendChannel(90, 0, 128), 128}));

    // Room blob 1, one opaque and one half pixel, blended; 0 and 65 are no blob.
    f.local.sprites.blobs[1].setPixel(0, 0, {9, 8, 7, 255});
    f.local.sprites.blobs[1].setPixel(1, 0, {100, 100, 100, 128});
    // Column 1 of the blob lands on x 49, the last of the 50 columns; column 2 onwards falls off
    // the picture and is dropped.
    draw.blobToImage(1, 1, 48, 10);
    EXPECT_EQ(at(1, 48, 10), (Rgba{9, 8, 7, 255}));
    EXPECT_EQ(at(1, 49, 10).a, 128);
    EXPECT_EQ(at(1, 48, 11), Rgba{});
    draw.blobToImage(1, 65, 0, 0);
    draw.blobToImage(1, 0, 0, 0);
    EXPECT_EQ(at(1, 0, 0), Rgba{});
}

TEST_F(PictureDrawingTest, RectanglesAndLinesStopAtTheirEndsAndThePicture)
{
    // Fills x 2 to 4 and y 2 to 3: three columns by two rows.
    draw.fillRectangle(1, 2, 2, 5, 4, kRed);
    EXPECT_EQ(at(1, 4, 3), kRed);
    EXPECT_EQ(at(1, 5, 3), Rgba{}) << "X2 is left out";
    EXPECT_EQ(at(1, 4, 4), Rgba{}) << "Y2 is left out";
    draw.fillRectangle(1, 40, 600, kMax, kMax, {1, 2, 3, 4});
    EXPECT_EQ(at(1, 49, room::kViewHeight - 1), (Rgba{1, 2, 3, 4}));
    // This rectangle covers (0, 0), yet draws nothing because its first corner is at x -1: a start
    // outside is refused, not clipped.
    draw.fillRectangle(1, -1, 0, 10, 10, kRed);
    draw.fillRectangle(1, 10, 10, 5, 5, kRed);
    EXPECT_EQ(at(1, 0, 0), Rgba{}) << "only the corner must lie in the picture";

    draw.drawLine(1, 0, 0, 3, 3, kRed);
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(at(1, i, i), kRed) << "both ends included";
    EXPECT_EQ(at(1, 4, 4), Rgba{});
    // A far end is allowed as long as the start is inside; the line must still reach the last
    // column.
    draw.drawLine(0, 10, 10, kMax, 10, {5, 5, 5, 5});
    EXPECT_EQ(at(0, room::kViewWidth - 1, 10), (Rgba{5, 5, 5, 5}));
    // The x distance here is 2^31, one more than an int holds, and the start pixel must still be
    // drawn.
    draw.drawLine(0, 0, 300, -kMax - 1, kMax, {6, 6, 6, 6});
    EXPECT_EQ(at(0, 0, 300), (Rgba{6, 6, 6, 6}));
    // Only red is compared because image 0 is opaque black, so an untouched pixel is not Rgba{}.
    draw.drawLine(0, -5, 0, 10, 0, kRed);
    EXPECT_EQ(at(0, 3, 0).r, 0) << "a line from outside draws nothing";
}

TEST_F(PictureDrawingTest, PolygonsFillAndOutlineInTheExactColour)
{
    const Rgba c{11, 22, 33, 100};
    // The points are picture coordinates, not offsets from the first one: if (10, 10) were added,
    // the square would span 20 to 30 and (15, 15) would stay empty.
    draw.drawPolygon(1, QPoint(10, 10), {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, c);
    EXPECT_EQ(at(1, 10, 10), c);
    EXPECT_EQ(at(1, 15, 15), c);
    EXPECT_EQ(at(1, 20, 20), c) << "the outline";
    EXPECT_EQ(at(1, 21, 15), Rgba{});
    EXPECT_EQ(at(1, 9, 15), Rgba{});

    // Vertices far outside: only the picture's part is filled.
    draw.drawPolygon(0, QPoint(0, 0), {{0, 0}, {std::int64_t(kMax) * 2, 0}, {0, std::int64_t(kMax) * 2}}, c);
    EXPECT_EQ(at(0, room::kViewWidth - 1, room::kViewHeight - 2), c);
    EXPECT_EQ(at(0, 0, 0), c);
    // The triangle itself lies inside the picture and covers (4, 1); only the origin at x -1 stops
    // it.
    draw.drawPolygon(1, QPoint(-1, 0), {{0, 0}, {5, 0}, {5, 5}}, kRed);
    EXPECT_EQ(at(1, 4, 1).r, 0) << "the origin must lie in the picture";
}

TEST_F(PictureDrawingTest, TilesOnlyWhereTheRoomNamesAPicture)
{
    // Fixes the strip layout the sums below rely on: blocks 1 to 111 of 16 pixels, icons 1 to 28
    // of 24.
    ASSERT_EQ(room::blocksImage().size(), QSize(111 * 16, 16));
    ASSERT_EQ(room::scriptIconsImage().size(), QSize(28 * 24, 24));
    // Block 2 starts at x 16 of the strip, so picture pixel (41, 6), one in from the corner, shows
    // strip pixel (17, 1). The block would reach x 55 but the picture ends at 49.
    draw.blockToImage(1, 2, 40, 5);
    EXPECT_EQ(pictures.spotImages[1].pixel(41, 6), room::blocksImage().pixel(16 + 1, 1));
    EXPECT_EQ(at(1, 49, 5).a, 255) << "cut at the picture's edge";
    draw.iconToImage(0, 28, 100, 100);
    EXPECT_EQ(pictures.roomImage.pixel(100 + 12, 100 + 12), room::scriptIconsImage().pixel(27 * 24 + 12, 12));
    EXPECT_EQ(at(0, 100, 100).a, 0) << "the icon's transparent corner replaces";

    pictures.spotImages[3] = filled(30, 30, 0x00000000u); // no name in slot 3
    // A picture without a name, then the block numbers just below and just above the valid range.
    for (auto stamp : {std::pair{3, 1}, {1, 0}, {1, 112}}) {
        draw.blockToImage(stamp.first, stamp.second, 0, 0);
        EXPECT_EQ(at(stamp.first, 0, 0), Rgba{});
    }
    // Icon 29 is one past the last, and a left edge at -1 refuses the whole icon, although most of
    // it would fit.
    draw.iconToImage(1, 29, 0, 0);
    draw.iconToImage(1, 1, -1, 0);
    EXPECT_EQ(at(1, 5, 5), Rgba{});
}

TEST_F(PictureDrawingTest, CopiesTakeASnapshotAndWriteTransparentBlackFromOutside)
{
    for (int x = 0; x < 10; ++x)
        draw.drawPixel(1, x, 0, {std::uint8_t(x), 0, 0, 255});
    // Each source pixel's red is its own x, so x 6 must get 3. Copying left to right without a
    // snapshot would read x 3 after it had been overwritten with 0 and give 0.
    draw.imageToImage(1, 3, 0, 1, 0, 0, 10, 1); // overlapping, within one picture
    for (int x = 3; x < 13; ++x)
        EXPECT_EQ(at(1, x, 0).r, x - 3) << x;
    draw.imageToImage(1, 45, 1, 0, kMax - 5, 0, kMax, 1);
    EXPECT_EQ(at(1, 45, 1), Rgba{}) << "a source outside its picture copies nothing";
    pictures.spotImages[3] = filled(30, 30, 0x00000000u);
    draw.imageToImage(3, 0, 0, 1, 0, 0, 10, 1);
    EXPECT_EQ(at(3, 5, 0), Rgba{}) << "no name, no copy";

    // Into frame 1 of my AV: both ends included, outside the picture transparent black.
    f.users[0].av.props[0].fillPlanes({7, 7, 7, 7});
    // Prop x 0 is picture x 40, so x 9 is the last one inside the picture and x 10 to 223 are
    // cleared. The source runs past the prop's width of 224, and row 1 keeps its 7s because only
    // one row is copied.
    draw.imageRectToProp(1, 40, 0, 1000, 0);
    EXPECT_EQ(f.users[0].av.props[0].pixel(9, 0), (avatars::PlanePixel{0, 0, 0, 0}));
    EXPECT_EQ(f.users[0].av.props[0].pixel(223, 0), (avatars::PlanePixel{0, 0, 0, 0}));
    EXPECT_EQ(f.users[0].av.props[0].pixel(0, 1), (avatars::PlanePixel{7, 7, 7, 7}));
    // Picture pixel (3, 0) had red 3 until the overlapping copy above put 0 there.
    draw.imagePixelToPropPixel(1, 3, 0, 5, 5);
    EXPECT_EQ(f.users[0].av.props[0].pixel(5, 5), (avatars::PlanePixel{0, 0, 0, 255}));
    // Column 224 is one past the end; the 7s at 223 show it is dropped rather than moved to the
    // edge.
    draw.imagePixelToPropPixel(1, 4, 0, 224, 5);
    EXPECT_EQ(f.users[0].av.props[0].pixel(223, 5), (avatars::PlanePixel{7, 7, 7, 7})) << "off the prop";

    // A 100 x 100 rectangle fills the blob's 64 x 64 only.
    f.local.sprites.blobs[2].fillPlanes({1, 1, 1, 1});
    draw.fillRectangle(0, 0, 0, 100, 100, {50, 60, 70, 255});
    // Ends are included here but left out in fillRectangle, so 99 and 100 name the same square.
    draw.imageRectToRoomBlob(0, 2, 0, 0, 99, 99);
    EXPECT_EQ(f.local.sprites.blobs[2].pixel(63, 63), (avatars::PlanePixel{50, 60, 70, 255}));
    draw.imageRectToRoomBlob(0, 65, 0, 0, 9, 9);

    draw.imageToClipboard(1);
    // There is no picture 65, so the clipboard must still hold just the one image.
    draw.imageToClipboard(65);
    ASSERT_EQ(clipboard.images.size(), 1);
    EXPECT_EQ(clipboard.images[0].size(), QSize(50, room::kViewHeight));
}

TEST_F(PictureDrawingTest, ReloadsReadTheRoomMediaFolder)
{
    // The session's server name "Test Server" with its space turned into an underscore.
    const QString folder = QStringLiteral("Media/Test_Server/");
    QDir().mkpath(dir.file(folder));
    // 4 x 3 differs from the 50-wide picture already in slot 1, so the size alone shows that the
    // file was read.
    QImage alpha = filled(4, 3, qRgba(1, 2, 3, 40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(alpha.save(&buffer, "PNG"));
    dir.write(folder + "one.png", png);
    dir.write(folder + "bad.png", "not a picture");
    // The spaces around the name are dropped before the file is looked for, as the message below
    // shows with (bad.png).
    f.room.setImageName(2, " bad.png ");
    // Starts opaque white, so Rgba{} afterwards can only come from the failed reload.
    pictures.spotImages[2] = filled(5, 5, 0xFFFFFFFFu);
    f.settings.setChecked(Setting::RunInDebugMode, true);

    pictures.changed.reset();
    draw.reloadSpotImage(1);
    EXPECT_EQ(pictures.spotImages[1].size(), QSize(4, 3));
    EXPECT_EQ(at(1, 2, 2), (Rgba{1, 2, 3, 40})) << "its transparency is kept";
    draw.reloadSpotImage(2);
    EXPECT_EQ(at(2, 0, 0), Rgba{}) << "an unreadable PNG: the remaining pixels take alpha 0";
    EXPECT_EQ(f.chat.lines, (QByteArrayList{"Room image loaded",
                                            "Room Rec - Png Spot Image AlphaScanline Error (bad.png) 0,0: not a picture"}));
    draw.reloadSpotImage(3); // no name
    draw.reloadSpotImage(65);
    // A failed read still marks picture 2 as changed, since its pixels were cleared; a slot
    // without a name is left alone.
    EXPECT_TRUE(pictures.changed[1] && pictures.changed[2] && !pictures.changed[3]);

    f.room.setImage("back.png");
    ASSERT_TRUE(filled(30, 20, 0xFF102030u).save(dir.file(folder + "back.png")));
    draw.reloadRoomImage();
    // The bounds of image 0 follow the newly loaded file and no longer the view-sized image from
    // the fixture.
    EXPECT_EQ(draw.bounds(0), QRect(0, 0, 30, 20));
    EXPECT_EQ(at(0, 5, 5), (Rgba{0x10, 0x20, 0x30, 255}));
}
