// SPDX-License-Identifier: GPL-3.0-or-later
// RunScriptText and StartByeMode, which the chat line's commands and the main tick use.
#pragma once

#include "scripting/host_services.h"

#include <QByteArray>

namespace qo::scripting {

class ScriptHost;

// Memo1 := source; RunClientScript(0, arg, MyName, source).
void runScriptText(ScriptHost &host, const QByteArray &source, const QByteArray &arg, const QByteArray &myName);

// What the good-bye mode reads and sets of the settings window and the main tick.
struct ByeMode {
    QByteArray byeMacro;  // the settings window's ByeMacro, a decimal text
    QByteArray byePhrase; // ByePhrase
    bool *byeModeActive = nullptr;
    int *closeCountdown = nullptr;      // good night: the tick closes the client at 0
    int *disconnectCountdown = nullptr; // good bye: the tick signs off at 0
};

// The six steps in order: wear the bye macro, set the bye-mode flag, "[BYEMODE   ]" when
// connected, "** You are byebyeing.", the phrase as "[ROOMSPEACH]" when connected, and the
// countdown of 50 ticks, which is set also when nothing could be sent.
void startByeMode(HostServices &s, bool night, const ByeMode &bye);

} // namespace qo::scripting
