// SPDX-License-Identifier: GPL-3.0-or-later
// The registration table of the script library: one row per routine with its exact declaration
// text, its library list, the thread it runs on and its adapter. Each family file defines its own
// rows; the host only reads the whole table, builds the two declaration lists from it and binds
// list 1 (client scripts) or lists 1 and 2 (room scripts).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qo::script {
class HostCall;
}

namespace qo::scripting {

class ScriptEnv;

// How a value crosses between a script and C++: Integer covers every ordinal type of the dialect
// but Boolean and Char (Integer, Word, Cardinal, LongInt, Byte...), Real every floating type.
enum class ValueKind : unsigned char { None, Integer, Boolean, Real, String, Char };

struct ParamSpec {
    ValueKind kind = ValueKind::None;
    bool byRef = false; // a Var parameter
    friend bool operator==(const ParamSpec &, const ParamSpec &) = default;
};

enum class Library : unsigned char { List1 = 1, List2 = 2 };

// Main: the routine touches windows, the room record, the user table or the connection and is
// handed to the main thread while the script thread waits. Script: it runs on the script thread
// (waits, the run's own values, the locked stores).
enum class RunsOn : unsigned char { Main, Script };

using Adapter = void (*)(const ScriptEnv &, script::HostCall &);

struct RoutineRow {
    std::string_view declaration;
    Library list;
    RunsOn thread;
    Adapter adapter;
    ParamSpec result;                 // kind None for a procedure
    std::span<const ParamSpec> params; // as the adapter's C++ signature gives them
};

// A declaration text read the way the host needs it: its name and the kinds of its parameters.
struct ParsedDeclaration {
    std::string name;
    std::vector<ParamSpec> params;
    ParamSpec result;
};
std::optional<ParsedDeclaration> parseDeclaration(std::string_view text);

// Every row of every family, in family order.
const std::vector<RoutineRow> &routineTable();

// The families; each lives in its own file.
std::span<const RoutineRow> hostEventRoutines();   // event texts, event numbers, key getters
std::span<const RoutineRow> spotRoutines();        // spots
std::span<const RoutineRow> speechRoutines();      // speech, mouse, waits, data
std::span<const RoutineRow> mediaRoutines();       // links, rooms, media, high scores
std::span<const RoutineRow> avatarRoutines();      // wearing props
std::span<const RoutineRow> spriteRoutines();      // user sprites
std::span<const RoutineRow> gameRoutines();        // game state, cards, named globals
std::span<const RoutineRow> labelRoutines();       // labels
std::span<const RoutineRow> textRoutines();        // argument words, tokens, times, random, Inc, Dec
std::span<const RoutineRow> userRoutines();        // users, my position, room and connection facts
std::span<const RoutineRow> ownAvRoutines();       // my AV's frames, pixels, anchors, gestures
std::span<const RoutineRow> spriteAnimationRoutines(); // the four sprite animations
std::span<const RoutineRow> roomSpriteRoutines();  // room sprites, collisions, room blob files
std::span<const RoutineRow> drawingRoutines();     // drawing on the room's pictures
std::span<const RoutineRow> recordRoutines();      // quiz, player and phrase record files

} // namespace qo::scripting
