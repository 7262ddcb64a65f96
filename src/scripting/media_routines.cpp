// SPDX-License-Identifier: GPL-3.0-or-later
// Link, room, media and high-score routines; most call the room view's own routines.
#include "scripting/media_routines.h"

#include "scripting/routine_adapter.h"

namespace qo::scripting {

void requestHighScores(HostServices &s, QByteArrayView gameName)
{
    s.send("[SENDSCORES]", gameName);
}

void setHighScores(HostServices &s, QByteArrayView gameName, QByteArrayView table)
{
    s.send("[SET SCORES]", gameName.toByteArray() + "|||" + table.toByteArray());
}

namespace {

void rGotoUrl(const ScriptEnv &e, QByteArray url) { e.services().roomView().dispatchUrl(url); }

void rGotoUrlNumber(const ScriptEnv &e, int n)
{
    HostServices &s = e.services();
    if (s.currentRoom && n >= 1 && n <= connection::kRoomTableSize)
        s.roomView().dispatchUrl(s.currentRoom->url(n));
}

void rGotoRoomNumber(const ScriptEnv &e, int room) { e.services().roomView().gotoRoomNumber(room); }

void rActivateBrowser(const ScriptEnv &e, int n, int x, int y, int w, int h, QByteArray url)
{
    e.services().roomView().activateBrowser(n, x, y, std::max(w, 1), std::max(h, 1), url);
}

void rStopVid(const ScriptEnv &e) { e.services().roomView().stopVideo(); }
void rStopMid(const ScriptEnv &e) { e.services().roomView().stopMidi(); }
void rStopWav(const ScriptEnv &e) { e.services().roomView().stopWav(); }

void rSetHighScores(const ScriptEnv &e, QByteArray name, QByteArray game) { setHighScores(e.services(), name, game); }
void rRequestHighScores(const ScriptEnv &e, QByteArray name) { requestHighScores(e.services(), name); }
QByteArray rReadHighScores(const ScriptEnv &e, QByteArray) { return e.services().highScores.toText(); }
QByteArray rGetHighScoresName(const ScriptEnv &e) { return e.services().highScores.title; }
void rClearHighScores(const ScriptEnv &e) { e.services().highScores.clear(); }

constexpr auto L1 = Library::List1;

constexpr RoutineRow kRows[] = {
    onMain<&rGotoUrl>("Procedure GotoURL(URL : String)", L1),
    onMain<&rGotoUrlNumber>("Procedure GotoURLNumber(Number : Word)", L1),
    onMain<&rGotoRoomNumber>("Procedure GotoRoomNumber(Room : Word)", L1),
    onMain<&rActivateBrowser>("Procedure ActivateBrowser(BrowserNumber,X,Y,W,H : Integer; URL : String)", L1),
    onMain<&rStopVid>("Procedure StopVid", L1),
    onMain<&rStopMid>("Procedure StopMid", L1),
    onMain<&rStopWav>("Procedure StopWAV", L1),
    onMain<&rSetHighScores>("Procedure SetHighScores(GameName, Game : String)", L1),
    onMain<&rRequestHighScores>("Procedure RequestHighScores(GameName : String)", L1),
    onMain<&rReadHighScores>("Function ReadHighScores(GameName : String): String", L1),
    onMain<&rGetHighScoresName>("Function GetHighScoresName : String", L1),
    onMain<&rClearHighScores>("Procedure ClearHighScores", L1),
};

} // namespace

std::span<const RoutineRow> mediaRoutines() { return kRows; }

} // namespace qo::scripting
