// SPDX-License-Identifier: GPL-3.0-or-later
// The cache purge by file age (see cache_purge.h).
#include "tools/cache_purge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace qo::tools {

namespace {

// The whole-number reading the edit's text gets: leading blanks, an optional sign, digits, and
// nothing after them. Unlike the -1 reading of other settings, a refusal is told apart from "-1".
std::optional<int> wholeDays(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool ok = false;
    const int v = text.sliced(i).toByteArray().toInt(&ok, 10);
    if (!ok || text.sliced(i).contains(' ') || text.sliced(i).startsWith('+'))
        return std::nullopt;
    return v;
}

} // namespace

int fileAgeDays(const QString &path, const QDateTime &now)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return 0;
    return int(info.lastModified().toLocalTime().date().daysTo(now.toLocalTime().date()));
}

int purgeCache(const QString &cacheFolder, QByteArrayView daysText, const QDateTime &now, ChatLog &chat)
{
    const std::optional<int> days = wholeDays(daysText);
    if (!days) {
        chat.addChatLine("'" + daysText.toByteArray() + "' is not a valid integer value");
        return -1;
    }
    chat.addChatLine("Deleting Files Older Than: " + QByteArray::number(*days));
    int count = 0;
    const QDir dir(cacheFolder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || !entry.isFile())
            continue;
        if (fileAgeDays(entry.filePath(), now) > *days && QFile::remove(entry.filePath()))
            ++count;
    }
    chat.addChatLine("Total Deleted: " + QByteArray::number(count));
    return count;
}

} // namespace qo::tools
