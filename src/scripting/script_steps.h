// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of a routine that waits between hand-offs (the sprite animations, Kiss and Hugs): each
// step runs on the main thread, the waits stay on the script thread and end when the run is
// cancelled. Tests drive the same code over a fake clock.
#pragma once

#include "scripting/script_env.h"

#include <chrono>
#include <functional>

namespace qo::scripting {

class ScriptSteps {
public:
    virtual ~ScriptSteps() = default;
    // Runs `step` on the main thread with the services and waits for it; false when the run was
    // cancelled first.
    virtual bool onMain(const std::function<void(HostServices &)> &step) = 0;
    // The run's sleep; false when the run was cancelled before or during it.
    virtual bool wait(std::chrono::milliseconds ms) = 0;

    // Both end the run with "Cancelled" when it was cancelled.
    void step(const std::function<void(HostServices &)> &fn)
    {
        if (!onMain(fn))
            throw script::HostError("Cancelled");
    }
    void pause(std::chrono::milliseconds ms)
    {
        if (!wait(ms))
            throw script::HostError("Cancelled");
    }
};

// The steps of a script run.
class RunSteps final : public ScriptSteps {
public:
    explicit RunSteps(const ScriptEnv &env) : m_env(env) {}
    bool onMain(const std::function<void(HostServices &)> &step) override { return m_env.onMain(step); }
    bool wait(std::chrono::milliseconds ms) override { return m_env.sleep(ms); }

private:
    ScriptEnv m_env;
};

} // namespace qo::scripting
