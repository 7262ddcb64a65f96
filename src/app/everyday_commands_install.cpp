// SPDX-License-Identifier: GPL-3.0-or-later
// The everyday, script and AV command families, over the one command context, with their waits on
// the room's step sequencer.
#include "app/av_commands_control.h"
#include "app/client_parts.h"
#include "app/command_clock_control.h"
#include "app/install.h"
#include "app/misc_commands_control.h"
#include "app/script_commands_control.h"

namespace qo::app {

void installEverydayCommands(ClientParts &p)
{
    p.commandClock = std::make_unique<SequencerCommandClock>(*p.steps);
    p.commandWaits = std::make_unique<scripting::CommandWaits>(*p.commandClock);
    p.miscCommandsControl = std::make_unique<MiscCommandsControl>(p);
    p.scriptCommandsControl = std::make_unique<ScriptCommandsControl>(p);
    p.avCommandsControl = std::make_unique<AvCommandsControl>(p);
    p.miscCommands = std::make_unique<shell::MiscCommands>(*p.commandContext, *p.miscCommandsControl, *p.roomChange,
                                                           *p.commandWaits);
    p.scriptCommands = std::make_unique<shell::ScriptCommands>(*p.commandContext, *p.scriptCommandsControl);
    p.avCommands = std::make_unique<shell::AvCommands>(*p.commandContext, *p.avCommandsControl);
}

} // namespace qo::app
