// SPDX-License-Identifier: GPL-3.0-or-later
// DeleteEmptyMediaFiles: zero-byte files of a server's media folder are removed on arrival.
#pragma once

#include "common/chat_log.h"

#include <QByteArrayView>
#include <QString>

namespace qo::room {

// Deletes the zero-byte regular files of AppDir/Media/<folder> and logs
// "Deleted [n] 0 byte file(s)." when n > 0, n counting only files really deleted. A folder name the
// validator refuses (the empty name included) deletes nothing. `appDir` empty means AppDir.
int deleteEmptyMediaFiles(QByteArrayView folderName, ChatLog *log, const QString &appDir = {});

} // namespace qo::room
