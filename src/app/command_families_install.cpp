// SPDX-License-Identifier: GPL-3.0-or-later
// The help, position, web page, debug and staff command families of the chat line.
#include "app/client_parts.h"
#include "app/command_families_control.h"
#include "app/install.h"
#include "shell/commands/help_commands.h"

namespace qo::app {

void installCommandFamilies(ClientParts &p)
{
    p.commandFamiliesControl = std::make_unique<CommandFamiliesControl>(p);
    CommandFamiliesControl &c = *p.commandFamiliesControl;
    shell::CommandContext &ctx = *p.commandContext;
    p.helpCommands = std::make_unique<shell::HelpCommands>(ctx, p.frame);
    p.setPositionCommands = std::make_unique<shell::SetPositionCommands>(ctx, c);
    p.goCommands = std::make_unique<shell::GoCommands>(ctx, c);
    p.debugCommands = std::make_unique<shell::DebugCommands>(ctx, c);
    p.staffCommands = std::make_unique<shell::StaffCommands>(ctx, c);
}

} // namespace qo::app
