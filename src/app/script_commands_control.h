// SPDX-License-Identifier: GPL-3.0-or-later
// What the script commands reach of the script host, the settings and the main tick.
#pragma once

#include "shell/commands/script_commands.h"

namespace qo::app {

struct ClientParts;

class ScriptCommandsControl final : public shell::ScriptCommandHost {
public:
    explicit ScriptCommandsControl(ClientParts &parts) : m_parts(parts) {}

    QByteArray appDir() override;
    void setScriptArgString(const QByteArray &arg) override;
    void runScriptText(const QByteArray &source, const QByteArray &arg) override;
    void runScriptFile(const QByteArray &source, const QByteArray &arg) override;
    void startByeMode(bool night) override;

    bool byeModeActive = false; // ByeModeActive while there is no log window to hold it

private:
    ClientParts &m_parts;
};

} // namespace qo::app
