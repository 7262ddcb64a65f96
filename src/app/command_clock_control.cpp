// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_clock_control.h"

#include "room/step_sequencer.h"

namespace qo::app {

// Turns a wait into a run of one sequencer step, moving both callbacks into that step.
void SequencerCommandClock::after(int ms, std::function<void()> fire, std::function<void()> dropped)
{
    m_steps.run({room::StepSequencer::Step{ms, std::move(fire), std::move(dropped)}});
}

} // namespace qo::app
