// SPDX-License-Identifier: GPL-3.0-or-later
// The staff family's services that other install files call (staff.cpp).
#pragma once

namespace qo::tools::ui {
class SystemAdminForm;
}

namespace qo::app {

struct ClientParts;

// The server administration window, shown and raised.
void showAdminWindow(ClientParts &p);
// The window in its creation row.
tools::ui::SystemAdminForm *makeAdminWindow(ClientParts &p);

} // namespace qo::app
