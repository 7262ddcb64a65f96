// SPDX-License-Identifier: GPL-3.0-or-later
// The skin file's records.
#include "tools/skin_file.h"

#include "common/chat_log.h"
#include "common/text_codec.h"

#include <QFile>

namespace qo::tools {

// Cuts a skin file into icons and sets them into tool images. readSkin hands each whole record to
// skinIcon, while skinCell gives the image name and left edge for a record number, the edge being
// in the form drawSkinIcon takes. Records count from 1, so icon i of readSkin's list is record i +
// 1; record 9 maps to RoomAVsImage32 at 32. A number outside 1..17 gives a null target.
SkinCell skinCell(int record)
{
    if (record >= 1 && record <= 6)
        return {"ToolBand", (record - 1) * kSkinSide};
    if (record >= 7 && record <= 11)
        return {"RoomAVsImage32", (record - 7) * kSkinSide};
    static const char *const kIcons[] = {"AdminIcon",  "LockedImage32", "UnlockedImage32",
                                         "ToolBandB",  "ToolBandCop",   "AuthorIcon"};
    if (record >= 12 && record <= kSkinRecords)
        return {kIcons[record - 12], 0};
    return {nullptr, 0};
}

QImage skinIcon(QByteArrayView record)
{
    QImage icon(kSkinSide, kSkinSide, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    for (int x = 0; x < kSkinSide; ++x) {
        for (int y = 0; y < kSkinSide; ++y) {
            // Columns come first: x = 1, y = 2 starts at (16 + 2) * 4 = 72. When the data runs
            // out, the remaining pixels stay transparent.
            const qsizetype at = qsizetype(x * kSkinSide + y) * 4;
            if (at + 4 > record.size())
                return icon;
            const auto b = [&](int i) { return static_cast<unsigned char>(record[at + i]); };
            icon.setPixel(x, y, qRgba(b(0), b(1), b(2), b(3)));
        }
    }
    return icon;
}

void drawSkinIcon(QImage &target, int left, const QImage &icon)
{
    // Converts first so that the icon's alpha can be stored; this may replace the caller's image
    // format.
    if (target.format() != QImage::Format_ARGB32)
        target = target.convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < icon.width(); ++x) {
        for (int y = 0; y < icon.height(); ++y) {
            // Clips whatever falls outside the target.
            if (target.valid(left + x, y))
                target.setPixel(left + x, y, icon.pixel(x, y));
        }
    }
}

QList<QImage> readSkin(const QString &path, ChatLog &chat)
{
    QList<QImage> icons;
    QFile f(path);
    if (!f.exists())
        return icons;
    if (!f.open(QIODevice::ReadOnly)) {
        chat.addChatLine("Cannot read the skin file " + text::toWire(path) + ".");
        return icons;
    }
    for (int n = 1; n <= kSkinRecords; ++n) {
        const QByteArray record = f.read(kSkinRecordSize);
        // A partial record is dropped, but the icons before it are kept.
        if (record.size() < kSkinRecordSize) {
            chat.addChatLine("The skin file ends before icon " + QByteArray::number(n) + " of "
                             + QByteArray::number(kSkinRecords) + ".");
            break;
        }
        icons.append(skinIcon(record));
    }
    return icons;
}

} // namespace qo::tools
