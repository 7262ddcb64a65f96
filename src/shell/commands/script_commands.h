// SPDX-License-Identifier: GPL-3.0-or-later
// The script command family: client scripts run by name ('S, 'SCRIPT), the avatar effects (sofa,
// flights, pop-in, heart, circle, kiss, hug, slides) as short scripts run on the client-script
// thread, the server's rules and news, and the good-bye mode. Headless: what it reaches of the
// script host and the main tick is ScriptCommandHost.
#pragma once

#include "scripting/text_commands.h"
#include "shell/commands/command_context.h"

#include <QByteArray>

namespace qo::shell {

class ScriptCommandHost {
public:
    virtual ~ScriptCommandHost() = default;
    virtual QByteArray appDir() = 0; // with its trailing "/"
    virtual void setScriptArgString(const QByteArray &arg) = 0;
    // RunScriptText: Memo1 := source, then the client script runs it with `arg`.
    virtual void runScriptText(const QByteArray &source, const QByteArray &arg) = 0;
    // A script file's text: the editor list and Memo1 cleared, Memo1 loaded, the client script run
    // with `arg`, my name and an empty extra.
    virtual void runScriptFile(const QByteArray &source, const QByteArray &arg) = 0;
    // StartByeMode with the settings window's macro and phrase and the tick's countdowns.
    virtual void startByeMode(bool night) = 0;
};

class ScriptCommands : public scripting::CommandFamily {
public:
    ScriptCommands(CommandContext &context, ScriptCommandHost &host) : m_context(context), m_host(host) {}

    void run(QByteArray &line) override;

private:
    void runScriptNamed(const QByteArray &line);
    void effect(const QByteArray &arg, const char *source);

    CommandContext &m_context;
    ScriptCommandHost &m_host;
};

} // namespace qo::shell
