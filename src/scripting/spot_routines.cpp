// SPDX-License-Identifier: GPL-3.0-or-later
// Spot routines: states, delays and picture offsets, sent to the room or applied locally.
#include "scripting/spot_routines.h"

#include "scripting/entry_lists.h"
#include "scripting/routine_adapter.h"
#include "scripting/script_writes.h"

namespace qo::scripting {

using connection::RoomRec;

namespace {
QByteArray num(qint64 v) { return QByteArray::number(v); }
} // namespace

// Sends both numbers as decimals joined by a comma, so spot 3 and state 2 go out as "3,2". Neither
// is range-checked here and the local room is left untouched; false means the line was not
// written.
bool setSpotToState(HostServices &s, int spot, int state, QString *error)
{
    return s.send("[SPOT STATE]", num(spot) + ',' + num(state), error);
}

// Nothing is sent. The origin travels along because links followed by the state change must pass
// its gate.
void setSpotToStateLocally(HostServices &s, int spot, int state, const LinkOrigin &origin)
{
    s.roomView().setSpotState(spot, state, origin);
}

void setSpotsLocally(HostServices &s, QByteArrayView list, const LinkOrigin &origin)
{
    // Requested before the entries are walked, so even a list without entries asks for a redraw.
    s.roomView().requestRedraw();
    forEachEntry(list, [&s, &origin](const QByteArrayList &f) {
        // Out-of-range numbers are pulled to the nearest bound instead of being skipped: an entry
        // "0,-1" sets spot 1 to state 0.
        s.roomView().setSpotState(clampTo(entryNumber(f, 0), 1, connection::kSpotCount),
                                  clampTo(entryNumber(f, 1), 0, connection::kMaxState), origin);
    });
}

// Changes only this client's copy of the room, and does nothing while there is none. All three
// numbers are clamped: a delay of 0 is stored as 1 and 300 as 255.
void setSpotDelayLocal(HostServices &s, int spot, int state, int delay)
{
    if (!s.currentRoom)
        return;
    s.currentRoom->setStateWord(clampTo(spot, 1, connection::kSpotCount), clampTo(state, 0, connection::kMaxState),
                                connection::StateWord::Delay, std::uint16_t(clampTo(delay, 1, 255)));
}

// Fields 0, 1 and 2 of an entry are spot, state and delay; setSpotDelayLocal does the clamping for
// each entry.
void setSpotDelaysLocally(HostServices &s, QByteArrayView list)
{
    forEachEntry(list, [&s](const QByteArrayList &f) {
        setSpotDelayLocal(s, entryNumber(f, 0), entryNumber(f, 1), entryNumber(f, 2));
    });
}

namespace {

void rSetSpotToState(const ScriptEnv &e, int spot, int state)
{
    QString error;
    // raiseUnsent throws, so a refused line ends the script's run here.
    if (!setSpotToState(e.services(), spot, state, &error))
        raiseUnsent(error);
}

void rSetSpotToStateLocally(const ScriptEnv &e, int spot, int state)
{
    setSpotToStateLocally(e.services(), spot, state, e.linkOrigin());
}

int rSpotHasWhatState(const ScriptEnv &e, int spot)
{
    const RoomRec *room = e.services().currentRoom;
    // A script gets 0, not an error, when there is no room or the spot number is invalid.
    if (!room || !RoomRec::validSpot(spot))
        return 0;
    return room->spotByte(spot, connection::SpotByte::State);
}

void rSetSpots(const ScriptEnv &e, QByteArray list)
{
    // Comes before the send, which may throw, so the redraw is requested even when the line is
    // refused.
    e.services().roomView().requestRedraw();
    sendOrRaise(e.services(), "[SET SPOTS ]", padEntries(std::move(list), connection::kSpotCount));
}

void rSetSpotsLocally(const ScriptEnv &e, QByteArray list) { setSpotsLocally(e.services(), list, e.linkOrigin()); }

void rSetSpotDelays(const ScriptEnv &e, QByteArray list)
{
    sendOrRaise(e.services(), "[SETSPTDLAS]", padEntries(std::move(list), connection::kSpotCount));
}

void rSetSpotDelay(const ScriptEnv &e, int spot, int state, int delay)
{
    // Builds a one-entry list, such as "3,2,50|", so that a single delay takes the same padding
    // and sending path as a whole list.
    rSetSpotDelays(e, num(spot) + ',' + num(state) + ',' + num(delay) + '|');
}

void rSetSpotDelayLocal(const ScriptEnv &e, int spot, int state, int delay)
{
    setSpotDelayLocal(e.services(), spot, state, delay);
}

void rSetSpotDelaysLocally(const ScriptEnv &e, QByteArray list) { setSpotDelaysLocally(e.services(), list); }

void rSetoffset(const ScriptEnv &e, int spot, int state, int dx, int dy)
{
    sendOrRaise(e.services(), "[SPOTOFFSET]", num(spot) + ',' + num(state) + ',' + num(dx) + ',' + num(dy));
}

void rSetoffsetLocally(const ScriptEnv &e, int spot, int state, int dx, int dy)
{
    RoomRec *room = e.services().currentRoom;
    // Bad numbers are ignored here, not clamped as for delays, and state 0 is rejected too.
    if (!room || !RoomRec::validSpot(spot) || state < 1 || state > connection::kMaxState)
        return;
    // The casts keep the low 16 bits, so an offset of 70000 is stored as 4464.
    room->setStateCoord(spot, state, connection::StateCoord::ImageX, std::int16_t(dx));
    room->setStateCoord(spot, state, connection::StateCoord::ImageY, std::int16_t(dy));
}

constexpr auto L1 = Library::List1;

// The parameters in each declaration must match the bound function in order and kind. Every row
// uses onMain, since these routines touch the room and the room view.
constexpr RoutineRow kRows[] = {
    onMain<&rSetSpotToState>("Procedure SetSpotToState(Spot, State : Word)", L1),
    onMain<&rSetSpotToStateLocally>("Procedure SetSpotToStateLocally(Spot, State : Word)", L1),
    onMain<&rSpotHasWhatState>("Function SpotHasWhatState(Spot : Word) : Word", L1),
    onMain<&rSetSpots>("Procedure SetSpots(S : String)", L1),
    onMain<&rSetSpotsLocally>("Procedure SetSpotsLocally(S : String)", L1),
    onMain<&rSetSpotDelays>("Procedure SetSpotDelays(S : String)", L1),
    onMain<&rSetSpotDelay>("Procedure SetSpotDelay(ISpot,IState,IDelay : Integer)", L1),
    onMain<&rSetSpotDelayLocal>("Procedure SetSpotDelayLocal(ISpot,IState,IDelay : Integer)", L1),
    onMain<&rSetSpotDelaysLocally>("Procedure SetSpotDelaysLocally(S : String)", L1),
    onMain<&rSetoffset>("Procedure Setoffset(Spot,State,Dx,DY: Integer)", L1),
    onMain<&rSetoffsetLocally>("Procedure SetoffsetLocally(Spot,State,Dx,DY: Integer)", L1),
};

} // namespace

// The span views a constant array with static lifetime, so callers may keep it.
std::span<const RoutineRow> spotRoutines() { return kRows; }

} // namespace qo::scripting
