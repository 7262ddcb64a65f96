// SPDX-License-Identifier: GPL-3.0-or-later
// What the help, position, web page, debug and staff command families read of the running
// client: the pointer over the room, the chat log's last link and the link dispatcher, the
// machine and the settings window for the reports, and the staff rights the windows show.
#pragma once

#include "shell/commands/debug_commands.h"
#include "shell/commands/go_commands.h"
#include "shell/commands/set_position_commands.h"
#include "shell/commands/staff_commands.h"

namespace qo::app {

struct ClientParts;

class CommandFamiliesControl final : public shell::RoomPointer,
                                     public shell::LogLinks,
                                     public shell::DebugEnvironment,
                                     public shell::StaffRights {
public:
    explicit CommandFamiliesControl(ClientParts &parts) : m_parts(parts) {}

    QPoint roomMouse() const override;

    QByteArray lastLogLink() const override;
    void setLastLogLink(const QByteArray &link) override;
    void dispatchUrl(const QByteArray &link) override;

    void setRunInDebugMode(bool on) override;
    QString appDir() const override;
    QString activePropSetFile() const override;
    double clientVersion() const override;
    platform::KernelVersion kernel() const override;
    shell::DisplayFacts screen() const override;
    platform::MemoryStatus memory() const override;
    std::uint64_t startupAvailPhys() const override;
    QByteArray animStatusText() const override;
    QByteArray qocHandler() const override;
    int utcOffsetSeconds() const override;
    bool webSpotsAllowed() const override;

    bool moderation() const override;
    bool authoring() const override;
    bool administrator() const override;
    bool empowered() const override;
    void setMyBadge(int badge) override;
    QByteArray staffText() const override;

private:
    bool staffIconShown(const char *name) const;

    ClientParts &m_parts;
};

} // namespace qo::app
