// SPDX-License-Identifier: GPL-3.0-or-later
// The main window family's services that other install files call (main_window.cpp).
#pragma once

namespace qo::app {

struct ClientParts;

// The update check: the version file from the update server; a newer version shows and blinks
// the upgrade icon.
void startUpdateCheck(ClientParts &p);

} // namespace qo::app
