// SPDX-License-Identifier: GPL-3.0-or-later
// Staff powers in the running client: the staff tags, the re-sent staff text while empowered, the
// staff sign-on dialog, the moderation menus and staff bands the powers switch on, and the
// administration window.
#include "app/client_parts.h"
#include "app/install.h"
#include "app/room_view_control.h"
#include "app/staff.h"
#include "app/staff_window_control.h"
#include "connection/client_context.h"
#include "connection/ui/server_settings_view.h"
#include "shell/client_core.h"
#include "shell/ui/authenticate_form.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/main_window.h"
#include "shell/ui/tool_form_shells.h"
#include "tools/staff_sign_on.h"
#include "tools/ui/authenticate_binding.h"
#include "tools/ui/log_form.h"

namespace qo::app {

// The administration window: the thin settings view for now, made on first use.
void showAdminWindow(ClientParts &p)
{
    if (!p.serverSettingsView) {
        p.serverSettingsView = new connection::ServerSettingsView(p.serverSettings, p.core->connection(), p.logForm);
        p.serverSettingsView->setObjectName(QStringLiteral("SystemAdminForm"));
        p.serverSettingsView->setWindowFlag(Qt::Window);
    }
    p.serverSettingsView->refresh();
    p.serverSettingsView->show();
    p.serverSettingsView->raise();
}

void installStaff(ClientParts &p)
{
    p.staffWindows = std::make_unique<StaffWindowControl>(p);
    p.staffTags = std::make_unique<connection::StaffTags>(*p.context, p.staff, p.serverSettings, *p.roomView,
                                                          *p.staffWindows);
    p.staffTags->install(p.core->dispatcher());

    // While empowered, every arrival re-sends the staff text through this sender (the presence
    // control's staff powers).
    p.repowerSender = std::make_unique<tools::RepowerSender>(p.core->connection(), *p.staffWindows);
}

void attachStaffWindows(ClientParts &p)
{
    shell::ui::ClientWindows &windows = *p.windows;
    p.staffWindows->bind(windows);
    // The user list's moderation acts on users anywhere on the server.
    if (shell::ui::UserListForm *users = p.staffWindows->userList())
        users->bindModeration(&p.core->connection(), &p.chatLog);

    if (shell::ui::AuthenticateForm *staff = windows.authenticateForm())
        p.staffDialog = new tools::ui::AuthenticateBinding(*staff, *p.context, p.staff, p.babylon4,
                                                           *windows.mainWindow());
}

} // namespace qo::app
