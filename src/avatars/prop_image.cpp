// SPDX-License-Identifier: GPL-3.0-or-later
// Plane records to ARGB32 pictures and back. The loops walk the planes column by column, the way
// they are stored, and write straight into the image's scan lines.
#include "avatars/prop_image.h"

namespace qo::avatars {

namespace {

// Planes are column-major and images row-major, so one side is always strided; walking 16 x 16
// tiles keeps both inside the cache.
constexpr int kTile = 16;

// `d` must hold four planes of side * side bytes back to back, in the order red, green, blue,
// alpha. The result is a new image that shares no memory with them.
QImage planesToImage(const char *d, int side)
{
    QImage img(side, side, QImage::Format_ARGB32);
    const qsizetype plane = qsizetype(side) * side;
    const auto *r = reinterpret_cast<const unsigned char *>(d);
    const auto *g = r + plane, *b = r + 2 * plane, *a = r + 3 * plane;
    uchar *bits = img.bits();
    const qsizetype bpl = img.bytesPerLine();
    // The last tile is cut at the edge when side is no multiple of 16: with side 20 the tiles
    // cover 0..15 and 16..19.
    for (int x0 = 0; x0 < side; x0 += kTile) {
        const int x1 = std::min(side, x0 + kTile);
        for (int y0 = 0; y0 < side; y0 += kTile) {
            const int y1 = std::min(side, y0 + kTile);
            for (int x = x0; x < x1; ++x) {
                // One column is `side` bytes long, so with side 10 the pixel (2, 3) is at 2 * 10 +
                // 3 = 23 in each plane.
                const qsizetype col = qsizetype(x) * side;
                for (int y = y0; y < y1; ++y) {
                    const qsizetype i = col + y;
                    reinterpret_cast<QRgb *>(bits + y * bpl)[x] =
                        (QRgb(a[i]) << 24) | (QRgb(r[i]) << 16) | (QRgb(g[i]) << 8) | QRgb(b[i]);
                }
            }
        }
    }
    return img;
}

// Writes only the area that image and planes share, so a smaller picture leaves the remaining
// plane bytes alone and a larger one is cut at the right and bottom.
void imageToPlanes(const QImage &source, char *d, int side)
{
    // The shifts below rely on 0xAARRGGBB pixels with colours not multiplied by alpha, so any
    // other format is converted first. An image already in that format is shared, not copied.
    const QImage img = source.format() == QImage::Format_ARGB32
                           ? source
                           : source.convertToFormat(QImage::Format_ARGB32);
    const qsizetype plane = qsizetype(side) * side;
    const int w = std::min(side, img.width());
    const int h = std::min(side, img.height());
    auto *r = reinterpret_cast<unsigned char *>(d);
    auto *g = r + plane, *b = r + 2 * plane, *a = r + 3 * plane;
    const uchar *bits = img.constBits();
    const qsizetype bpl = img.bytesPerLine();
    for (int x0 = 0; x0 < w; x0 += kTile) {
        const int x1 = std::min(w, x0 + kTile);
        for (int y0 = 0; y0 < h; y0 += kTile) {
            const int y1 = std::min(h, y0 + kTile);
            for (int x = x0; x < x1; ++x) {
                // The stride stays `side` even when the image is narrower; using w here would
                // shift every column after the first.
                const qsizetype col = qsizetype(x) * side;
                for (int y = y0; y < y1; ++y) {
                    const QRgb c = reinterpret_cast<const QRgb *>(bits + y * bpl)[x];
                    const qsizetype i = col + y;
                    r[i] = static_cast<unsigned char>(c >> 16);
                    g[i] = static_cast<unsigned char>(c >> 8);
                    b[i] = static_cast<unsigned char>(c);
                    a[i] = static_cast<unsigned char>(c >> 24);
                }
            }
        }
    }
}

} // namespace

QImage propToImage(const PropRec &rec)
{
    return planesToImage(rec.bytes().constData(), PropRec::kSide);
}

QImage oldPropToImage(const OldPropRec &rec)
{
    return planesToImage(rec.bytes().constData(), OldPropRec::kSide);
}

QImage blobToImage(const BlobRec &rec)
{
    return planesToImage(rec.bytes().constData(), BlobRec::kSide);
}

void imageToProp(const QImage &image, PropRec &rec)
{
    // Only the red plane's address is passed; imageToPlanes() finds the other three by offset,
    // which relies on the record keeping them contiguous in R, G, B, A order.
    imageToPlanes(image, rec.planeData(Plane::R), PropRec::kSide);
}

void imageToBlob(const QImage &image, BlobRec &rec)
{
    // The planes are replaced in a copy of the record's bytes, which carries the other fields
    // along. The copy keeps the record's length, and the result is dereferenced without a check,
    // so that length must stay what fromBytes() accepts.
    QByteArray bytes = rec.bytes();
    imageToPlanes(image, bytes.data(), BlobRec::kSide);
    rec = *BlobRec::fromBytes(bytes);
}

QImage filledImage(int side, QRgb colour)
{
    // A new QImage has undefined pixels until it is filled.
    QImage img(side, side, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

void applyMarkerRule(QImage &image)
{
    // The caller's image itself changes format here, since the test below reads raw ARGB32 pixels.
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // The comparison ignores alpha and the replacement keeps it: 0x80010000 becomes
        // 0x80020000.
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == 0x00010000u)
                line[x] = (line[x] & 0xFF000000u) | 0x00020000u;
    }
}

} // namespace qo::avatars
