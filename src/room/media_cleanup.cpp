// SPDX-License-Identifier: GPL-3.0-or-later
// DeleteEmptyMediaFiles (see media_cleanup.h).
#include "room/media_cleanup.h"

#include "common/app_dir.h"
#include "common/file_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qo::room {

// Resolves a server's folder under the media directory, removes the zero-byte files lying directly
// in it and tells the chat log how many went. Subfolders are not entered.
int deleteEmptyMediaFiles(QByteArrayView folderName, ChatLog *log, const QString &appDir)
{
    const QString root = appDir.isEmpty() ? paths::resolveAppDir() : appDir;
    const QString media = paths::findNoCase(root, QString::fromLatin1(names::kMediaDir));
    const auto folder = paths::pathInFolder(media, folderName);
    if (!folder)
        return 0;
    int count = 0;
    // Hidden files are listed as well, but symbolic links are not, so a link to an empty file
    // stays.
    const QFileInfoList entries = QDir(*folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &fi : entries) {
        if (fi.isFile() && fi.size() == 0 && QFile::remove(fi.absoluteFilePath()))
            ++count;
    }
    if (count > 0 && log)
        log->addChatLine("Deleted [" + QByteArray::number(count) + "] 0 byte file(s).");
    return count;
}

} // namespace qo::room
