// SPDX-License-Identifier: GPL-3.0-or-later
// Script texts run from commands and the good-bye mode.
#include "scripting/script_commands.h"

#include "common/numbers.h"
#include "scripting/script_host.h"

namespace qo::scripting {

// Starts a client script from a command's text and carries out the good-bye steps, acting through
// the host, services and pointers passed in and keeping no state of its own.
void runScriptText(ScriptHost &host, const QByteArray &source, const QByteArray &arg, const QByteArray &myName)
{
    host.memo1.clear();
    host.runClientScript(source, arg, myName, source);
}

void startByeMode(HostServices &s, bool night, const ByeMode &bye)
{
    s.roomView().wearAvMacroSlot(wholeNumber(bye.byeMacro));
    if (bye.byeModeActive)
        *bye.byeModeActive = true;
    // Read once, so both sends below go by the same answer.
    const bool up = s.connected();
    if (up)
        s.send("[BYEMODE   ]", {});
    s.chatLine("** You are byebyeing.");
    if (up)
        s.send("[ROOMSPEACH]", bye.byePhrase);
    // A null pointer for the chosen countdown leaves that countdown out.
    int *countdown = night ? bye.closeCountdown : bye.disconnectCountdown;
    if (countdown)
        *countdown = 50;
}

} // namespace qo::scripting
