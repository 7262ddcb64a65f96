// SPDX-License-Identifier: GPL-3.0-or-later
// High-score routines that the room view and the dispatcher also call directly, on the main thread.
#pragma once

#include "scripting/host_services.h"

#include <QByteArrayView>

namespace qo::scripting {

// "[SENDSCORES]"; false, with the writer's text, when the line was not written.
bool requestHighScores(HostServices &s, QByteArrayView gameName, QString *error = nullptr);
// "[SET SCORES]"; false, with the writer's text, when the line was not written.
bool setHighScores(HostServices &s, QByteArrayView gameName, QByteArrayView table, QString *error = nullptr);

// The room media folder, AppDir/Media/<MediaFolderName(ServerName)>.
QString roomMediaFolder(const HostServices &s);

} // namespace qo::scripting
