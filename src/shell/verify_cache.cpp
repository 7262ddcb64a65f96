// SPDX-License-Identifier: GPL-3.0-or-later
// The cache size check of the show sequence.
#include "shell/verify_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qo::shell {

namespace {

// Exact sizes in bytes: a file one byte longer or shorter is deleted.
constexpr qint64 kPropSize = 200802;
constexpr qint64 kBlobSize = 16417;
constexpr qint64 kRoomSize = 229439;

// Looks in the folder itself, not in subfolders; a missing folder gives an empty list.
QFileInfoList entries(const QString &folder, const QString &pattern)
{
    QDir dir(folder);
    dir.setNameFilters({pattern});
    // Without QDir::CaseSensitive the patterns match as Windows does, so "*.PRP" counts too.
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    return dir.entryInfoList(dir.filter(), QDir::Name);
}

// Counts the entries; deletes those of the wrong size. Returns the number deleted.
int check(const QFileInfoList &list, qint64 size, int *counted)
{
    int deleted = 0;
    for (const QFileInfo &f : list) {
        // Counted before the size test, so deleted files are included: ten files with two of the
        // wrong size give 10 counted, 2 deleted.
        ++*counted;
        // A file that cannot be removed stays in the folder and is left out of the deleted count.
        if (f.size() != size && QFile::remove(f.filePath()))
            ++deleted;
    }
    return deleted;
}

QByteArray endCode(const QFileInfoList &list)
{
    // The list was taken before the deletions, so a folder whose only prop was just deleted still
    // gives 18.
    return QByteArray::number(list.isEmpty() ? kSearchEndNotFound : kSearchEndMoreFiles);
}

} // namespace

CacheCounts verifyCache(const QString &cacheFolder, ChatLog &chat, StartupLog &log)
{
    CacheCounts c;
    chat.addChatLine("Verifying Cache...");

    const QFileInfoList props = entries(cacheFolder, QStringLiteral("*.prp"));
    c.deletedProps = check(props, kPropSize, &c.props);
    if (c.deletedProps > 0)
        chat.addChatLine("   Props Verified - Deleted " + QByteArray::number(c.deletedProps) + " props.");
    log.step(endCode(props) + " Props Verified...");

    // Every .png goes whatever its size, with no count and no log line.
    for (const QFileInfo &f : entries(cacheFolder, QStringLiteral("*.png")))
        QFile::remove(f.filePath());

    const QFileInfoList blobs = entries(cacheFolder, QStringLiteral("*.blb"));
    c.deletedBlobs = check(blobs, kBlobSize, &c.blobs);
    if (c.deletedBlobs > 0)
        chat.addChatLine("Blobs Verified - Deleted " + QByteArray::number(c.deletedBlobs) + " blobs.");
    log.step(endCode(blobs) + " Blobs Verified...");

    const QFileInfoList rooms = entries(cacheFolder, QStringLiteral("*.qor"));
    c.deletedRooms = check(rooms, kRoomSize, &c.rooms);
    log.step(endCode(rooms) + " QORs Verified...");
    if (c.deletedRooms > 0)
        chat.addChatLine(".qors Verified - Deleted " + QByteArray::number(c.deletedRooms) + " .qors.");

    // These totals are the files found, not those left: three props with one deleted still print
    // "3 Props".
    chat.addChatLine("   " + QByteArray::number(c.props) + " Props, " + QByteArray::number(c.blobs) + " Blobs, " +
                     QByteArray::number(c.rooms) + " QORs Verified.");
    return c;
}

} // namespace qo::shell
