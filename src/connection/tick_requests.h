// SPDX-License-Identifier: GPL-3.0-or-later
// What the families ask of the main tick: countdowns it counts down and requests it carries out on
// its next run. One object, owned by the composition root; the tick and the families that set
// these hold it by reference. Main thread only.
#pragma once

#include <QByteArray>

namespace qo::connection {

struct TickRequests {
    int videoStopCountdown = -1;    // ticks; at 0 the room movie stops
    int videoStartCountdown = -1;   // ticks; at 0 the room movie starts
    int arrivalMacroCountdown = -2; // idle at -2; my arrival sets 30, at -1 the arrival macro is worn
    bool roomScriptLoadPending = false; // the downloaded room script waits to be compiled
    QByteArray roomScriptName;      // of the room in view, for the compile's report
    QByteArray roomName;
    QByteArray pendingPropScan;     // ScanPropsRequest: the missing props are looked for
    bool updateDirsPending = false; // UpdateDirsRequest: "[UPDATEDIRS]" goes out
    QByteArray pendingJailName;     // JailTarget: "[TIME OUT  ] " + name goes out
    QByteArray dirStatusText;       // the directory's status line, shown while set
};

} // namespace qo::connection
