// SPDX-License-Identifier: GPL-3.0-or-later
// The registration table: every declaration text reads, the engine accepts it, and its parameter
// kinds (Var included) and result match the adapter's C++ signature.
#include "scripting/engine/engine.h"
#include "scripting/routine_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

using namespace qo::scripting;

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative char values.
std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

// Searches by the name inside the declaration text, without regard to case, and skips texts that
// do not parse. It returns null if nothing matches, so callers check before they use the row.
const RoutineRow *rowNamed(const std::string &name)
{
    for (const RoutineRow &r : routineTable())
        if (auto d = parseDeclaration(r.declaration); d && upper(d->name) == upper(name))
            return &r;
    return nullptr;
}

} // namespace

TEST(RoutineTable, EveryTextReadsAndMatchesItsAdapter)
{
    // Holds upper-case names, so two declarations that differ just in case count as a duplicate.
    std::set<std::string> names;
    for (const RoutineRow &row : routineTable()) {
        SCOPED_TRACE(std::string(row.declaration));
        const auto parsed = parseDeclaration(row.declaration);
        // Fatal, because the lines below read through the parsed value.
        ASSERT_TRUE(parsed);
        EXPECT_TRUE(names.insert(upper(parsed->name)).second) << "declared twice";
        // The sizes must agree before the loop indexes both lists with one counter.
        ASSERT_EQ(parsed->params.size(), row.params.size());
        for (std::size_t i = 0; i < row.params.size(); ++i)
            EXPECT_EQ(parsed->params[i], row.params[i]) << "parameter " << i;
        EXPECT_EQ(parsed->result, row.result);

        // A new compiler for each row keeps the messages of one declaration apart from those of
        // another.
        qo::script::Compiler compiler;
        EXPECT_TRUE(compiler.addDeclaration(row.declaration))
            << (compiler.messages().empty() ? std::string() : compiler.messages().front().toString());
    }
    // The whole library: every routine the script dialect offers rooms and client scripts.
    EXPECT_EQ(names.size(), 238u);
}

TEST(RoutineTable, DeclarationReader)
{
    struct Case {
        const char *text;
        bool ok;
        std::vector<ParamSpec> params;
        ValueKind result;
    };
    const ParamSpec I{ValueKind::Integer, false}, VI{ValueKind::Integer, true}, S{ValueKind::String, false};
    // Word reads as Integer, the closing semicolon is optional, and one Var covers all the names
    // that share its type: "Var Frame, X, Y, R, G, B, A" gives seven Var parameters. An unknown
    // type, an open parenthesis, a Function without a result and a text that starts with another
    // word are refused.
    const Case cases[] = {
        {"Procedure popin", true, {}, ValueKind::None},
        {"Function GetJoyStickKey : Word;", true, {}, ValueKind::Integer},
        {"Procedure SetSpotToState(Spot, State : Word)", true, {I, I}, ValueKind::None},
        {"Procedure Inc(Var I : Integer);", true, {VI}, ValueKind::None},
        {"Procedure GetAVPixel(Var Frame, X, Y, R, G, B, A : Integer)", true, {VI, VI, VI, VI, VI, VI, VI}, ValueKind::None},
        {"Procedure SetLabelText(L : Integer; S : String)", true, {I, S}, ValueKind::None},
        {"Function GameData(I : Integer)  : String;", true, {I}, ValueKind::String},
        {"Function X : TBitmap", false, {}, ValueKind::None},
        {"Procedure X(A : Integer", false, {}, ValueKind::None},
        {"Function X", false, {}, ValueKind::None},
        {"Begin", false, {}, ValueKind::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto d = parseDeclaration(c.text);
        ASSERT_EQ(bool(d), c.ok);
        // A refused text has no parameters or result to compare, so the values in its row serve as
        // fillers.
        if (!d)
            continue;
        EXPECT_EQ(d->params, c.params);
        EXPECT_EQ(d->result.kind, c.result);
    }
}

TEST(RoutineTable, HostRoutinesSitInTheirLists)
{
    struct Case {
        const char *name;
        Library list;
        RunsOn thread;
    };
    // A row moved to another list or thread fails here. The thread matters to a maintainer: a Main
    // routine goes through the hand-off and may touch what belongs to the main thread, while a
    // Script one runs directly on the script's own thread.
    const Case cases[] = {
        {"WhoSpoke", Library::List1, RunsOn::Script},
        {"WhatTheySaid", Library::List1, RunsOn::Script},
        {"ScriptArgString", Library::List1, RunsOn::Script},
        {"GetRoomEvent", Library::List2, RunsOn::Script},
        {"RETalkIn", Library::List2, RunsOn::Script},
        {"RESignOn", Library::List2, RunsOn::Script},
        {"GetJoyStickKey", Library::List2, RunsOn::Script},
        {"SendData", Library::List2, RunsOn::Main},
        {"PauseFor", Library::List1, RunsOn::Script},
        {"popin", Library::List1, RunsOn::Script},
        {"SetSpotToState", Library::List1, RunsOn::Main},
        {"ReleaseGlobal", Library::List2, RunsOn::Script},
        {"ReleaseAllGlobals", Library::List2, RunsOn::Script},
        {"GetGlobalReal", Library::List1, RunsOn::Script},
        // The run's own values and the waits stay on the script thread; the rest is one hand-off.
        {"Args", Library::List1, RunsOn::Script},
        {"GetByToken", Library::List1, RunsOn::Script},
        {"TimeToString", Library::List1, RunsOn::Script},
        {"RandomInt", Library::List1, RunsOn::Script},
        {"Inc", Library::List1, RunsOn::Script},
        {"Dec", Library::List1, RunsOn::Script},
        {"Spoof", Library::List1, RunsOn::Script},
        {"SpoofM", Library::List1, RunsOn::Script},
        {"SpoofL", Library::List1, RunsOn::Main},
        {"Talk", Library::List1, RunsOn::Main},
        {"MoveMeTo", Library::List1, RunsOn::Main},
        {"IsABuddy", Library::List1, RunsOn::Main},
        {"PlayWAVLocal", Library::List1, RunsOn::Main},
        {"DeActivateBrowser", Library::List1, RunsOn::Main},
        {"SetLabelText", Library::List2, RunsOn::Main},
        {"GetLabelText", Library::List2, RunsOn::Main},
        {"SetLabelURLLocal", Library::List2, RunsOn::Main},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RoutineRow *row = rowNamed(c.name);
        // Stops at a name that the table lacks, before the null pointer would be read.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->list, c.list);
        EXPECT_EQ(row->thread, c.thread);
    }
}
