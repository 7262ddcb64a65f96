// SPDX-License-Identifier: GPL-3.0-or-later
// qo_script_run FILE: compiles FILE with the full profile and runs it, with one host routine
// Print(S : String) that writes S and a line end to standard output. Compile messages and run-time
// errors go to standard error and make the exit status 1.
#include "scripting/engine/engine.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: qo_script_run FILE.pas\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream buf;
    buf << in.rdbuf();

    qo::script::Compiler compiler(qo::script::Profile::Full);
    compiler.setUnitCallback([](qo::script::Compiler &c, const std::string &unit) {
        if (unit != "SYSTEM") return false;
        c.addDeclaration("Procedure Print(S : String)");
        return true;
    });
    bool ok = compiler.compile(buf.str());
    for (const auto &m : compiler.messages()) std::cerr << m.toString() << "\n";
    if (!ok) return 1;

    qo::script::Bindings bindings;
    bindings.add("Print", [](qo::script::HostCall &call) {
        std::string s = call.str(0);
        s += '\n';
        std::fwrite(s.data(), 1, s.size(), stdout);
    });
    qo::script::Run run(compiler.program(), bindings, {});
    if (!run.loaded()) {
        std::cerr << "Could not load data: " << run.loadError().text() << "\n";
        return 1;
    }
    qo::script::CancelToken cancel;
    if (auto err = run.execute(cancel)) {
        std::cerr << "Runtime error: " << err->text() << " in " << err->proc << " at " << err->line << "\n";
        return 1;
    }
    return 0;
}
