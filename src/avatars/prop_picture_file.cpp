// SPDX-License-Identifier: GPL-3.0-or-later
// The AV editor's picture loads and saves for props and blobs.
#include "avatars/prop_picture_file.h"

#include "avatars/picture_reader.h"
#include "avatars/prop_image.h"
#include "avatars/record_file.h"
#include "common/atomic_file.h"

#include <QBuffer>
#include <QFileInfo>

namespace qo::avatars {

namespace {

// Decodes a picture file to ARGB32, the content choosing the decoder.
std::optional<QImage> decodePicture(const QString &path, QString *reason)
{
    // An empty result leaves the cause in `reason`, which the loaders put into their chat line.
    return readPictureFile(path, QByteArray(), reason);
}

// Gives the import colour alpha 0, so canvas the picture does not cover stays transparent while
// still carrying that colour.
QRgb backgroundFill(QRgb importBackground)
{
    return importBackground & 0x00FFFFFFu; // alpha 0
}

// Copies the part of `src` inside side x side onto `dst` at the origin, unchanged.
void copyInto(QImage &dst, const QImage &src)
{
    // Pixels are copied as raw 32-bit values, so both images must be ARGB32. A larger source is
    // cut at the right and bottom; a smaller one leaves the rest of `dst` as it was.
    const int w = std::min(dst.width(), src.width());
    const int h = std::min(dst.height(), src.height());
    for (int y = 0; y < h; ++y) {
        const auto *s = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        auto *d = reinterpret_cast<QRgb *>(dst.scanLine(y));
        std::copy(s, s + w, d);
    }
}

// Only the file name goes into the message, not the folder.
QString pngLoadError(const QString &path, const QString &reason)
{
    return QStringLiteral("AV Editor - PNG (") + QFileInfo(path).fileName() + QStringLiteral(") Load Error: ") +
           reason;
}

// Encoded in memory, then written whole under a temporary name and renamed over the file.
bool writeImage(const QString &path, const QImage &image, const char *format, QString *error)
{
    // Encoding into memory first means a failed encode returns before the target file is touched.
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    // 95 is the JPEG quality on Qt's scale of 0 to 100; -1 leaves the choice to the format's
    // writer.
    const int quality = qstrcmp(format, "JPG") == 0 ? 95 : -1;
    if (!image.save(&encoded, format, quality)) {
        if (error)
            *error = QStringLiteral("%1: the picture could not be written").arg(path);
        return false;
    }
    return files::writeAtomically(path, encoded.data(), files::Access::Normal, error);
}

// The picture entries of the save dialogs: JPEG has no alpha, so it gets the colour planes alone.
bool writePictureEntry(const QString &path, const QImage &argb, const char *format, QString *error)
{
    // Converting to RGB32 drops alpha without blending, so a transparent pixel appears in the JPEG
    // with its stored colour.
    if (qstrcmp(format, "JPG") == 0)
        return writeImage(path, argb.convertToFormat(QImage::Format_RGB32), format, error);
    return writeImage(path, argb, format, error);
}

QString forceExtension(const QString &path, const char *ext)
{
    // `ext` must be four upper-case characters, dot included. The test ignores the path's case, so
    // "face.png" is kept for PNG, while "face.jpg" saved as PNG becomes "face.jpg.PNG".
    if (path.right(4).toUpper() == QLatin1String(ext))
        return path;
    return path + QLatin1String(ext);
}

const char *propExtension(PropSaveEntry e)
{
    switch (e) {
    case PropSaveEntry::Prop: return ".PRP";
    case PropSaveEntry::Png: return ".PNG";
    case PropSaveEntry::Bmp: return ".BMP";
    case PropSaveEntry::Jpg: return ".JPG";
    }
    // Reached only by a value outside the enumeration, which is treated as a prop.
    return ".PRP";
}

const char *blobExtension(BlobSaveEntry e)
{
    switch (e) {
    case BlobSaveEntry::Blob: return ".BLB";
    case BlobSaveEntry::Png: return ".PNG";
    case BlobSaveEntry::Bmp: return ".BMP";
    case BlobSaveEntry::Jpg: return ".JPG";
    }
    return ".BLB";
}

bool confirmIfExists(const QString &path, const std::function<bool(const QString &)> &confirm)
{
    // A new file needs no question. An existing one is refused when no callback was given, so
    // nothing is overwritten without a yes.
    if (!QFileInfo::exists(path))
        return true;
    return confirm && confirm(path);
}

} // namespace

// Starts from a canvas of empty pixels and lets the entry decide how the file fills it. Failure
// returns nothing and sets `chatLine` if one was given; anchors, delay and the record are filled
// in only by the prop entry.
std::optional<PropPictureLoad> loadPropPicture(const QString &path, PropOpenEntry entry, QRgb importBackground,
                                               QString *chatLine)
{
    PropPictureLoad out;
    out.image = filledImage(kPropSide, kEmptyRgba);
    switch (entry) {
    case PropOpenEntry::Prop: {
        QString error;
        auto any = readAnyPropFile(path, &error);
        if (!any) {
            if (chatLine)
                *chatLine = QStringLiteral("AV Editor - Load Error: ") + error;
            return std::nullopt;
        }
        // This fill stays visible only around an old, smaller prop; a current-size record replaces
        // the whole image below.
        out.image.fill(backgroundFill(importBackground));
        std::array<std::uint8_t, 7> anchors{};
        if (auto *rec = std::get_if<PropRec>(&*any)) {
            // Applied to the record before the picture is made, so out.image and out.record hold
            // the same colours.
            applyMarkerRule(*rec);
            out.image = propToImage(*rec);
            for (int a = 0; a < 7; ++a)
                anchors[std::size_t(a)] = rec->anchor(static_cast<Anchor>(a));
            out.delay = rec->delay();
            out.gridPos = rec->gridPos();
            out.record = *rec;
        } else {
            auto &old = std::get<OldPropRec>(*any);
            applyMarkerRule(old);
            const QImage small = oldPropToImage(old);
            // The small picture goes in at kOldPropOffset on both axes, and the border around it
            // keeps the import background.
            for (int y = 0; y < kOldPropSide; ++y) {
                const auto *s = reinterpret_cast<const QRgb *>(small.constScanLine(y));
                auto *d = reinterpret_cast<QRgb *>(out.image.scanLine(y + kOldPropOffset));
                std::copy(s, s + kOldPropSide, d + kOldPropOffset);
            }
            // Anchors are measured from the prop's corner, so they move by the same offset as the
            // pixels; otherwise they would point up and left of their places.
            for (int a = 0; a < 7; ++a)
                anchors[std::size_t(a)] =
                    static_cast<std::uint8_t>(old.anchor(static_cast<Anchor>(a)) + kOldPropOffset);
            // An old prop supplies no out.record and leaves gridPos at its default, since only its
            // pixels, anchors and delay are carried over.
            out.delay = old.delay();
        }
        out.anchors = anchors;
        return out;
    }
    case PropOpenEntry::Png: {
        QString reason;
        auto img = decodePicture(path, &reason);
        if (!img) {
            if (chatLine)
                *chatLine = pngLoadError(path, reason);
            return std::nullopt;
        }
        const int w = std::min(kPropSide, img->width());
        const int h = std::min(kPropSide, img->height());
        for (int y = 0; y < h; ++y) {
            const auto *s = reinterpret_cast<const QRgb *>(img->constScanLine(y));
            auto *d = reinterpret_cast<QRgb *>(out.image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                QRgb c = s[x];
                // All fully transparent pixels become the one empty value, whatever colour they
                // hid: 0x00123456 turns into 0x0000FF00. Visible pixels of the marker colour move
                // to red 2 with their alpha kept, as 0xFF010000 to 0xFF020000.
                if (qAlpha(c) == 0)
                    c = kEmptyRgba;
                else if ((c & 0x00FFFFFFu) == 0x00010000u)
                    c = (c & 0xFF000000u) | 0x00020000u;
                d[x] = c;
            }
        }
        return out;
    }
    case PropOpenEntry::Bmp:
    case PropOpenEntry::Jpg: {
        QString reason;
        auto img = decodePicture(path, &reason);
        if (!img) {
            if (chatLine)
                *chatLine = QStringLiteral("AV Editor - Load Error: ") + QFileInfo(path).fileName() +
                            QStringLiteral(": ") + reason;
            return std::nullopt;
        }
        // The import colour replaces the empty pixels of the starting canvas, so it shows where
        // the picture is smaller than a prop. The decoded pixels are then copied without the
        // changes made for PNG.
        out.image.fill(backgroundFill(importBackground));
        copyInto(out.image, *img);
        return out;
    }
    }
    // Satisfies the compiler for an entry outside the enumeration; each listed entry returns from
    // its own case.
    return std::nullopt;
}

std::optional<BlobPictureLoad> loadBlobPicture(const QString &path, BlobOpenEntry entry, QRgb importBackground,
                                               QString *chatLine)
{
    // This canvas serves the picture entries only: PNG keeps its empty pixels around a small
    // picture, the others refill it below. A blob file brings its own complete image.
    QImage out = filledImage(kBlobSide, kEmptyRgba);
    if (entry == BlobOpenEntry::Blob) {
        QString error;
        auto rec = readBlobFile(path, &error);
        if (!rec) {
            if (chatLine)
                *chatLine = QStringLiteral("AV Editor - Blob Load Error: ") + error;
            return std::nullopt;
        }
        // The record travels with its image so that fields other than the pixels are not lost;
        // picture entries return no record.
        return BlobPictureLoad{blobToImage(*rec), *rec};
    }
    QString reason;
    auto img = decodePicture(path, &reason);
    if (!img) {
        if (chatLine)
            *chatLine = entry == BlobOpenEntry::Png
                            ? pngLoadError(path, reason)
                            : QStringLiteral("AV Editor - Blob Load Error: ") + QFileInfo(path).fileName() +
                                  QStringLiteral(": ") + reason;
        return std::nullopt;
    }
    // Must come before copyInto(), because the fill covers the whole canvas.
    if (entry != BlobOpenEntry::Png)
        out.fill(backgroundFill(importBackground));
    copyInto(out, *img);
    return BlobPictureLoad{out, std::nullopt};
}

QString withExtension(const QString &path, PropSaveEntry entry)
{
    return forceExtension(path, propExtension(entry));
}

QString withExtension(const QString &path, BlobSaveEntry entry)
{
    return forceExtension(path, blobExtension(entry));
}

SaveResult savePropPicture(QString &path, PropSaveEntry entry, const QImage &image, PropRec &record,
                           const PropSaveFields &fields, QByteArrayView newId,
                           const std::function<bool(const QString &)> &confirmOverwrite, QString *error)
{
    // The caller's path receives the extension first, so the overwrite question concerns the file
    // really written. The path stays changed even when the save is then cancelled or fails.
    path = withExtension(path, entry);
    if (!confirmIfExists(path, confirmOverwrite))
        return SaveResult::Cancelled;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    bool ok = false;
    switch (entry) {
    case PropSaveEntry::Prop: {
        // The edits go into a copy that starts from `record`, which keeps the fields not set here,
        // such as the grid position.
        PropRec rec = record;
        imageToProp(argb, rec);
        for (int a = 0; a < 7; ++a)
            rec.setAnchor(static_cast<Anchor>(a), fields.anchors[std::size_t(a)]);
        rec.setDelay(fields.delay);
        rec.setId(newId); // cut to 28 by the field
        ok = writePropFile(path, rec, error);
        // The caller's record changes only after the file was written, so a failed save leaves it
        // as it was.
        if (ok)
            record = rec;
        break;
    }
    // The picture entries write the pixels alone: `fields`, `newId` and `record` play no part in
    // them.
    case PropSaveEntry::Png: ok = writePictureEntry(path, argb, "PNG", error); break;
    case PropSaveEntry::Bmp: ok = writePictureEntry(path, argb, "BMP", error); break;
    case PropSaveEntry::Jpg: ok = writePictureEntry(path, argb, "JPG", error); break;
    }
    return ok ? SaveResult::Saved : SaveResult::Failed;
}

// Follows the same order as savePropPicture(): extension, overwrite question, then writing.
// Besides the planes only the id is replaced, as there are no separate fields to pass in.
SaveResult saveBlobPicture(QString &path, BlobSaveEntry entry, const QImage &image, BlobRec &record,
                           QByteArrayView newId, const std::function<bool(const QString &)> &confirmOverwrite,
                           QString *error)
{
    path = withExtension(path, entry);
    if (!confirmIfExists(path, confirmOverwrite))
        return SaveResult::Cancelled;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    bool ok = false;
    switch (entry) {
    case BlobSaveEntry::Blob: {
        // Again a copy, given back to the caller only when writeBlobFile() succeeds.
        BlobRec rec = record;
        imageToBlob(argb, rec);
        rec.setId(newId); // cut to 32 by the field
        ok = writeBlobFile(path, rec, error);
        if (ok)
            record = rec;
        break;
    }
    case BlobSaveEntry::Png: ok = writePictureEntry(path, argb, "PNG", error); break;
    case BlobSaveEntry::Bmp: ok = writePictureEntry(path, argb, "BMP", error); break;
    case BlobSaveEntry::Jpg: ok = writePictureEntry(path, argb, "JPG", error); break;
    }
    return ok ? SaveResult::Saved : SaveResult::Failed;
}

// Turns pairs of label and pattern separated by bars into Qt name filters: "Props|*.prp|PNG|*.png"
// gives "Props (*.prp)" and "PNG (*.png)".
QStringList nameFiltersFrom(const char *filter)
{
    const QStringList parts = QString::fromLatin1(filter).split(QLatin1Char('|'));
    QStringList out;
    // Testing i + 1 drops a label without a pattern at the end instead of reading past the list.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    return out;
}

} // namespace qo::avatars
