// SPDX-License-Identifier: GPL-3.0-or-later
// My own AV as the tags, the user table and the tick reach it: the room's own-AV model, made
// once the windows exist.
#pragma once

#include "connection/own_avatar.h"

namespace qo::app {

struct ClientParts;

class OwnAvatarControl final : public connection::OwnAvatar {
public:
    explicit OwnAvatarControl(ClientParts &parts) : m_parts(parts) {}
    void sendAvChange() override;
    bool localAvChanged() const override;
    void setLocalAvChanged(bool changed) override;
    void goNaked() override;
    void wearAvMacroSlot(int slot) override;
    bool putPropsInSet() override;
    void scanForMissingProps() override;

private:
    ClientParts &m_parts;
};

} // namespace qo::app
