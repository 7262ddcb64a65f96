// SPDX-License-Identifier: GPL-3.0-or-later
// Exact pixel primitives of the room view (see pixel_ops.h).
#include "room/pixel_ops.h"

#include <algorithm>

namespace qo::room::px {

namespace {

// The part of a w x h picture placed at (x, y) that lies inside `dst`, in destination coordinates.
QRect clipped(const QImage &dst, int x, int y, int w, int h)
{
    // When nothing overlaps, the result is empty with its bottom above its top, so the callers'
    // loops do not run.
    return QRect(x, y, w, h).intersected(QRect(0, 0, dst.width(), dst.height()));
}

} // namespace

void blendStraight(QImage &dst, const QImage &src, int x, int y)
{
    if (src.isNull() || dst.isNull())
        return;
    // The rows below are read as straight-alpha 32-bit pixels, so any other format is converted
    // first; an ARGB32 source is merely shared.
    const QImage s = src.format() == QImage::Format_ARGB32 ? src : src.convertToFormat(QImage::Format_ARGB32);
    const QRect r = clipped(dst, x, y, s.width(), s.height());
    for (int yy = r.top(); yy <= r.bottom(); ++yy) {
        auto *d = reinterpret_cast<QRgb *>(dst.scanLine(yy));
        // Subtracting the position turns a destination row into a source row: with y = -3,
        // destination row 0 reads source row 3.
        const auto *sp = reinterpret_cast<const QRgb *>(s.constScanLine(yy - y));
        for (int xx = r.left(); xx <= r.right(); ++xx)
            d[xx] = blendPixel(sp[xx - x], d[xx]);
    }
}

void copyNonBlack(QImage &dst, const QImage &src, int x, int y)
{
    if (src.isNull() || dst.isNull())
        return;
    const QImage s = src.format() == QImage::Format_ARGB32 ? src : src.convertToFormat(QImage::Format_ARGB32);
    const QRect r = clipped(dst, x, y, s.width(), s.height());
    for (int yy = r.top(); yy <= r.bottom(); ++yy) {
        auto *d = reinterpret_cast<QRgb *>(dst.scanLine(yy));
        const auto *sp = reinterpret_cast<const QRgb *>(s.constScanLine(yy - y));
        for (int xx = r.left(); xx <= r.right(); ++xx) {
            const QRgb p = sp[xx - x];
            // The mask drops alpha, so opaque and transparent black are both skipped, while any
            // other colour is drawn opaque even if its own alpha is 0.
            if ((p & 0x00FFFFFFu) != 0)
                d[xx] = p | 0xFF000000u;
        }
    }
}

void dimRect(QImage &img, int x0, int y0, int x1, int y1, int target)
{
    if (x1 < x0 || y1 < y0)
        return;
    // Keeps dimChannel() within a byte. With target 128, a channel of 200 becomes (25600 + 127) /
    // 255 = 100; target 255 changes no colour.
    target = std::clamp(target, 0, 255);
    const QRect r = QRect(QPoint(x0, y0), QPoint(x1, y1)).intersected(QRect(0, 0, img.width(), img.height()));
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto *d = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = d[x];
            d[x] = 0xFF000000u | (QRgb(dimChannel(qRed(p), target)) << 16) |
                   (QRgb(dimChannel(qGreen(p), target)) << 8) | QRgb(dimChannel(qBlue(p), target));
        }
    }
}

void fillRect(QImage &img, int x0, int y0, int x1, int y1, QRgb colour)
{
    // Crossed corners mean an empty area. fillBeforeCorner() relies on this: equal corners reach
    // here with x1 = x0 - 1 and must draw nothing.
    if (x1 < x0 || y1 < y0)
        return;
    const QRect r = QRect(QPoint(x0, y0), QPoint(x1, y1)).intersected(QRect(0, 0, img.width(), img.height()));
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto *d = reinterpret_cast<QRgb *>(img.scanLine(y));
        std::fill(d + r.left(), d + r.right() + 1, colour);
    }
}

void line(QImage &img, int x0, int y0, int x1, int y1, QRgb colour)
{
    if (y0 == y1 && x0 != x1) {
        // x0 included, x1 left out, whichever way the line runs.
        if (x0 < x1)
            fillRect(img, x0, y0, x1 - 1, y0, colour);
        else
            fillRect(img, x1 + 1, y0, x0, y0, colour);
    } else if (x0 == x1 && y0 != y1) {
        // Rows 2 to 5 draw 2..4, and 5 to 2 draw 5..3. Equal end points match neither branch and
        // draw nothing.
        if (y0 < y1)
            fillRect(img, x0, y0, x0, y1 - 1, colour);
        else
            fillRect(img, x0, y1 + 1, x0, y0, colour);
    }
}

void rectPath(QImage &img, int x, int y, int w, int h, QRgb colour)
{
    // Each line starts at the corner the one before left out, so the order and direction matter.
    // For w = 4 and h = 2 the sides give 4 + 2 + 4 + 2 = 12 different pixels.
    line(img, x, y, x + w, y, colour);
    line(img, x + w, y, x + w, y + h, colour);
    line(img, x + w, y + h, x, y + h, colour);
    line(img, x, y + h, x, y, colour);
}

void fillBeforeCorner(QImage &img, int x0, int y0, int x1, int y1, QRgb colour)
{
    // The corners may come in any order; it is the larger coordinate that is left out. Corners
    // (10, 10) and (7, 7) fill 7..9 both ways.
    fillRect(img, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) - 1, std::max(y0, y1) - 1, colour);
}

} // namespace qo::room::px
