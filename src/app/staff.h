// SPDX-License-Identifier: GPL-3.0-or-later
// The staff family's services that other install files call (staff.cpp).
#pragma once

namespace qo::app {

struct ClientParts;

// The server administration window, made on first use, shown and raised.
void showAdminWindow(ClientParts &p);

} // namespace qo::app
