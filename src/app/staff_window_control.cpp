// SPDX-License-Identifier: GPL-3.0-or-later
// The staff tags' windows in the running client.
#include "app/staff_window_control.h"

#include "app/client_parts.h"
#include "connection/session_state.h"
#include "room/ui/user_context_menu.h"
#include "shell/client_core.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/tool_form_shells.h"
#include "tools/connect_model.h"
#include "tools/ui/authenticate_binding.h"
#include "tools/ui/log_form.h"
#include "tools/ui/system_admin_form.h"

namespace qo::app {

void StaffWindowControl::bind(shell::ui::ClientWindows &windows)
{
    m_userList = qobject_cast<shell::ui::UserListForm *>(windows.window("UserListForm"));
}

// The user menus' moderation, the log window's staff bands and icons: enabled and shown.
void StaffWindowControl::enableStaffControl(connection::StaffControl control)
{
    if (control == connection::StaffControl::ModerationMenus) {
        if (m_parts.userMenu)
            m_parts.userMenu->setModerationEnabled(true);
        if (m_userList)
            m_userList->setModerationEnabled(true);
        return;
    }
    if (m_parts.logForm)
        m_parts.logForm->enableStaffControl(control);
}

// The connect window's disconnect closes the link on a timer; without that window the socket
// closes at once. Neither waits on the reader.
void StaffWindowControl::signOff()
{
    if (m_parts.connect)
        m_parts.connect->signOff();
    else
        m_parts.core->connection().disconnect();
}

void StaffWindowControl::serverSettingsChanged()
{
    if (m_parts.adminForm)
        m_parts.adminForm->settingsChanged();
}

// Without the staff dialog (before the windows exist) the name and password are empty.
QByteArray StaffWindowControl::staffText() const
{
    if (!m_parts.windows)
        return {};
    const tools::ui::AuthenticateBinding *dialog = m_parts.staffDialog;
    return tools::staffText(m_parts.core->session().authChallenge, m_parts.staff.myBadge,
                            dialog ? dialog->name() : QByteArray(), dialog ? dialog->password() : QByteArray(),
                            m_parts.babylon4);
}

} // namespace qo::app
