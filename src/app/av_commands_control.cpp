// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/av_commands_control.h"

#include "app/client_parts.h"
#include "app/not_available.h"
#include "app/own_avatar_control.h"
#include "common/text_codec.h"
#include "room/ui/user_context_menu.h"

#include <QDir>

namespace qo::app {

QByteArray AvCommandsControl::appDir()
{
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
    return m_parts.userMenu && m_parts.userMenu->moderationEnabled();
}

void AvCommandsControl::saveNamedAvMacro(const QByteArray &name)
{
    notAvailable(m_parts, "saving the named AV " + name);
}

void AvCommandsControl::wearNamedAvMacro(const QByteArray &name)
{
    notAvailable(m_parts, "wearing the named AV " + name);
}

} // namespace qo::app
