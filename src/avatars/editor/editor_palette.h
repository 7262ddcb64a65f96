// SPDX-License-Identifier: GPL-3.0-or-later
// The AV editor's palette (PaletteSelectGrid, 162 x 80): the colour square, the black diagonal,
// black and white cells, the grey ramp and the shade strip of the active colour; and the brush
// size indicator. [x] is the integer nearest to x with halves to the even one, computed on the
// exact rational value: floating point would move some values by one.
#pragma once

#include <QImage>

namespace qo::avatars {

inline constexpr int kPaletteWidth = 162;
inline constexpr int kPaletteHeight = 80;
inline constexpr QRgb kInitialStripColour = 0xFFA27D06u; // (162, 125, 6)

// [num / den] for den > 0, halves to even.
int roundHalfEven(long long num, long long den);

// The whole palette, its strip drawn for `stripColour`; the cells use `activeAlpha`.
QImage buildPalette(int activeAlpha, QRgb stripColour);
// The 33 bars at x 148..161, two rows each from y 0: bar i at (99 - 3i) % of the colour scaled
// so its strongest channel is 255 (a grey keeps its level).
void drawShadeStrip(QImage &palette, QRgb colour, int activeAlpha);

// ShowBrushSizeImage32 (28 x 14): opaque black with a (255, 255, 100) bar `size` rows high.
QImage brushIndicator(int size);

} // namespace qo::avatars
