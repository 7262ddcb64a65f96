// SPDX-License-Identifier: GPL-3.0-or-later
// PendingDownloads table.
#include "connection/pull_downloads.h"

namespace qo::connection {

// Keeps downloads in progress in a fixed table searched from the front. An empty name marks a free
// entry, which is why find and claim both refuse one. claim does not look for an entry of the same
// name: claiming twice takes two, and find returns the first.
PendingDownload *PendingDownloads::find(QByteArrayView fileName)
{
    if (fileName.isEmpty())
        return nullptr;
    for (auto &e : m_entries) {
        if (!e.isFree() && e.fileName == fileName)
            return &e;
    }
    return nullptr;
}

PendingDownload *PendingDownloads::claim(QByteArrayView fileName)
{
    if (fileName.isEmpty())
        return nullptr;
    for (auto &e : m_entries) {
        if (e.isFree()) {
            e.fileName = fileName.first(std::min<qsizetype>(fileName.size(), kPendingFileNameLength)).toByteArray();
            e.data.clear();
            e.partCount = 0;
            return &e;
        }
    }
    return nullptr;
}

void PendingDownloads::clear()
{
    for (auto &e : m_entries)
        e.release();
}

int PendingDownloads::used() const
{
    int n = 0;
    for (const auto &e : m_entries)
        n += e.isFree() ? 0 : 1;
    return n;
}

} // namespace qo::connection
