// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/commands/help_commands.h"

#include "room/frame_composer.h"
#include "room/welcome_screen.h"

namespace qo::shell {

void HelpCommands::run(QByteArray &line)
{
    if (const std::optional<bool> on = room::helpIconsSwitch(line))
        m_frame.setHelpScreenShown(*on);
}

} // namespace qo::shell
