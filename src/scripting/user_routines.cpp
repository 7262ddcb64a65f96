// SPDX-License-Identifier: GPL-3.0-or-later
// The users of the room, my own user, my position and Z, and the room and connection facts.
#include "common/numbers.h"
#include "connection/room_reset.h"
#include "scripting/routine_adapter.h"
#include "scripting/script_writes.h"

namespace qo::scripting {

namespace {

using connection::RoomUserRec;

// Answers the scripts' questions about the room, its users and the connection from the data in
// HostServices. Each routine is a plain function that takes the ScriptEnv first, and kRows binds
// it to the declaration that scripts see. Where the user table or the session is absent, the reads
// give a neutral value instead of an error: "" for texts, -1 for indexes and positions, 0 for user
// counts. Single users are reached through slot and named, which share one bounds check. The
// routines that change something send a tagged message through sendOrRaise.
QByteArray num(qint64 v) { return QByteArray::number(v); }

// Slots outside the table, and names not in the room, read as nobody.
const RoomUserRec *slot(const HostServices &s, int i)
{
    // The tests for the table and the range come before the indexing. The pointer leads into the
    // shared table, so the routines read from it at once and do not keep it.
    return s.users && i >= 0 && i < connection::kMaxRoomUsers ? &(*s.users)[i] : nullptr;
}

const RoomUserRec *named(const HostServices &s, QByteArrayView name)
{
    // Relies on the search giving an index outside the table for an unknown name, which slot then
    // turns into null.
    return s.users ? slot(s, connection::findUserByName(*s.users, name)) : nullptr;
}

// The member pointer picks the field, so the session's text routines share this one null test.
QByteArray sessionText(const HostServices &s, QByteArray connection::SessionState::*field)
{
    return s.session ? s.session->*field : QByteArray();
}

QByteArray rMyName(const ScriptEnv &e) { return sessionText(e.services(), &connection::SessionState::myName); }
int rMyUserNumber(const ScriptEnv &e) { return e.services().users ? e.services().users->myUserIndex() : -1; }
int rUserUnderMouse(const ScriptEnv &e) { return e.services().users ? e.services().users->mouseUserIndex : -1; }
// One past the last index, so a script can loop from 0 to the result less 1: a last index of 3
// gives 4.
int rNumUsersInRoom(const ScriptEnv &e) { return e.services().users ? e.services().users->lastUserIndex() + 1 : 0; }
int rNumUsersOnServer(const ScriptEnv &e) { return e.services().session ? e.services().session->usersOnServer : 0; }

// The result is an index as GetUserName and GetUserZ take it; GetUserX, GetUserY and GetUserID go
// by name instead.
int rGetUserByName(const ScriptEnv &e, QByteArray name)
{
    return e.services().users ? connection::findUserByName(*e.services().users, name) : -1;
}

QByteArray rGetUserName(const ScriptEnv &e, int i)
{
    const RoomUserRec *u = slot(e.services(), i);
    return u ? u->name : QByteArray();
}

QByteArray rGetUserId(const ScriptEnv &e, QByteArray name)
{
    const RoomUserRec *u = named(e.services(), name);
    return u ? u->userId : QByteArray();
}

int rGetUserX(const ScriptEnv &e, QByteArray name)
{
    const RoomUserRec *u = named(e.services(), name);
    return u ? u->x : -1;
}

int rGetUserY(const ScriptEnv &e, QByteArray name)
{
    const RoomUserRec *u = named(e.services(), name);
    return u ? u->y : -1;
}

int rGetUserZ(const ScriptEnv &e, int i)
{
    const RoomUserRec *u = slot(e.services(), i);
    return u ? u->z : -1;
}

// An empty third identifier would match every empty cell of the grid, so it is nobody's.
bool rIsABuddy(const ScriptEnv &e, QByteArray name)
{
    HostServices &s = e.services();
    const RoomUserRec *u = named(s, name);
    return u && !u->ident3.isEmpty() && s.clientView().buddyIds().contains(u->ident3);
}

bool rIAmStaff(const ScriptEnv &e) { return e.services().clientView().staffMenuEnabled(); }
int rSecLevel(const ScriptEnv &e) { return leadingDigits(sessionText(e.services(), &connection::SessionState::secLevel)); }

// The local move happens in any case; without a slot of mine only my walking position moves.
void rMoveMeTo(const ScriptEnv &e, int x, int y)
{
    HostServices &s = e.services();
    if (s.users) {
        s.users->myPosX = x;
        s.users->myPosY = y;
        if (RoomUserRec *me = s.users->at(s.users->myUserIndex())) {
            me->x = x;
            me->y = y;
        }
    }
    // The redraw is requested before the message goes out, so a failing send cannot hold back the
    // local move.
    s.roomView().requestRedraw();
    // Without a connection the move stays local and is no error, while SetMyZ and SetRoomCount
    // call sendOrRaise in any state. A move to 120 and 45 is sent as "120,45".
    if (s.connected())
        sendOrRaise(s, "[MOVE TO XY]", num(x) + ',' + num(y));
}

// Changes nothing in the local user table. The two blanks belong to the tag, which is 12
// characters long like the other two sent here.
void rSetMyZ(const ScriptEnv &e, int z) { sendOrRaise(e.services(), "[SET MY Z  ]", num(z)); }

QByteArray rRoomName(const ScriptEnv &e)
{
    return e.services().currentRoom ? e.services().currentRoom->name() : QByteArray();
}

int rRoomNumber(const ScriptEnv &e) { return e.services().users ? e.services().users->myRoomNumber : -1; }
QByteArray rServerName(const ScriptEnv &e) { return sessionText(e.services(), &connection::SessionState::serverName); }
QByteArray rLastRoomName(const ScriptEnv &e) { return sessionText(e.services(), &connection::SessionState::lastRoomName); }
QByteArray rLastServerName(const ScriptEnv &e)
{
    return sessionText(e.services(), &connection::SessionState::lastServerName);
}
QByteArray rServerVersion(const ScriptEnv &e)
{
    return sessionText(e.services(), &connection::SessionState::serverVersion);
}

// The caption up to two characters before its first "-": "Qo 1.0 - Server" gives "Qo 1.0".
QByteArray rClientVersion(const ScriptEnv &e)
{
    const QByteArray caption = e.services().clientView().mainCaption();
    const qsizetype dash = caption.indexOf('-');
    // In "Qo 1.0 - Server" the dash is at index 7, so the first 6 characters remain and the blank
    // before the dash goes too. A caption without a dash gives -1 and so "".
    return dash > 1 ? caption.left(dash - 1) : QByteArray();
}

int rGetRoomCount(const ScriptEnv &e) { return e.services().clientView().roomCount(); }

void rSetRoomCount(const ScriptEnv &e, QByteArray room, int count)
{
    // A negative count is sent as 0: "Lobby" with -5 goes out as "Lobby|0".
    sendOrRaise(e.services(), "[ROOMCOUNT=]", room + '|' + num(std::max(count, 0)));
}

constexpr auto L1 = Library::List1;

// The parameters in a declaration follow those of its function after the ScriptEnv, in the same
// order: String stands for QByteArray, Integer for int and Boolean for bool. A change to one side
// needs the same change on the other.
constexpr RoutineRow kRows[] = {
    onMain<&rMyName>("Function MYName : String", L1),
    onMain<&rMyUserNumber>("Function MyUserNumber : Integer", L1),
    onMain<&rUserUnderMouse>("Function UserUnderMouse : Integer", L1),
    onMain<&rNumUsersInRoom>("Function NumUsersInRoom : Integer", L1),
    onMain<&rNumUsersOnServer>("Function NumUsersOnServer : Integer", L1),
    onMain<&rGetUserByName>("Function GetUserByName(Name : String) : Integer;", L1),
    onMain<&rGetUserName>("Function GetUserName(I : Integer) : String", L1),
    onMain<&rGetUserId>("Function GetUserID (UsersName : String) : String", L1),
    onMain<&rGetUserX>("Function GETUSERX(S : String) : Integer", L1),
    onMain<&rGetUserY>("Function GETUSERY(S : String) : Integer", L1),
    onMain<&rGetUserZ>("Function GetUserZ(User : Integer) : Integer", L1),
    onMain<&rIsABuddy>("Function IsABuddy(UserName : String) : Boolean", L1),
    onMain<&rIAmStaff>("Function IAmStaff : Boolean", L1),
    onMain<&rSecLevel>("Function SecLevel : Integer", L1),
    onMain<&rMoveMeTo>("Procedure MoveMeTo(X,Y : Integer)", L1),
    onMain<&rSetMyZ>("Procedure SetMyZ(Z : Integer)", L1),
    onMain<&rRoomName>("Function RoomName : String", L1),
    onMain<&rRoomNumber>("Function RoomNumber : Integer", L1),
    onMain<&rServerName>("Function ServerName : String", L1),
    onMain<&rLastRoomName>("Function LastRoomName : String", L1),
    onMain<&rLastServerName>("Function LastServerName : String", L1),
    onMain<&rServerVersion>("Function ServerVersion : String", L1),
    onMain<&rClientVersion>("Function ClientVersion : String", L1),
    onMain<&rGetRoomCount>("Function GetRoomCount : Integer", L1),
    onMain<&rSetRoomCount>("Procedure SetRoomCount(RoomName : String; RoomCount : Integer)", L1),
};

} // namespace

// The span refers to a constant table that lives as long as the program, so callers may keep it.
std::span<const RoutineRow> userRoutines() { return kRows; }

} // namespace qo::scripting
