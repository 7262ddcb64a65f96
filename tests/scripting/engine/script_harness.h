// SPDX-License-Identifier: GPL-3.0-or-later
// Test harness: compiles a source with a Print host routine and runs it, collecting the output.
#pragma once

#include "scripting/engine/engine.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qo::script::test {

struct Outcome
{
    bool compiled = false;
    bool loaded = false;
    std::string firstMessage;          // "[Error] (L:C): text" of a failed compile
    std::optional<RunError> error;     // run-time or load error
    std::string output;                // Print lines, each ended by "\n"
};

struct Harness
{
    Profile profile = Profile::Full;
    RunOptions options;
    std::vector<std::string> declarations; // extra host declarations
    Bindings bindings;
    std::string output;

    Harness();
    std::shared_ptr<const Program> compile(const std::string &src, std::string *firstMessage = nullptr);
    Outcome run(const std::string &src);
    Outcome run(const std::string &src, CancelToken &cancel);
};

// A small program and what it gives, as renderOutcome renders it.
struct ProgramCase
{
    const char *name;
    const char *source;
    const char *expected;
};

// The printed lines, then "error: <text> at <line>" for a run-time error, or "compile: <first
// message>" for a program that does not compile.
std::string renderOutcome(const Outcome &o);

} // namespace qo::script::test
