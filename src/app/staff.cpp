// SPDX-License-Identifier: GPL-3.0-or-later
// Staff powers in the running client: the staff tags, the re-sent staff text while empowered, the
// staff sign-on dialog, the moderation menus and staff bands the powers switch on, and the
// administration window.
#include "app/client_parts.h"
#include "app/install.h"
#include "app/staff.h"
#include "connection/room_def_tags.h"
#include "connection/ui/server_settings_view.h"
#include "room/ui/user_context_menu.h"
#include "shell/client_core.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/form1.h"
#include "shell/ui/tool_form_shells.h"
#include "tools/connect_model.h"
#include "tools/staff_sign_on.h"
#include "tools/ui/authenticate_binding.h"
#include "tools/ui/log_form.h"

namespace qo::app {

namespace {

shell::ui::UserListForm *userListForm(ClientParts &p)
{
    return p.windows ? qobject_cast<shell::ui::UserListForm *>(p.windows->window("UserListForm")) : nullptr;
}

// The challenge, my badge and the staff dialog's name and password of now, enciphered. They are
// read from memory each time and kept nowhere else.
QByteArray staffText(ClientParts &p)
{
    if (!p.windows)
        return {};
    return tools::staffText(p.core->session().authChallenge, p.staff.myBadge,
                            p.staffDialog ? p.staffDialog->name() : QByteArray(),
                            p.staffDialog ? p.staffDialog->password() : QByteArray(), p.windows->babylon4());
}

// The user menus' moderation, the log window's staff bands and icons: enabled and shown.
void enableStaffControl(ClientParts &p, connection::StaffControl control)
{
    if (control == connection::StaffControl::ModerationMenus) {
        if (p.userMenu)
            p.userMenu->setModerationEnabled(true);
        if (shell::ui::UserListForm *users = userListForm(p))
            users->setModerationEnabled(true);
        return;
    }
    if (p.logForm)
        p.logForm->enableStaffControl(control);
}

} // namespace

// The administration window: the thin settings view for now, made on first use.
void showAdminWindow(ClientParts &p)
{
    if (!p.serverSettingsView) {
        p.serverSettingsView = new connection::ServerSettingsView(p.serverSettings, &p.core->connection(), p.logForm);
        p.serverSettingsView->setObjectName(QStringLiteral("SystemAdminForm"));
        p.serverSettingsView->setWindowFlag(Qt::Window);
    }
    p.serverSettingsView->refresh();
    p.serverSettingsView->show();
    p.serverSettingsView->raise();
}

void installStaff(ClientParts &p)
{
    connection::StaffHooks h;
    h.chat = &p.chatLog;
    h.users = &p.users;
    h.enableControl = [&p](connection::StaffControl c) { enableStaffControl(p, c); };
    h.requestRedraw = [&p] { p.frame.requestRedraw(); };
    // Called inside the line's hand-off: the connect window's disconnect (its close is a timer),
    // or the socket closed at once; neither waits on the reader.
    h.disconnect = [&p] {
        if (p.connect)
            p.connect->signOff();
        else
            p.core->connection().disconnect();
    };
    h.serverFolderName = [](QByteArrayView name) { return connection::mediaFolderName(name); };
    h.settingsChanged = [&p] {
        if (p.serverSettingsView)
            p.serverSettingsView->refresh();
    };
    p.staffTags = std::make_unique<connection::StaffTags>(p.core->session(), p.staff, p.serverSettings, std::move(h));
    p.staffTags->install(p.core->dispatcher());

    // While empowered, every arrival re-sends the staff text through this sender (the presence
    // control's staff powers).
    p.repowerSender = std::make_unique<tools::RepowerSender>(p.core->connection(), [&p] { return staffText(p); });
}

void attachStaffWindows(ClientParts &p)
{
    shell::ui::ClientWindows &windows = *p.windows;
    // The user list's moderation acts on users anywhere on the server.
    if (shell::ui::UserListForm *users = userListForm(p))
        users->bindModeration(&p.core->connection(), &p.chatLog);

    if (QWidget *staff = windows.window("AUthenticateForm")) {
        tools::ui::AuthenticateBinding::Hooks h;
        h.challenge = [&p] { return p.core->session().authChallenge; };
        h.badge = [&p] { return p.staff.myBadge; };
        h.answerCipher = &windows.babylon4();
        h.sender = &p.core->connection();
        h.connected = [&p] { return p.core->session().connected.load(); };
        h.chat = &p.chatLog;
        shell::ui::Form1 *main = windows.form1();
        h.focusMainWindow = [main] {
            if (main)
                main->activateWindow();
        };
        p.staffDialog = new tools::ui::AuthenticateBinding(staff, std::move(h));
    }
}

} // namespace qo::app
