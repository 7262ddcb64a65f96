// SPDX-License-Identifier: GPL-3.0-or-later
// The script library's view of the windows, read where each fact is kept.
#include "app/script_client_view.h"

#include "app/client_parts.h"
#include "app/not_available.h"
#include "app/settings_panels_control.h"
#include "common/text_codec.h"
#include "connection/presence_tags.h"
#include "room/ui/user_context_menu.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/main_window.h"
#include "tools/ui/setup_form.h"

namespace qo::app {

QByteArray ScriptClientView::mainCaption() const
{
    const shell::ui::MainWindow *main = m_parts.windows ? m_parts.windows->mainWindow() : nullptr;
    return main ? text::toWire(main->windowTitle()) : QByteArray();
}

// The user menu's Moderation1 follows the staff rights: enabled by the powers answer, disabled on
// connect.
bool ScriptClientView::staffMenuEnabled() const
{
    return m_parts.userMenu && m_parts.userMenu->moderationEnabled();
}

QByteArrayList ScriptClientView::buddyIds() const
{
    const tools::ui::SetupForm *setup = m_parts.settingsPanels ? m_parts.settingsPanels->setupForm() : nullptr;
    return setup ? setup->buddyIds() : QByteArrayList();
}

int ScriptClientView::roomCount() const
{
    return m_parts.presence ? m_parts.presence->roomCount() : 0;
}

} // namespace qo::app
