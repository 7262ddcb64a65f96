// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window's colour picker: a 108 x 108 picture whose upper-right half holds a triangle
// of full-strength colours and whose lower-left half holds their complements, split by a black
// diagonal three pixels wide.
#pragma once

#include <QImage>

namespace qo::tools {

inline constexpr int kPaletteSide = 108;

// DrawColorPalette over `image` (ARGB32, kPaletteSide square, already filled with the background);
// pixels that fall outside the image are skipped. Rounding is to the nearest, halves to even.
void drawColorPalette(QImage &image);

// A new palette: opaque (128, 128, 128), then the triangle drawn.
QImage makeColorPalette();

} // namespace qo::tools
