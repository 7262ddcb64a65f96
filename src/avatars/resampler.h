// SPDX-License-Identifier: GPL-3.0-or-later
// Picture scaling with the importer's seven filters, separable and in integers:
//   output size Ws = max(1, floor(W * s + 0.5)), likewise Hs;
//   per axis f = Ws / W; output pixel d samples u = (d + 0.5) / f - 0.5; tap i weighs
//   k((i - u) * min(1, f)) (edge pixels repeat), the weights normalised to 14 bits with the
//   rounding remainder on the largest; the horizontal pass runs first, each channel
//   (sum w * c + 8192) >> 14, clamped to 0..255, all four channels alike.
// Kernels: Boxy nearest; Draft box [-0.5, 0.5); Norm triangle; Sharp (1 + cos pi t) / 2 below 1;
// Spline cubic B-spline; Lanczos three lobes; Mitchell B = C = 1/3.
//
// Only the part of the output a caller shows is computed (a region of the scaled picture), so a
// large source at a large scale never needs its whole scaled picture in memory.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace qo::avatars {

enum class ScaleFilter { Boxy = 0, Draft, Norm, Sharp, Spline, Lanczos, Mitchell };

// The scaled picture's size for a source of `source` at scale s.
QSize scaledSize(QSize source, double scale);

// The region `region` (in scaled-picture coordinates, inside scaledSize) of `source` (ARGB32)
// scaled by `scale`; an ARGB32 picture of region's size.
QImage resampleRegion(const QImage &source, double scale, ScaleFilter filter, QRect region);

// The whole scaled picture.
QImage resample(const QImage &source, double scale, ScaleFilter filter);

} // namespace qo::avatars
