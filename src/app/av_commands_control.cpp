// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/av_commands_control.h"

#include "app/client_parts.h"
#include "room/own_av.h"
#include "app/own_avatar_control.h"
#include "common/text_codec.h"
#include "room/ui/user_context_menu.h"

#include <QDir>

namespace qo::app {

// Carries out the AV commands by passing each one to the client part that owns the job: the
// settings, the avatar control, the user menu or the named macros. It keeps no state beyond the
// reference to those parts.
QByteArray AvCommandsControl::appDir()
{
    // The process's current directory, with a slash added so that a file name can follow directly.
    return text::toWire(QDir::currentPath()) + '/';
}

void AvCommandsControl::setShowNames(bool on)
{
    m_parts.settings.setChecked(Setting::shownames, on);
}

void AvCommandsControl::sendAvChange()
{
    m_parts.ownAvatar->sendAvChange();
}

void AvCommandsControl::clickNaked()
{
    m_parts.ownAvatar->goNaked();
}

void AvCommandsControl::clickSaveAv()
{
    m_parts.ownAvatar->putPropsInSet();
}

bool AvCommandsControl::hasModerationRights()
{
    // Without a user menu the answer is no.
    return m_parts.userMenu && m_parts.userMenu->moderationEnabled();
}

// The named AV macros window's own save and wear; each writes its own chat line on failure.
void AvCommandsControl::saveNamedAvMacro(const QByteArray &name)
{
    if (m_parts.ownAv)
        m_parts.ownAv->saveNamedAvMacro(text::fromWire(name));
}

void AvCommandsControl::wearNamedAvMacro(const QByteArray &name)
{
    // Macro names arrive as wire bytes and are converted to text here; without ownAv the command
    // does nothing.
    if (m_parts.ownAv)
        m_parts.ownAv->wearNamedAvMacro(text::fromWire(name));
}

} // namespace qo::app
