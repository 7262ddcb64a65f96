// SPDX-License-Identifier: GPL-3.0-or-later
// Staff powers in the running client: the staff tags, the re-sent staff text while empowered, the
// staff sign-on dialog, the moderation menus and staff bands the powers switch on, and the
// administration window.
#include "app/admin_window_control.h"
#include "app/client_parts.h"
#include "app/install.h"
#include "app/room_view_control.h"
#include "app/staff.h"
#include "app/staff_window_control.h"
#include "common/app_dir.h"
#include "common/file_names.h"
#include "connection/client_context.h"
#include "shell/client_core.h"
#include "shell/ui/authenticate_form.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/main_window.h"
#include "shell/ui/tool_form_shells.h"
#include "tools/staff_sign_on.h"
#include "tools/ui/authenticate_binding.h"
#include "tools/ui/log_form.h"
#include "tools/ui/system_admin_form.h"

#include <QDir>

namespace qo::app {

void showAdminWindow(ClientParts &p)
{
    if (!p.adminForm)
        return;
    p.adminForm->settingsChanged();
    p.adminForm->show();
    p.adminForm->raise();
}

tools::ui::SystemAdminForm *makeAdminWindow(ClientParts &p)
{
    p.adminWindowControl = std::make_unique<AdminWindowControl>(p);
    p.adminForm = new tools::ui::SystemAdminForm(tools::ui::SystemAdminFormParts{
        *p.context, p.serverSettings, p.prompts(), *p.adminWindowControl,
        QDir(paths::resolveAppDir()).filePath(QString::fromLatin1(names::kModUsersFile))});
    return p.adminForm;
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
