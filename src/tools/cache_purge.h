// SPDX-License-Identifier: GPL-3.0-or-later
// "Purge Cache Over": the regular files of the Cache folder last written more than CacheDays
// calendar days ago are deleted. Days are counted on the local calendar, so a file written late
// yesterday is one day old this morning.
#pragma once

#include "common/chat_log.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

namespace qo::tools {

// FileAgeDays: whole local calendar days from the file's last write to `now`; 0 for a folder or a
// missing path.
int fileAgeDays(const QString &path, const QDateTime &now);

// The purge of `cacheFolder` for the text of CacheDays. A text that is no whole number gives the
// conversion's error line and deletes nothing; otherwise "Deleting Files Older Than: " + days,
// then every regular file (hidden ones too; no folder, no symbolic link) older than days is
// deleted, then "Total Deleted: " + count. Returns how many were deleted, -1 for a refused text.
int purgeCache(const QString &cacheFolder, QByteArrayView daysText, const QDateTime &now, ChatLog &chat);

} // namespace qo::tools
