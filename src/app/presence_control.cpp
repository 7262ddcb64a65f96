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

// The script editor window has no capture box yet: nothing said in the room is captured.
bool PresenceControl::capturing()
{
    if (!m_captureReported) {
        m_captureReported = true;
        notAvailable(m_parts, "capturing scripts said in the room into the script editor");
    }
    return false;
}

void PresenceControl::clearEditor()
{
    notAvailable(m_parts, "emptying the script editor for a captured script");
}

void PresenceControl::addEditorLine(const QByteArray &)
{
    notAvailable(m_parts, "a captured script line in the script editor");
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
