// SPDX-License-Identifier: GPL-3.0-or-later
// The step sequencer's generations read from a variable the test changes.
#pragma once

#include "room/step_sequencer.h"

namespace qo::test {

struct GenerationsOf final : room::GenerationSource {
    explicit GenerationsOf(const room::Generations &g) : gens(g) {}
    room::Generations current() const override { return gens; }
    const room::Generations &gens;
};

} // namespace qo::test
