// SPDX-License-Identifier: GPL-3.0-or-later
// What the AV commands reach of my AV, the windows and the named AV macros.
#pragma once

#include "shell/commands/av_commands.h"

namespace qo::app {

struct ClientParts;

class AvCommandsControl final : public shell::AvCommandHost {
public:
    explicit AvCommandsControl(ClientParts &parts) : m_parts(parts) {}

    QByteArray appDir() override;
    void setShowNames(bool on) override;
    void sendAvChange() override;
    void clickNaked() override;
    void clickSaveAv() override;
    bool hasModerationRights() override;
    void saveNamedAvMacro(const QByteArray &name) override;
    void wearNamedAvMacro(const QByteArray &name) override;

private:
    ClientParts &m_parts;
};

} // namespace qo::app
