// SPDX-License-Identifier: GPL-3.0-or-later
// Speech and connection routines that the dispatcher also calls directly, on the main thread.
#pragma once

#include "scripting/host_services.h"

#include <QByteArrayView>

namespace qo::scripting {

// SendTextToLog: a plain chat-log line, no colour and no links, under the log's own lock.
void sendTextToLog(HostServices &s, QByteArrayView text);
// SetScale: "[SCALE     ]" + scale.
void setScale(HostServices &s, int scale);

} // namespace qo::scripting
