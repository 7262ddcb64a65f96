// SPDX-License-Identifier: GPL-3.0-or-later
// Speech and connection routines that the dispatcher also calls directly, on the main thread.
#pragma once

#include "scripting/host_services.h"

#include <QByteArrayView>

namespace qo::scripting {

// SendTextToLog: a plain chat-log line, no colour and no links, under the log's own lock. From a
// room run (`origin`) the line takes the room-script style, its control characters made blanks,
// so that it stays one line and cannot pass for the client's own.
void sendTextToLog(HostServices &s, QByteArrayView text, const LinkOrigin &origin = {});
// The text of a room script's log line: every character below 32 a blank.
QByteArray roomScriptLogText(QByteArrayView text);
// SetScale: "[SCALE     ]" + scale; false, with the writer's text, when it was not written.
bool setScale(HostServices &s, int scale, QString *error = nullptr);

} // namespace qo::scripting
