// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's own pixel routines on ARGB32 images: an integer line without its end pixel, a
// 4-connected colour fill and an even-odd polygon fill sampled at pixel centres. They write the
// given colour as it is, never blending.
#pragma once

#include <QImage>
#include <QPoint>
#include <vector>

namespace qo::avatars {

// Bresenham from `from` towards `to`, `to` itself not drawn; pixels outside the image are skipped.
void drawLineWithoutEnd(QImage &image, QPoint from, QPoint to, QRgb colour);

// Replaces the 4-connected area around `start` whose red, green and blue equal the start pixel's
// (alpha plays no part) by `colour`. Explicit stack: a whole-picture fill needs no recursion.
// `bounds` confines the fill (the whole image when empty). Nothing when the start is outside or
// its colour already is `colour`.
void floodFillRgb(QImage &image, QPoint start, QRgb colour, QRect bounds = {});

// Fills the polygon with the even-odd rule: pixel (i, j) is inside when its centre (i + 0.5,
// j + 0.5) is; pixels outside the image are skipped.
void fillPolygonEvenOdd(QImage &image, const std::vector<QPoint> &points, QRgb colour);

} // namespace qo::avatars
