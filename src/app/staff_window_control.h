// SPDX-License-Identifier: GPL-3.0-or-later
// What the staff tags and the user table's re-sign-on ask of the running client: the staff
// controls of the user menus and the log window, the connect window's disconnect, the
// administration window, and the staff text built from the staff dialog.
#pragma once

#include "connection/staff_tags.h"
#include "shell/ui/tool_form_shells.h"
#include "tools/staff_sign_on.h"

#include <QPointer>

namespace qo::shell::ui {
class ClientWindows;
} // namespace qo::shell::ui

namespace qo::app {

struct ClientParts;

class StaffWindowControl final : public connection::StaffWindows, public tools::StaffTextSource {
public:
    explicit StaffWindowControl(ClientParts &parts) : m_parts(parts) {}

    // The user list window, looked up once the windows exist.
    void bind(shell::ui::ClientWindows &windows);
    shell::ui::UserListForm *userList() const { return m_userList; }

    void enableStaffControl(connection::StaffControl control) override;
    void signOff() override;
    void serverSettingsChanged() override;

    QByteArray staffText() const override;

private:
    ClientParts &m_parts;
    QPointer<shell::ui::UserListForm> m_userList;
};

} // namespace qo::app
