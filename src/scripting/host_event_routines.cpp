// SPDX-License-Identifier: GPL-3.0-or-later
// The host's own routines: the event texts of a run, the room event numbers and the key getters.
// All run on the script thread: the event texts are the run's copies, the keys atomics.
#include "scripting/routine_adapter.h"

namespace qo::scripting {

namespace {

// Answers a script's questions about the event it is running for and about the joystick keys. The
// texts and the event number come from e.run(), so they belong to this run, while the keys come
// from e.services(). The eventNumber functions give constants that a script can compare with
// GetRoomEvent.
QByteArray whoSpoke(const ScriptEnv &e) { return e.run().who; }
QByteArray whatTheySaid(const ScriptEnv &e) { return e.run().arg; }
int roomEvent(const ScriptEnv &e) { return e.run().event; }

// N is a template argument because a row names a function, not a value: eventNumber<3> is a
// function of its own that returns 3 for RERoomClick.
template <int N>
int eventNumber(const ScriptEnv &) { return N; }

// Each of the four flag getters does its own atomic load, so a script that asks for shift and then
// ctrl can see a key change between the two calls.
bool joyShift(const ScriptEnv &e) { return e.services().keys.shift.load(); }
bool joyCtrl(const ScriptEnv &e) { return e.services().keys.ctrl.load(); }
bool joyAlt(const ScriptEnv &e) { return e.services().keys.alt.load(); }
bool joyPressed(const ScriptEnv &e) { return e.services().keys.pressed.load(); }
int joyKey(const ScriptEnv &e) { return e.services().keys.take(); }

constexpr auto L1 = Library::List1;
constexpr auto L2 = Library::List2;

// WhatTheySaid and ScriptArgString share one handler, so both give the run's arg.
constexpr RoutineRow kRows[] = {
    onScript<&whoSpoke>("Function WhoSpoke : String", L1),
    onScript<&whatTheySaid>("Function WhatTheySaid : String", L1),
    onScript<&whatTheySaid>("Function ScriptArgString : String", L1),
    onScript<&roomEvent>("Function GetRoomEvent : Integer", L2),
    onScript<&eventNumber<1>>("Function RETalkIn : Integer", L2),
    onScript<&eventNumber<2>>("Function RETalkOut : Integer", L2),
    onScript<&eventNumber<3>>("Function RERoomClick : Integer", L2),
    onScript<&eventNumber<4>>("Function RESpotClick : Integer", L2),
    onScript<&eventNumber<5>>("Function RERoomEnter : Integer", L2),
    onScript<&eventNumber<6>>("Function RERoomExit : Integer", L2),
    onScript<&eventNumber<7>>("Function REScriptData : Integer", L2),
    onScript<&eventNumber<8>>("Function REWhisperIn : Integer", L2),
    onScript<&eventNumber<9>>("Function REWhisperOut : Integer", L2),
    onScript<&eventNumber<10>>("Function REJoyStick : Integer", L2),
    onScript<&eventNumber<11>>("Function RESignOn : Integer", L2),
    onScript<&joyShift>("Function JoyStickShift : Boolean;", L2),
    onScript<&joyCtrl>("Function JoyStickCtrl : Boolean;", L2),
    onScript<&joyAlt>("Function JoyStickAlt : Boolean;", L2),
    onScript<&joyPressed>("Function JoyStickKeyPressed : Boolean;", L2),
    onScript<&joyKey>("Function GetJoyStickKey : Word;", L2),
};

} // namespace

// The span refers to a static array, so callers may keep it.
std::span<const RoutineRow> hostEventRoutines() { return kRows; }

} // namespace qo::scripting
