// SPDX-License-Identifier: GPL-3.0-or-later
// The presence family's reach into the running client (see presence_control.h).
#include "app/presence_control.h"

#include "app/client_parts.h"
#include "app/link_router.h"
#include "app/not_available.h"
#include "app/settings_panels_control.h"
#include "common/text_codec.h"
#include "connection/speech_text.h"
#include "platform/speech_queue.h"
#include "shell/default_av.h"
#include "scripting/ui/script_editor_form.h"
#include "shell/ui/client_windows.h"
#include "tools/staff_sign_on.h"
#include "tools/ui/setup_form.h"

namespace qo::app {

void PresenceControl::speak(const QByteArray &text)
{
    m_parts.speech->enqueue(text::fromWire(connection::makeSpeakable(text)));
}

// The aliases of the settings window's speech panel; before the windows exist a name is spoken as
// it is.
QByteArray PresenceControl::spokenName(const QByteArray &name)
{
    const tools::ui::SetupForm *setup = m_parts.settingsPanels ? m_parts.settingsPanels->setupForm() : nullptr;
    return setup ? setup->spokenName(name) : name;
}

// The script editor's capture box; before the windows exist nothing is captured.
bool PresenceControl::capturing()
{
    scripting::ui::ScriptEditorForm *editor = m_parts.windows ? m_parts.windows->scriptEditor() : nullptr;
    return editor && editor->capturing();
}

void PresenceControl::clearEditor()
{
    if (scripting::ui::ScriptEditorForm *editor = m_parts.windows ? m_parts.windows->scriptEditor() : nullptr)
        editor->captureStarted();
}

void PresenceControl::addEditorLine(const QByteArray &line)
{
    if (scripting::ui::ScriptEditorForm *editor = m_parts.windows ? m_parts.windows->scriptEditor() : nullptr)
        editor->captureLine(line);
}

void PresenceControl::followServerLink(const QByteArray &link)
{
    m_parts.links->dispatchUrl(link);
}

void PresenceControl::setSavedUserName(const QByteArray &name)
{
    m_parts.shell.configRec.setUserName(name);
}

QByteArray PresenceControl::newPropId()
{
    return shell::getAvHash();
}

bool PresenceControl::empowered() const
{
    return m_parts.staff.empowered;
}

// The staff family's sender puts the staff text of this moment into the empty payload.
void PresenceControl::sendRepowerUp()
{
    m_parts.repowerSender->sendLine("[REPOWERUP ]", {});
}

} // namespace qo::app
