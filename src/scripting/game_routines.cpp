// SPDX-License-Identifier: GPL-3.0-or-later
// Game-state and named-global routines. Both stores carry their own locks, so the routines run on
// the script thread.
#include "scripting/routine_adapter.h"

namespace qo::scripting {

namespace {

// Binds script declarations to two shared stores, the game state and the named globals, through
// small adapters that hold no state of their own. A row in kRows names the adapter for a script
// routine, and the adapter takes the store from e.services() and passes the arguments on. Index
// ranges and text lengths are left to the game state. The adapters add the maze arithmetic, the
// conversion between script values and GlobalValue, and the error for a global that could not be
// stored.
template <GameNumber N>
void setNumber(const ScriptEnv &e, int v) { e.services().game.setNumber(N, v); }
template <GameNumber N>
int getNumber(const ScriptEnv &e) { return e.services().game.number(N); }
template <GameText T>
void setText(const ScriptEnv &e, QByteArray v) { e.services().game.setText(T, v); }
template <GameText T>
QByteArray getText(const ScriptEnv &e) { return e.services().game.text(T); }

// i counts from 1 and is not checked here: the game state ignores a write outside 1..25 and gives
// an empty text for a read there.
void setGameData(const ScriptEnv &e, int i, QByteArray v) { e.services().game.setData(i, v); }
QByteArray gameData(const ScriptEnv &e, int i) { return e.services().game.data(i); }
void setCard(const ScriptEnv &e, int card, int v) { e.services().game.setCard(card, v); }
int card(const ScriptEnv &e, int c) { return e.services().game.card(c); }

// 64 bits: (y - 1) * 26 + x leaves 32 bits for y near 2^31.
qint64 mazePos(int x, int y) { return (qint64(y) - 1) * kMazeRowLength + x; }
// x = 3, y = 2 gives (2 - 1) * 26 + 3 = 29. x is not held to 1..26, so (27, 1) and (1, 2) are both
// position 27.
void setMazeChar(const ScriptEnv &e, int x, int y, char v) { e.services().game.setMazeChar(mazePos(x, y), v); }
// A room is the position itself, so room 29 is the same character as x = 3, y = 2.
void setMazeRoom(const ScriptEnv &e, int room, char v) { e.services().game.setMazeChar(room, v); }
char mazeChar(const ScriptEnv &e, int x, int y) { return e.services().game.mazeChar(mazePos(x, y)); }
char mazeRoom(const ScriptEnv &e, int room) { return e.services().game.mazeChar(room); }

// Script value -> the table's stored form.
template <GlobalType T, class V>
GlobalValue stored(V v)
{
    // The casts settle which GlobalValue alternative is held. A Word keeps the low 16 bits: 65537
    // is stored as 1 and -1 as 65535. String, Boolean, Char and Real values pass through in the
    // type they came in.
    if constexpr (T == GlobalType::Integer || T == GlobalType::LongInt)
        return std::int32_t(v);
    else if constexpr (T == GlobalType::Word)
        return std::uint16_t(v);
    else
        return v;
}

template <GlobalType T, class V>
void setGlobal(const ScriptEnv &e, QByteArray name, V v)
{
    // A false result becomes a thrown HostError, so a script does not carry on as if the global
    // held its new value.
    if (!e.services().globals.set(T, name, stored<T>(v)))
        throw script::HostError("Out of memory");
}

template <GlobalType T, class V>
V getGlobal(const ScriptEnv &e, QByteArray name)
{
    const GlobalValue g = e.services().globals.get(T, name);
    if constexpr (std::is_same_v<V, QByteArray>) {
        // g is a local copy, so p stays valid until *p is copied into the result. An alternative
        // other than QByteArray gives an empty text.
        const QByteArray *p = std::get_if<QByteArray>(&g);
        return p ? *p : QByteArray();
    } else {
        // The choice is made at compile time for each alternative, so V(x) is instantiated for
        // arithmetic ones alone; a Word of 65535 widens to the int 65535. For the others, such as
        // text, the result is V{}: 0, false or character 0.
        return std::visit([](const auto &x) -> V {
            if constexpr (std::is_arithmetic_v<std::decay_t<decltype(x)>>)
                return V(x);
            else
                return V{};
        }, g);
    }
}

template <GlobalType T>
void clearGlobal(const ScriptEnv &e, QByteArray name) { e.services().globals.clear(T, name); }

void releaseGlobal(const ScriptEnv &e, QByteArray name) { e.services().globals.release(name); }
void releaseAllGlobals(const ScriptEnv &e) { e.services().globals.clearAll(); }

constexpr auto L1 = Library::List1;
constexpr auto L2 = Library::List2;
using G = GlobalType;
using N = GameNumber;
using X = GameText;

// Each row ties a handler to the declaration scripts see. The C++ parameters after the ScriptEnv
// follow the declaration's order, so a change to one side must be made to both: SetMazeChar(X, Y :
// Integer; Value : Char) is (int, int, char). Integer, LongInt and Word globals all arrive as int,
// so the G:: tag alone tells those three setters apart.
constexpr RoutineRow kRows[] = {
    onScript<&setNumber<N::Round>>("Procedure SetGameRound(I : Integer);", L1),
    onScript<&setNumber<N::Level>>("Procedure SetGameLevel(I : Integer);", L1),
    onScript<&setNumber<N::Score>>("Procedure SetGameScore(I : Integer);", L1),
    onScript<&getNumber<N::Round>>("Function GameRound : Integer;", L1),
    onScript<&getNumber<N::Level>>("Function GameLevel : Integer;", L1),
    onScript<&getNumber<N::Score>>("Function GameScore : Integer;", L1),
    onScript<&setGameData>("Procedure SetGameData(I : Integer; Value : String);", L1),
    onScript<&gameData>("Function GameData(I : Integer)  : String;", L1),
    onScript<&setText<X::Status>>("Procedure SetGameStatus(Value : String);", L1),
    onScript<&setText<X::RoomStatus>>("Procedure SetRoomStatus(Value : String);", L1),
    onScript<&setText<X::String>>("Procedure SetGameString(Value : String);", L1),
    onScript<&setText<X::Maze>>("Procedure SetGameMaze(Value : String);", L1),
    onScript<&getText<X::Status>>("Function GameStatus : String;", L1),
    onScript<&getText<X::RoomStatus>>("Function RoomStatus : String;", L1),
    onScript<&getText<X::String>>("Function GameString : String;", L1),
    onScript<&getText<X::Maze>>("Function GameMaze : String;", L1),
    onScript<&setText<X::Cards>>("Procedure SetCardsString(Value : String);", L1),
    onScript<&getText<X::Cards>>("Function CardsString : String;", L1),
    onScript<&setCard>("Procedure SetCard(Card : Integer; Value : Integer);", L1),
    onScript<&card>("Function Card(Card : Integer) : Integer;", L1),
    onScript<&setMazeChar>("Procedure SetMazeChar(X, Y : Integer; Value : Char);", L1),
    onScript<&setMazeRoom>("Procedure SetMazeRoom(Room : Integer; Value : Char);", L1),
    onScript<&mazeChar>("Function MazeChar(X, Y : Integer) : Char;", L1),
    onScript<&mazeRoom>("Function MazeRoom(Room : Integer) : Char;", L1),

    onScript<&setGlobal<G::String, QByteArray>>("Procedure SetGlobalString(Name : String; Value : String)", L1),
    onScript<&setGlobal<G::Integer, int>>("Procedure SetGlobalInteger(Name : String; Value : Integer)", L1),
    onScript<&setGlobal<G::LongInt, int>>("Procedure SetGlobalLongInt(Name : String; Value : LongInt)", L1),
    onScript<&setGlobal<G::Word, int>>("Procedure SetGlobalWord(Name : String; Value : Word)", L1),
    onScript<&setGlobal<G::Boolean, bool>>("Procedure SetGlobalBoolean(Name : String; Value : Boolean)", L1),
    onScript<&setGlobal<G::Char, char>>("Procedure SetGlobalChar(Name : String; Value : Char)", L1),
    onScript<&setGlobal<G::Real, double>>("Procedure SetGlobalReal(Name : String; Value : Double)", L1),
    onScript<&getGlobal<G::String, QByteArray>>("Function GetGlobalString(Name : String) : String", L1),
    onScript<&getGlobal<G::Integer, int>>("Function GetGlobalInteger(Name : String) : Integer", L1),
    onScript<&getGlobal<G::LongInt, int>>("Function GetGlobalLongInt(Name : String) : LongInt", L1),
    onScript<&getGlobal<G::Word, int>>("Function GetGlobalWord(Name : String) : Word", L1),
    onScript<&getGlobal<G::Boolean, bool>>("Function GetGlobalBoolean(Name : String) : Boolean", L1),
    onScript<&getGlobal<G::Char, char>>("Function GetGlobalChar(Name : String) : Char", L1),
    onScript<&getGlobal<G::Real, double>>("Function GetGlobalReal(Name : String) : Double", L1),
    onScript<&clearGlobal<G::String>>("Procedure ClearGlobalString(Name : String)", L1),
    onScript<&clearGlobal<G::Integer>>("Procedure ClearGlobalInteger(Name : String)", L1),
    onScript<&clearGlobal<G::LongInt>>("Procedure ClearGlobalLongInt(Name : String)", L1),
    onScript<&clearGlobal<G::Word>>("Procedure ClearGlobalWord(Name : String)", L1),
    onScript<&clearGlobal<G::Boolean>>("Procedure ClearGlobalBoolean(Name : String)", L1),
    onScript<&clearGlobal<G::Char>>("Procedure ClearGlobalChar(Name : String)", L1),
    onScript<&clearGlobal<G::Real>>("Procedure ClearGlobalReal(Name : String)", L1),
    onScript<&releaseGlobal>("Procedure ReleaseGlobal(Name : String)", L2),
    onScript<&releaseAllGlobals>("Procedure ReleaseAllGlobals", L2),
};

} // namespace

// kRows has static storage, so the span stays valid for as long as the program runs.
std::span<const RoutineRow> gameRoutines() { return kRows; }

} // namespace qo::scripting
