// SPDX-License-Identifier: GPL-3.0-or-later
// A fake clock for the step sequencer: timers fire when the test advances time.
#pragma once

#include "room/step_sequencer.h"
#include "support/fakes/generations_of.h"

#include <functional>
#include <map>

namespace qo::test {

struct FakeTimers {
    int now = 0;
    std::multimap<int, std::function<void()>> due;
    room::Generations gens;

    room::StepSequencer::Schedule schedule()
    {
        return [this](int ms, std::function<void()> fire) { due.emplace(now + ms, std::move(fire)); };
    }
    const room::GenerationSource &generations() const { return m_source; }
    void advance(int ms)
    {
        const int end = now + ms;
        while (!due.empty() && due.begin()->first <= end) {
            auto it = due.begin();
            now = it->first;
            auto fire = std::move(it->second);
            due.erase(it);
            fire();
        }
        now = end;
    }

private:
    GenerationsOf m_source{gens};
};

} // namespace qo::test
