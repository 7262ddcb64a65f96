// SPDX-License-Identifier: GPL-3.0-or-later
// The script library's read-only view of the windows in the running client: the main window's
// caption, the user menu's Moderation1, the buddies grid and the room count of the presence tags.
#pragma once

#include "scripting/script_client_view.h"

namespace qo::app {

struct ClientParts;

class ScriptClientView final : public scripting::ScriptClientView {
public:
    explicit ScriptClientView(ClientParts &parts) : m_parts(parts) {}

    QByteArray mainCaption() const override;
    bool staffMenuEnabled() const override;
    QByteArrayList buddyIds() const override;
    int roomCount() const override;

private:
    ClientParts &m_parts;
};

} // namespace qo::app
