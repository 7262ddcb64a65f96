// SPDX-License-Identifier: GPL-3.0-or-later
// The per-thread run context and the routines' hand-off to the main thread.
#include "scripting/script_env.h"

#include "scripting/main_thread_call.h"

namespace qo::scripting {

namespace {
// Each run has its own thread, so the run a routine belongs to is the one on its thread.
thread_local std::shared_ptr<RunContext> t_current;
} // namespace

ScriptEnv ScriptEnv::current() { return ScriptEnv(t_current); }
void ScriptEnv::setCurrent(std::shared_ptr<RunContext> ctx) { t_current = std::move(ctx); }

bool ScriptEnv::onMain(const std::function<void(HostServices &)> &fn) const
{
    std::shared_ptr<RunContext> ctx = m_ctx;
    auto flag = std::make_shared<bool>(false);
    const bool finished = runOnMainThread(
        [ctx, fn, flag] {
            if (ctx->services->detached.load() || ctx->cancel->cancelled())
                return;
            fn(*ctx->services);
            *flag = true;
        },
        ctx->cancel.get());
    return finished && *flag;
}

} // namespace qo::scripting
