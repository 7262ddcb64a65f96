// SPDX-License-Identifier: GPL-3.0-or-later
// Bevels and opaque labels go through the frame's open painter; they must give exactly the spans
// of the pixel primitives: bevel lines without their second point, a label's glyphs blended by
// its alpha (at 255 the glyph pixels take the colour, the rest stays).
#include "room_fixture.h"
#include "room/pixel_ops.h"
#include "room/room_text.h"

#include <gtest/gtest.h>

namespace qo::room {
namespace {

using test::RoomFixture;

// Draws bevels and labels twice and requires both pictures to match exactly. The composer makes
// the first in one runFrame() from the spots and labels set in the room. The second is built by
// hand on a fresh gradient(): bevelSpans() repeats the bevels, then each label is blended as a
// shadow and a face. Both sides must start from the same background and draw bevels before labels,
// since one label lies across a bevel and blends with what is under it.
QImage gradient()
{
    QImage img(kViewWidth, kViewHeight, QImage::Format_RGB32);
    // Neighbouring pixels always differ, so a span one pixel off or a blend over the wrong place
    // shows. Pixel (100, 300), for example, is red 300 % 256 = 44, green 44 and blue 400 % 256 =
    // 144.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 3) % 256, y % 256, (x + y) % 256));
    return img;
}

void bevelSpans(QImage &img, int kind, int X, int Y, int W, int H)
{
    const QRgb light = 0xFFC4C4C4u, mid = 0xFF5C5C5Cu, dark = 0xFF404040u;
    const QRgb outerTopLeft[3] = {light, mid, light}, innerTopLeft[3] = {light, dark, dark};
    const QRgb outerBottomRight[3] = {mid, dark, dark}, innerBottomRight[3] = {mid, light, mid};
    // Only kinds 211 to 213 are valid, giving columns 0 to 2; any other kind would index outside
    // the colour arrays.
    const int k = kind - 211;
    px::line(img, X, Y, X + W, Y, outerTopLeft[k]);
    px::line(img, X + 1, Y + 1, X + W - 1, Y + 1, innerTopLeft[k]);
    px::line(img, X, Y, X, Y + H, outerTopLeft[k]);
    px::line(img, X + 1, Y + 1, X + 1, Y + H - 1, innerTopLeft[k]);
    px::line(img, X + W, Y, X + W, Y + H, outerBottomRight[k]);
    px::line(img, X + W - 1, Y + 1, X + W - 1, Y + H - 1, innerBottomRight[k]);
    // Runs from right to left so that the bottom right corner, which the right line leaves out, is
    // drawn. For the spot at (40, 50) of 120 x 80 it covers x 160 down to 41, and pixel (40, 130)
    // keeps the background.
    px::line(img, X + W, Y + H, X, Y + H, outerBottomRight[k]);
    // Ends at X - 1 so that column X is included. It overwrites the last pixel of the outer left
    // line, so it has to come after that line.
    px::line(img, X + W - 1, Y + H - 1, X - 1, Y + H - 1, innerBottomRight[k]);
}

TEST(FrameSpans, BevelsAndLabelsEqualThePixelPrimitives)
{
    using connection::LabelByte;
    using connection::SpotByte;
    RoomFixture f;
    f.frame.setRoomImage(gradient());
    f.frame.setRoomShown();
    // Three bevel kinds, one of them half off the picture's left and top edges.
    const QRect spots[3] = {QRect(40, 50, 120, 80), QRect(-30, -20, 90, 60), QRect(700, 500, 2, 2)};
    for (int s = 1; s <= 3; ++s) {
        const QRect r = spots[s - 1];
        f.room.setSpotRect(s, {std::int16_t(r.x()), std::int16_t(r.y()), std::int16_t(r.width()),
                               std::int16_t(r.height())});
        f.room.setSpotByte(s, SpotByte::Kind, static_cast<std::uint8_t>(210 + s));
    }
    // Labels of three sizes and alphas (255 drawn straight, the others blended), one over a bevel.
    struct Label {
        int x, y, size, a;
        QRgb colour;
        const char *text;
    };
    const Label labels[] = {{60, 40, 12, 255, qRgb(255, 0, 0), "Over the bevel"},
                            {300, 200, 24, 255, qRgb(0, 255, 128), "Large gy"},
                            {500, 100, 8, 128, qRgb(255, 255, 255), "half seen"},
                            {1000, 680, 14, 255, qRgb(10, 20, 30), "clipped"}};
    for (int l = 1; l <= 4; ++l) {
        const Label &lb = labels[l - 1];
        f.room.setLabelText(l, lb.text);
        f.room.setLabelByte(l, LabelByte::Visible, 1);
        f.room.setLabelByte(l, LabelByte::Size, static_cast<std::uint8_t>(lb.size));
        f.room.setLabelByte(l, LabelByte::A, static_cast<std::uint8_t>(lb.a));
        f.room.setLabelByte(l, LabelByte::R, static_cast<std::uint8_t>(qRed(lb.colour)));
        f.room.setLabelByte(l, LabelByte::G, static_cast<std::uint8_t>(qGreen(lb.colour)));
        f.room.setLabelByte(l, LabelByte::B, static_cast<std::uint8_t>(qBlue(lb.colour)));
        f.room.setLabelX(l, static_cast<std::int16_t>(lb.x));
        f.room.setLabelY(l, static_cast<std::int16_t>(lb.y));
    }
    f.frame.runFrame(f.settings);

    QImage expected = gradient();
    for (int s = 1; s <= 3; ++s) {
        const QRect r = spots[s - 1];
        bevelSpans(expected, 210 + s, r.x(), r.y(), r.width(), r.height());
    }
    for (const Label &lb : labels) {
        const QFont font = RoomFonts::font(lb.size);
        const TextPicture shadow = textPicture(font, QString::fromLatin1(lb.text), QColor(0, 0, 0, lb.a));
        const TextPicture face =
            textPicture(font, QString::fromLatin1(lb.text), QColor(qRed(lb.colour), qGreen(lb.colour), qBlue(lb.colour), lb.a));
        // The shadow has the face's alpha and lies one pixel right and down; it goes first so that
        // the face covers it where they overlap.
        px::blendStraight(expected, shadow.image, lb.x + 1 + shadow.at.x(), lb.y + 1 + shadow.at.y());
        px::blendStraight(expected, face.image, lb.x + face.at.x(), lb.y + face.at.y());
    }
    EXPECT_TRUE(f.frame.workImage() == expected);
}

} // namespace
} // namespace qo::room
