// SPDX-License-Identifier: GPL-3.0-or-later
// A downloaded room script: compiled under the room profile and, when it compiles, run with a small
// memory budget, a shallow depth bound and a step cap, so that every loop and recursion ends.
#include "scripting/engine/engine.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace qo::script;
    Compiler compiler(Profile::Room);
    if (!compiler.compile(std::string_view(reinterpret_cast<const char *>(data), size)))
        return 0;
    Bindings bindings;
    RunOptions options;
    options.profile = Profile::Room;
    options.memoryBudget = std::size_t(4) << 20;
    options.maxCallDepth = 64;
    options.stepCap = 20000;
    CancelToken cancel;
    Run run(compiler.program(), bindings, options);
    if (run.loaded())
        (void)run.execute(cancel);
    return 0;
}
