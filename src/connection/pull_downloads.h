// SPDX-License-Identifier: GPL-3.0-or-later
// PendingDownloads: the 400 entries of downloads pulled part by part (props for the profile window
// and the "[PROPSTART ]" family). An entry lives from its request to its final line; the table is
// emptied at start and at every sign-on, which also drops entries a lost connection left.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>

namespace qo::connection {

inline constexpr int kPendingDownloads = 400;
inline constexpr int kPendingFileNameLength = 128; // string[128]

struct PendingDownload {
    QByteArray fileName; // empty: free
    QByteArray data;     // the Base64 text received so far
    int partCount = 0;   // parts requested so far

    bool isFree() const { return fileName.isEmpty(); }
    void release() { *this = PendingDownload(); }
};

class PendingDownloads {
public:
    // The first entry whose FileName equals `fileName` exactly, or nothing.
    PendingDownload *find(QByteArrayView fileName);
    // The first free entry, named `fileName` (cut to 128), or nothing when all 400 are taken.
    PendingDownload *claim(QByteArrayView fileName);
    void clear();
    int used() const;

private:
    std::array<PendingDownload, kPendingDownloads> m_entries;
};

} // namespace qo::connection
