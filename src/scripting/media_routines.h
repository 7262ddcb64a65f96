// SPDX-License-Identifier: GPL-3.0-or-later
// High-score routines that the room view and the dispatcher also call directly, on the main thread.
#pragma once

#include "scripting/host_services.h"

#include <QByteArrayView>

namespace qo::scripting {

void requestHighScores(HostServices &s, QByteArrayView gameName);                   // "[SENDSCORES]"
void setHighScores(HostServices &s, QByteArrayView gameName, QByteArrayView table); // "[SET SCORES]"

} // namespace qo::scripting
