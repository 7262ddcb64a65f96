// SPDX-License-Identifier: GPL-3.0-or-later
// Speech, mouse, wait and data routines of the script library.
#include "scripting/speech_routines.h"

#include "scripting/routine_adapter.h"

#include <chrono>

namespace qo::scripting {

void sendTextToLog(HostServices &s, QByteArrayView text)
{
    s.roomView().appendPlainLogLine(text.toByteArray());
}

void setScale(HostServices &s, int scale)
{
    s.send("[SCALE     ]", QByteArray::number(scale));
}

namespace {

using namespace std::chrono_literals;

void rSendData(const ScriptEnv &e, QByteArray data) { e.services().send("[SEND DATA ]", data); }
void rSendTextToLog(const ScriptEnv &e, QByteArray text) { sendTextToLog(e.services(), text); }
int rGetMouseX(const ScriptEnv &e) { return e.services().roomView().mouseX(); }
int rGetMouseY(const ScriptEnv &e) { return e.services().roomView().mouseY(); }
bool rEscapeWasPressed(const ScriptEnv &e) { return e.services().roomView().escapePressed(); }
void rSetScale(const ScriptEnv &e, int scale) { setScale(e.services(), scale); }

// Each scale is handed to the main thread alone; the pauses stay on the script thread.
void rPopin(const ScriptEnv &e)
{
    for (int k = 1; k <= 16; ++k) {
        if (!e.onMain([k](HostServices &s) { setScale(s, 8 * k - 1); }) || !e.sleep(200ms))
            throw script::HostError("Cancelled");
    }
    e.onMain([](HostServices &s) { setScale(s, 127); });
}

void rPauseFor(const ScriptEnv &e, qint64 ms)
{
    if (ms > 0 && !e.sleep(std::chrono::milliseconds(ms)))
        throw script::HostError("Cancelled");
}

constexpr auto L1 = Library::List1;
constexpr auto L2 = Library::List2;

constexpr RoutineRow kRows[] = {
    onMain<&rSendData>("Procedure SendData(S : String)", L2),
    onMain<&rSendTextToLog>("Procedure SendTextToLog(S : String)", L1),
    onMain<&rGetMouseX>("Function GetMouseX : Integer", L1),
    onMain<&rGetMouseY>("Function GetMouseY : Integer", L1),
    onMain<&rEscapeWasPressed>("Function EscapeWasPressed : Boolean", L1),
    onMain<&rSetScale>("Procedure SetScale(I : Integer)", L1),
    onScript<&rPopin>("Procedure popin", L1),
    onScript<&rPauseFor>("Procedure PauseFor(ms : Cardinal)", L1),
};

} // namespace

std::span<const RoutineRow> speechRoutines() { return kRows; }

} // namespace qo::scripting
