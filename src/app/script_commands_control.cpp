// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/script_commands_control.h"

#include "app/client_parts.h"
#include "tools/ui/log_form.h"
#include "common/text_codec.h"
#include "connection/session_state.h"
#include "scripting/script_commands.h"
#include "scripting/script_host.h"
#include "shell/client_core.h"
#include "shell/main_tick.h"

#include <QDir>

namespace qo::app {

// Carries script commands to the script host and starts the bye mode on the main tick's
// countdowns. The two ways to run a script differ: runScriptText leaves the work to the scripting
// function of that name, while runScriptFile prepares the host itself. Both pass on my name from
// the session.
QByteArray ScriptCommandsControl::appDir()
{
    // This is the working directory, not the program file's own folder; /a/b comes back as /a/b/.
    return text::toWire(QDir::currentPath()) + '/';
}

void ScriptCommandsControl::setScriptArgString(const QByteArray &arg)
{
    m_parts.scripts->scriptArgString = arg;
}

void ScriptCommandsControl::runScriptText(const QByteArray &source, const QByteArray &arg)
{
    scripting::runScriptText(*m_parts.scripts, source, arg, m_parts.core->session().myName);
}

void ScriptCommandsControl::runScriptFile(const QByteArray &source, const QByteArray &arg)
{
    scripting::ScriptHost &host = *m_parts.scripts;
    // Cleared before the start, so that messages the new script adds are not wiped.
    host.clearEditorMessages();
    host.memo1 = source;
    host.runClientScript(source, arg, m_parts.core->session().myName, {});
}

void ScriptCommandsControl::startByeMode(bool night)
{
    shell::TickState &tick = m_parts.core->tick().state();
    scripting::ByeMode bye;
    bye.byeMacro = m_parts.settings.text(Setting::ByeMacro);
    bye.byePhrase = m_parts.settings.text(Setting::ByePhrase);
    // The log window's BYE toggle shows the same flag.
    bye.byeModeActive = m_parts.logForm ? m_parts.logForm->byeModeActive() : &byeModeActive;
    // The countdowns go by address: startByeMode gets the tick's own fields, not copies.
    bye.closeCountdown = &tick.byeCloseCountdown;
    bye.disconnectCountdown = &tick.byeDisconnectCountdown;
    scripting::startByeMode(*m_parts.scriptServices, night, bye);
}

} // namespace qo::app
