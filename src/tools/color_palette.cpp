// SPDX-License-Identifier: GPL-3.0-or-later
// The colour triangle (see color_palette.h).
#include "tools/color_palette.h"

#include <algorithm>
#include <cmath>

namespace qo::tools {

namespace {

int rnd(double v)
{
    return static_cast<int>(std::nearbyint(v)); // the default rounding mode: halves to even
}

void put(QImage &image, int x, int y, QRgb colour)
{
    if (x >= 0 && y >= 0 && x < image.width() && y < image.height())
        image.setPixel(x, y, colour);
}

// The triangle's row y (1..107): for x = 1..e the colour parts b, c and 1 - a, each over the largest.
template <typename Paint>
void eachTrianglePixel(int y, Paint paint)
{
    const double a = (y - 1) / 106.0;
    const int e = rnd(106 * a + 1);
    if (e <= 1)
        return;
    for (int x = 1; x <= e; ++x) {
        const double b = (x - 1) * a / (e - 1);
        const double c = a - b;
        const double m = std::max({b, 1 - a, c});
        paint(x, rnd(255 * b / m), rnd(255 * (1 - a) / m), rnd(255 * c / m));
    }
}

} // namespace

void drawColorPalette(QImage &image)
{
    for (int y = 107; y >= 1; --y)
        eachTrianglePixel(y, [&](int x, int r, int g, int b) { put(image, 107 - x, 107 - y, qRgb(r, g, b)); });
    for (int y = 1; y <= 107; ++y) {
        eachTrianglePixel(y, [&](int x, int r, int g, int b) {
            // the complement of (r, g, b) with its first two parts exchanged
            put(image, x - 1, y - 1, qRgb(255 - g, 255 - r, 255 - b));
        });
    }
    const QRgb black = qRgb(0, 0, 0);
    for (int i = 0; i < kPaletteSide; ++i) {
        if (i > 0)
            put(image, i, i - 1, black);
        put(image, i, i, black);
        put(image, i, i + 1, black);
    }
}

QImage makeColorPalette()
{
    QImage image(kPaletteSide, kPaletteSide, QImage::Format_ARGB32);
    image.fill(qRgb(128, 128, 128));
    drawColorPalette(image);
    return image;
}

} // namespace qo::tools
