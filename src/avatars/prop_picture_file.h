// SPDX-License-Identifier: GPL-3.0-or-later
// Load and save of the AV editor's prop picture and blob picture: prop/blob records, PNG, BMP and
// JPG, chosen by the dialog entry, never by the file's extension. Headless: the window shows the
// dialogs and asks the overwrite question through the callback.
#pragma once

#include "avatars/blob_record.h"
#include "avatars/prop_record.h"

#include <QImage>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace qo::avatars {

// Dialog entries, 1-based in the order the filters list them.
enum class PropOpenEntry { Prop = 1, Bmp = 2, Jpg = 3, Png = 4 };
enum class PropSaveEntry { Prop = 1, Png = 2, Bmp = 3, Jpg = 4 };
enum class BlobOpenEntry { Blob = 1, Bmp = 2, Jpg = 3, Png = 4 };
enum class BlobSaveEntry { Blob = 1, Png = 2, Bmp = 3, Jpg = 4 };

inline constexpr char kPropOpenFilter[] = "Props (*.PRP)|*.prp|BMPs|*.bmp|JPGs|*.jpg|PNGs|*.png";
inline constexpr char kPropSaveFilter[] = "Props|*.prp|PNGs|*.png|BMPs|*.bmp|JPGs|*.jpg";
inline constexpr char kBlobOpenFilter[] = "Blobs (*.blb)|*.blb|BMPs|*.bmp|JPGs|*.jpg|PNGs|*.png";
inline constexpr char kBlobSaveFilter[] = "Blobs|*.blb|PNGs|*.png|BMPs|*.bmp|JPGs|*.jpg";
inline constexpr char kBlobDefaultExtension[] = ".blb";
inline constexpr char kOverwriteQuestion[] = "The file you have selected already exists, Overwrite?";

// What a prop load gives the editor. `record` is set only by a current-layout prop file (it
// becomes AVEditorProp); anchors and delay by either prop layout; gridPos by the current one.
struct PropPictureLoad {
    QImage image; // 224 x 224 ARGB32, the editor's full-size image
    std::optional<PropRec> record;
    std::optional<std::array<std::uint8_t, 7>> anchors;
    std::optional<std::uint8_t> delay;
    std::optional<std::uint8_t> gridPos;
};

// Loads a prop picture. The file is read and checked first: on failure nothing is returned, so
// the editor keeps its image and AVEditorProp, and `chatLine` holds the line for the chat log
// (for a PNG, "AV Editor - PNG (<file name>) Load Error: <reason>").
// `importBackground` is ImportBackgroundColor (its alpha is ignored: the fill has alpha 0).
std::optional<PropPictureLoad> loadPropPicture(const QString &path, PropOpenEntry entry,
                                               QRgb importBackground, QString *chatLine);

// What a blob load gives the blob area; `record` (BlobBuffer) only from a blob file.
struct BlobPictureLoad {
    QImage image; // 64 x 64 ARGB32
    std::optional<BlobRec> record;
};

// Loads a blob picture: 64 x 64, no marker rule, PNG alpha kept as read. Checked before anything
// is replaced, as for props.
std::optional<BlobPictureLoad> loadBlobPicture(const QString &path, BlobOpenEntry entry, QRgb importBackground,
                                      QString *chatLine);

// The name with the entry's upper-case extension appended, unless its last four characters
// already are that extension in any case.
QString withExtension(const QString &path, PropSaveEntry entry);
QString withExtension(const QString &path, BlobSaveEntry entry);

enum class SaveResult { Saved, Cancelled, Failed };

// What a prop save writes besides the picture.
struct PropSaveFields {
    std::array<std::uint8_t, 7> anchors{};
    std::uint8_t delay = 0;
};

// Saves the editor's picture. The extension is forced first, then an existing file is confirmed
// through `confirmOverwrite` (the question above); `path` becomes the name written. For the prop
// entry `record` (AVEditorProp) takes the planes, anchors, delay and `newId` (cut to 28); its
// other fields stay. PNG keeps the alpha; the JPG entry writes JPEG.
SaveResult savePropPicture(QString &path, PropSaveEntry entry, const QImage &image, PropRec &record,
                           const PropSaveFields &fields, QByteArrayView newId,
                           const std::function<bool(const QString &)> &confirmOverwrite, QString *error);

// The same for a blob: the record (BlobBuffer) takes the planes and `newId` cut to 32.
SaveResult saveBlobPicture(QString &path, BlobSaveEntry entry, const QImage &image, BlobRec &record,
                           QByteArrayView newId, const std::function<bool(const QString &)> &confirmOverwrite,
                           QString *error);

// A dialog filter of the form "Caption|pattern|Caption|pattern" as "Caption (pattern)" entries.
QStringList nameFiltersFrom(const char *filter);

} // namespace qo::avatars
