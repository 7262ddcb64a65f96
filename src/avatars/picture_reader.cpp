// SPDX-License-Identifier: GPL-3.0-or-later
// The bounded picture decoder (see picture_reader.h).
#include "avatars/picture_reader.h"

#include <QBuffer>
#include <QImageReader>

namespace qo::avatars {

namespace {

// Decodes a picture from a file or from memory into ARGB32, or returns nothing and a reason. Both
// entry points only set up a reader and share one function, which applies the limits before it
// reads and checks the size again afterwards. The reason pointer may be null.
std::optional<QImage> readFrom(QImageReader &reader, const QByteArray &format, QString *reason)
{
    auto fail = [&](const QString &why) -> std::optional<QImage> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    if (format.isEmpty())
        reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    // This setting is static in Qt, so it holds for every image reader in the process.
    reader.setAllocationLimit(kPictureAllocationLimitMb);
    // The header's size, when the decoder can tell it, is checked before anything is decoded.
    const QSize declared = reader.size();
    // A size the decoder can't tell is -1 x -1 and passes here; the check after decoding covers
    // it.
    if (declared.width() > kLargestPictureSide || declared.height() > kLargestPictureSide)
        return fail(QStringLiteral("picture too large"));
    QImage picture;
    if (!reader.read(&picture))
        return fail(reader.errorString());
    if (picture.width() < 1 || picture.height() < 1)
        return fail(QStringLiteral("empty picture"));
    if (picture.width() > kLargestPictureSide || picture.height() > kLargestPictureSide)
        return fail(QStringLiteral("picture too large"));
    return picture.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

std::optional<QImage> readPictureFile(const QString &path, const QByteArray &format, QString *reason)
{
    QImageReader reader(path, format);
    return readFrom(reader, format, reason);
}

std::optional<QImage> readPictureBytes(const QByteArray &bytes, const QByteArray &format, QString *reason)
{
    QBuffer buffer;
    // QBuffer takes new data only while closed, and it must outlive the reader using it.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return readFrom(reader, format, reason);
}

} // namespace qo::avatars
