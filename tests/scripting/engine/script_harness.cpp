// SPDX-License-Identifier: GPL-3.0-or-later
#include "script_harness.h"

namespace qo::script::test {

// Compiles a script, loads it with the bound host routines and runs it, gathering the result of
// each stage in one Outcome. Print, bound here, appends to `output`, which run() clears first and
// copies at the end. The binding holds `this`, so a copied Harness would still print into the
// original.
Harness::Harness()
{
    bindings.add("Print", [this](HostCall &c) { output += c.str(0) + "\n"; });
}

std::shared_ptr<const Program> Harness::compile(const std::string &src, std::string *firstMessage)
{
    Compiler c(profile);
    c.setUnitCallback([this](Compiler &cc, const std::string &unit) {
        // Host declarations belong to the SYSTEM unit; false tells the compiler that any other
        // unit is unknown.
        if (unit != "SYSTEM") return false;
        cc.addDeclaration("Procedure Print(S : String)");
        for (auto &d : declarations) cc.addDeclaration(d);
        return true;
    });
    bool ok = c.compile(src);
    if (!ok && firstMessage) *firstMessage = c.messages().empty() ? "" : c.messages()[0].toString();
    return ok ? c.program() : nullptr;
}

Outcome Harness::run(const std::string &src)
{
    CancelToken cancel;
    return run(src, cancel);
}

Outcome Harness::run(const std::string &src, CancelToken &cancel)
{
    Outcome o;
    output.clear();
    auto prog = compile(src, &o.firstMessage);
    if (!prog) return o;
    o.compiled = true;
    RunOptions opts = options;
    // Replaces whatever profile the options hold, so the load check matches the compile.
    opts.profile = profile;
    Run r(prog, bindings, opts);
    if (!r.loaded()) {
        o.error = r.loadError();
        return o;
    }
    o.loaded = true;
    o.error = r.execute(cancel);
    o.output = output;
    return o;
}

std::string renderOutcome(const Outcome &o)
{
    if (!o.compiled) return "compile: " + o.firstMessage;
    std::string s = o.output;
    if (o.error) s += "error: " + o.error->text() + " at " + std::to_string(o.error->line);
    return s;
}

} // namespace qo::script::test
