// SPDX-License-Identifier: GPL-3.0-or-later
// A library routine's line to the server: a line the connection's writer refuses (no connection,
// a payload holding CR or LF, a failed write) ends the script's run with a run-time error of the
// writer's text, as a failed write of the connection does. Main thread, inside a routine only:
// the error travels back through the hand-off to the run.
#pragma once

#include "scripting/host_services.h"

#include <QByteArrayView>
#include <QString>

namespace qo::scripting {

// The writer's text of a failed write; "not connected" when it gave none.
[[noreturn]] void raiseUnsent(const QString &error);

void sendOrRaise(HostServices &s, QByteArrayView tag, QByteArrayView payload);

} // namespace qo::scripting
