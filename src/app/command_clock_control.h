// SPDX-License-Identifier: GPL-3.0-or-later
// The clock of the command families' waits: the room's step sequencer, so a wait sees a change
// of room or connection.
#pragma once

#include "scripting/text_commands.h"

namespace qo::room {
class StepSequencer;
}

namespace qo::app {

// A wait is a step of the sequencer: dropped, with `dropped` told, when the connection or the room
// changed meanwhile.
class SequencerCommandClock : public scripting::CommandClock {
public:
    explicit SequencerCommandClock(room::StepSequencer &steps) : m_steps(steps) {}
    void after(int ms, std::function<void()> fire, std::function<void()> dropped) override;

private:
    room::StepSequencer &m_steps;
};

} // namespace qo::app
