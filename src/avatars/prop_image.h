// SPDX-License-Identifier: GPL-3.0-or-later
// Props and blobs to and from 32-bit pictures: QImage::Format_ARGB32, never premultiplied, so
// the empty pixel (0, 255, 0, 0) keeps its green.
#pragma once

#include "avatars/blob_record.h"
#include "avatars/prop_record.h"

#include <QImage>

namespace qo::avatars {

// Pixel (x, y) = alpha, red, green, blue of the planes at x * side + y.
QImage propToImage(const PropRec &rec);
QImage oldPropToImage(const OldPropRec &rec);
QImage blobToImage(const BlobRec &rec);

// The four planes from `image` (converted to ARGB32 first when needed); pixels the image does not
// cover are left as they were; the other fields are untouched.
void imageToProp(const QImage &image, PropRec &rec);
void imageToBlob(const QImage &image, BlobRec &rec);

// A side x side ARGB32 image filled with `colour` (0xAARRGGBB).
QImage filledImage(int side, QRgb colour);

inline constexpr QRgb kEmptyRgba = 0x0000FF00u; // (0, 255, 0, 0)

// Marker colour (1, 0, 0) with any alpha becomes red 2 in an image.
void applyMarkerRule(QImage &image);

} // namespace qo::avatars
