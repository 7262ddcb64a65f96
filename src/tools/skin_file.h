// SPDX-License-Identifier: GPL-3.0-or-later
// The skin file (Qodefault.skn, found without regard to case): 17 records of 1,024 bytes, no
// header. A record is one 16 x 16 icon stored column by column: the pixel at column x, row y
// starts at byte (x * 16 + y) * 4 and holds R, G, B, A. Record n re-skins one cell of a tool
// image: 1-6 the main window's ToolBand at 0, 16, .. 80; 7-11 RoomAVsImage32 at 0, 16, .. 64;
// 12 AdminIcon, 13 LockedImage32, 14 UnlockedImage32, 15 ToolBandB, 16 ToolBandCop, 17 AuthorIcon.
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QString>

namespace qo {
class ChatLog;
}

namespace qo::tools {

inline constexpr int kSkinRecords = 17;
inline constexpr int kSkinRecordSize = 1024;
inline constexpr int kSkinSide = 16;

struct SkinCell {
    const char *target; // the image's object name
    int left;           // the cell's left edge in it
};
// The cell of record n (1..17).
SkinCell skinCell(int record);

// One record's icon (ARGB32, alpha kept).
QImage skinIcon(QByteArrayView record);
// The icon's pixels set (not blended) into `target` at (left + x, y).
void drawSkinIcon(QImage &target, int left, const QImage &icon);

// The icons of the file's records in order. A file shorter than 17 records gives the records it
// holds whole and one chat-log line naming the first it could not read; a missing file nothing.
QList<QImage> readSkin(const QString &path, ChatLog &chat);

} // namespace qo::tools
