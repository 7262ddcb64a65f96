// SPDX-License-Identifier: GPL-3.0-or-later
// The own-AV routines' view of my AV in the running client: MyPropCount kept by the room's own-AV
// model (shared with the props window), its undress, GetAVHash, the shell's active prop set, and
// the props window's position bar. Main thread only.
#pragma once

#include "scripting/script_own_av.h"

namespace qo::app {

struct ClientParts;

class ScriptOwnAvControl final : public scripting::ScriptOwnAv {
public:
    explicit ScriptOwnAvControl(ClientParts &parts) : m_parts(parts) {}

    int myPropCount() const override;
    void setMyPropCount(int count) override;
    void goNaked() override;
    QByteArray newPropId() override;
    QString activePropSetPath() const override;
    void propSetGrew(int lastIndex) override;

private:
    ClientParts &m_parts;
};

} // namespace qo::app
