// SPDX-License-Identifier: GPL-3.0-or-later
// VerifyCache: at start, cache files of the wrong size are deleted, so a damaged download is
// fetched again. Props are 200,802 bytes, blobs 16,417, room definitions 229,439.
#pragma once

#include "common/chat_log.h"
#include "shell/startup_logs.h"

#include <QString>

namespace qo::shell {

struct CacheCounts {
    int props = 0;
    int blobs = 0;
    int rooms = 0;
    int deletedProps = 0;
    int deletedBlobs = 0;
    int deletedRooms = 0;
};

// The directory search's end code as the step lines print it: 18 (no more files) after a search
// that found entries, 2 (nothing found) after one that found none.
inline constexpr int kSearchEndMoreFiles = 18;
inline constexpr int kSearchEndNotFound = 2;

CacheCounts verifyCache(const QString &cacheFolder, ChatLog &chat, StartupLog &log);

} // namespace qo::shell
