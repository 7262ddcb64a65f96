// SPDX-License-Identifier: GPL-3.0-or-later
// Line, fill and polygon routines of the AV editor.
#include "avatars/editor/pixel_algorithms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qo::avatars {

namespace {

// Draws lines, floods areas and fills polygons by writing 32-bit pixels straight into the image's
// rows. The three routines are independent and keep nothing between calls. Lines go through a
// bounds-checked write, while the two fills limit their coordinates first and then use a raw
// pointer with a stride counted in pixels, so the image must have 32 bits per pixel.
inline void put(QImage &image, int x, int y, QRgb c)
{
    if (x >= 0 && y >= 0 && x < image.width() && y < image.height())
        reinterpret_cast<QRgb *>(image.scanLine(y))[x] = c;
}

} // namespace

void drawLineWithoutEnd(QImage &image, QPoint from, QPoint to, QRgb colour)
{
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    // dy is negative, so err balances both directions. From (0, 0) to (3, 1) it starts at 2, and
    // the pixels drawn are (0, 0), (1, 0) and (2, 1).
    int err = dx + dy;
    while (x != to.x() || y != to.y()) {
        put(image, x, y, colour);
        // Both tests use the error from before this step; a diagonal step passes both.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void floodFillRgb(QImage &image, QPoint start, QRgb colour, QRect bounds)
{
    const QRect area = bounds.isEmpty() ? image.rect() : bounds.intersected(image.rect());
    if (!area.contains(start))
        return;
    // One detach up front; scanLine() on a non-const image checks for sharing at every call.
    QRgb *bits = reinterpret_cast<QRgb *>(image.bits());
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    auto at = [&](int x, int y) -> QRgb & { return bits[y * stride + x]; };
    const QRgb target = at(start.x(), start.y()) & 0xFFFFFFu;
    // Without this return, painted pixels would still match the target and be pushed for ever.
    if (target == (colour & 0xFFFFFFu))
        return;
    std::vector<QPoint> stack{start};
    stack.reserve(4096);
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        QRgb &px = at(p.x(), p.y());
        // A pixel can be pushed by several neighbours; once painted it no longer matches and is
        // dropped.
        if ((px & 0xFFFFFFu) != target)
            continue;
        px = colour;
        if (p.x() > area.left())
            stack.push_back({p.x() - 1, p.y()});
        if (p.x() < area.right())
            stack.push_back({p.x() + 1, p.y()});
        if (p.y() > area.top())
            stack.push_back({p.x(), p.y() - 1});
        if (p.y() < area.bottom())
            stack.push_back({p.x(), p.y() + 1});
    }
}

void fillPolygonEvenOdd(QImage &image, const std::vector<QPoint> &points, QRgb colour)
{
    const std::size_t n = points.size();
    if (n < 3)
        return;
    std::vector<double> xs;
    QRgb *bits = reinterpret_cast<QRgb *>(image.bits());
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    for (int j = 0; j < image.height(); ++j) {
        const double yc = j + 0.5;
        xs.clear();
        for (std::size_t k = 0; k < n; ++k) {
            const QPoint a = points[k], b = points[(k + 1) % n];
            // Half-open in y, so a vertex on the scan line counts once.
            if ((a.y() <= yc) == (b.y() <= yc))
                continue;
            // Where the edge meets the row's centre line: (2, 0) to (6, 4) crosses row 1, at y
            // 1.5, at x 3.5.
            xs.push_back(a.x() + (yc - a.y()) * (b.x() - a.x()) / double(b.y() - a.y()));
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            // Centres i + 0.5 in [x0, x1).
            const int first = std::max(0, int(std::ceil(xs[k] - 0.5)));
            // Crossings at 1.0 and 4.0 give pixels 1 to 3, so a shape starting at 4.0 doesn't
            // overlap.
            const int last = std::min(image.width() - 1, int(std::ceil(xs[k + 1] - 0.5)) - 1);
            for (int i = first; i <= last; ++i)
                bits[j * stride + i] = colour;
        }
    }
}

} // namespace qo::avatars
