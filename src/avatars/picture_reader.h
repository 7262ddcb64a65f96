// SPDX-License-Identifier: GPL-3.0-or-later
// The one decoder of pictures a user loads into the AV editor and the importer (PNG, BMP, JPEG and
// whatever else Qt reads), with the bounds a hostile file meets before any pixel is decoded: each
// side at most kLargestPictureSide, and the decoded image at most kPictureAllocationLimitMb
// (Qt refuses the allocation itself, so a small file that declares a vast picture costs nothing).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

class QIODevice;

namespace qo::avatars {

inline constexpr int kLargestPictureSide = 16384;
inline constexpr int kPictureAllocationLimitMb = 64; // 16 M pixels at 32 bits

// The picture in `path` as ARGB32 (palette, grey, 16-bit and opaque images converted; an image
// without alpha is fully opaque). `format` ("png", "jpg", "bmp") names the decoder; empty: the
// content decides. On failure nothing, and `reason` says why ("picture too large", "empty
// picture" or the decoder's message).
std::optional<QImage> readPictureFile(const QString &path, const QByteArray &format, QString *reason);
// The same for bytes already in memory.
std::optional<QImage> readPictureBytes(const QByteArray &bytes, const QByteArray &format, QString *reason);

} // namespace qo::avatars
