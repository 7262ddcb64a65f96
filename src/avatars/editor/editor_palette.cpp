// SPDX-License-Identifier: GPL-3.0-or-later
// The palette, shade strip and brush indicator.
#include "avatars/editor/editor_palette.h"

#include "avatars/prop_image.h"

#include <algorithm>

namespace qo::avatars {

int roundHalfEven(long long num, long long den)
{
    long long q = num / den, r = num % den;
    if (r < 0) {
        r += den;
        --q;
    }
    if (2 * r > den || (2 * r == den && (q & 1)))
        ++q;
    return int(q);
}

namespace {

void fillRect(QImage &img, int x0, int y0, int x1, int y1, QRgb c) // x1, y1 excluded
{
    for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x)
            img.setPixel(x, y, c);
}

} // namespace

void drawShadeStrip(QImage &palette, QRgb colour, int activeAlpha)
{
    const int ch[3] = {qRed(colour), qGreen(colour), qBlue(colour)};
    const int maxC = std::max({ch[0], ch[1], ch[2]});
    const bool grey = ch[0] == ch[1] && ch[1] == ch[2];
    for (int i = 0; i < 33; ++i) {
        const int pct = 100 - (3 * i + 1);
        int v[3];
        for (int k = 0; k < 3; ++k) {
            // value = channel / 255 * (255 / m) * pct / 100 with m = max(r, g, b, 0.1), or 1.0
            // for a grey; scale 255 / m is at least 1 as m never exceeds 1.
            long long num, den;
            if (grey) {
                num = 1LL * ch[k] * pct;
                den = 100;
            } else if (maxC * 10 > 255) {
                num = 255LL * ch[k] * pct;
                den = 100LL * maxC;
            } else {
                num = 10LL * ch[k] * pct;
                den = 100;
            }
            v[k] = std::min(255, roundHalfEven(num, den));
        }
        const QRgb c = qRgba(v[0], v[1], v[2], activeAlpha);
        fillRect(palette, 148, 2 * i, 162, 2 * i + 2, c);
    }
}

QImage buildPalette(int activeAlpha, QRgb stripColour)
{
    QImage p(kPaletteWidth, kPaletteHeight, QImage::Format_ARGB32);
    p.fill(0xFF000000u);
    // With f = (n - 1) / 79: c = n, t = (k - 1) / 79, g = (80 - n) / 79, s = (n - k) / 79; the
    // common 79 cancels in t / m, g / m and s / m.
    for (int n = 2; n <= 80; ++n)
        for (int k = 1; k <= n; ++k) {
            const long long t = k - 1, g = 80 - n, s = n - k, m = std::max({s, g, t});
            const int rt = roundHalfEven(255 * t, m), rg = roundHalfEven(255 * g, m), rs = roundHalfEven(255 * s, m);
            p.setPixel(80 - k, 80 - n, qRgba(rt, rg, rs, 255));
            p.setPixel(k - 1, n - 1, qRgba(255 - rg, 255 - rt, 255 - rs, 255));
        }
    for (int i = 0; i <= 78; ++i) {
        if (i > 0)
            p.setPixel(i, i - 1, 0xFF000000u);
        p.setPixel(i, i, 0xFF000000u);
        p.setPixel(i, i + 1, 0xFF000000u);
    }
    fillRect(p, 81, 0, 97, 5, qRgba(0, 0, 0, activeAlpha));
    fillRect(p, 101, 0, 117, 5, qRgba(255, 255, 255, activeAlpha));
    for (int v = 8; v <= 254; v += 2) {
        const int x = 81 + 4 * (v % 16), y = 5 * (v / 16);
        fillRect(p, x, y, x + 10, y + 5, qRgba(255 - v, 255 - v, 255 - v, activeAlpha));
    }
    drawShadeStrip(p, stripColour, activeAlpha);
    return p;
}

QImage brushIndicator(int size)
{
    QImage img(28, 14, QImage::Format_ARGB32);
    img.fill(0xFF000000u);
    fillRect(img, 2, 6 - size / 2, 28, 6 - size / 2 + size, 0xFFFFFF64u);
    return img;
}

} // namespace qo::avatars
