// SPDX-License-Identifier: GPL-3.0-or-later
// Exact pixel primitives of the room view: straight-alpha blending, dimming, one-pixel spans and
// the outline shapes built from them. Every call clips to the target picture, so server positions
// and sizes of any value draw what fits or nothing.
//
// Pictures are QImage Format_RGB32 (view pictures, opaque) or Format_ARGB32 (straight alpha);
// a pixel is 0xAARRGGBB. Drawn lines leave out their second point.
#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>

namespace qo::room::px {

// The nearest integer to (s * a + d * (255 - a)) / 255: exactly d at a = 0 and s at a = 255.
constexpr std::uint8_t blendChannel(int s, int d, int a)
{
    const int v = s * a + d * (255 - a);
    return static_cast<std::uint8_t>((v + 127) / 255);
}

// Straight-alpha source pixel over a destination pixel; the result is opaque.
constexpr QRgb blendPixel(QRgb src, QRgb dst)
{
    const int a = static_cast<int>(src >> 24);
    if (a == 255)
        return src;
    if (a == 0)
        return dst | 0xFF000000u;
    return 0xFF000000u | (QRgb(blendChannel(qRed(src), qRed(dst), a)) << 16) |
           (QRgb(blendChannel(qGreen(src), qGreen(dst), a)) << 8) | QRgb(blendChannel(qBlue(src), qBlue(dst), a));
}

// round(c * target / 255) for one channel.
constexpr std::uint8_t dimChannel(int c, int target)
{
    return static_cast<std::uint8_t>((c * target + 127) / 255);
}

// Blends a straight-alpha (ARGB32) picture at (x, y), clipped.
void blendStraight(QImage &dst, const QImage &src, int x, int y);

// Copies every pixel of `src` that is not black (ignoring alpha) to (x, y), opaque, clipped:
// the tell-tale pictures.
void copyNonBlack(QImage &dst, const QImage &src, int x, int y);

// Every pixel with x0 <= x <= x1 and y0 <= y <= y1 (inclusive) gets R, G, B := round(c * target / 255),
// alpha 255.
void dimRect(QImage &img, int x0, int y0, int x1, int y1, int target);

// Fills the inclusive rectangle with one colour (alpha written as given), clipped.
void fillRect(QImage &img, int x0, int y0, int x1, int y1, QRgb colour);

// A horizontal or vertical line from (x0, y0) towards (x1, y1), the second point not drawn.
// Lines that are neither horizontal nor vertical draw nothing (none of the room's shapes has one).
void line(QImage &img, int x0, int y0, int x1, int y1, QRgb colour);

// The closed rectangle path (x, y)-(x+w, y)-(x+w, y+h)-(x, y+h)-(x, y): four lines, each without
// its second point, so every corner is drawn once.
void rectPath(QImage &img, int x, int y, int w, int h, QRgb colour);

// A rectangle given by two corners whose fill stops before the second corner: the pixels
// x0 <= x < x1, y0 <= y < y1 (a 6 x 6 square for corners -3 and +3 of a point).
void fillBeforeCorner(QImage &img, int x0, int y0, int x1, int y1, QRgb colour);

// A pixel, clipped.
inline void setPixel(QImage &img, int x, int y, QRgb colour)
{
    if (x >= 0 && y >= 0 && x < img.width() && y < img.height())
        reinterpret_cast<QRgb *>(img.scanLine(y))[x] = colour;
}

} // namespace qo::room::px
