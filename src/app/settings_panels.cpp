// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window's panels in the running client: their host and the text macro player, which
// the macro list and the text commands share.
#include "app/client_parts.h"
#include "app/install.h"
#include "app/settings_panels_control.h"
#include "shell/client_core.h"
#include "shell/text_macro_player.h"

namespace qo::app {

void installSettingsPanels(ClientParts &p)
{
    p.textMacros = std::make_unique<shell::TextMacroPlayer>(p.timers, p.core->connection());
    p.settingsPanels = std::make_unique<SettingsPanelsControl>(p);
}

} // namespace qo::app
