// SPDX-License-Identifier: GPL-3.0-or-later
// My own AV over the room's own-AV model.
#include "app/own_avatar_control.h"

#include "app/client_parts.h"
#include "app/not_available.h"
#include "avatars/prop_set_file.h"
#include "common/text_codec.h"
#include "room/own_av.h"
#include "shell/ui/client_windows.h"

#include <QDir>

#include <algorithm>

namespace qo::app {

void OwnAvatarControl::sendAvChange()
{
    if (m_parts.ownAv)
        m_parts.ownAv->sendAvChange();
}

bool OwnAvatarControl::localAvChanged() const
{
    return m_parts.ownAv && m_parts.ownAv->localAvChanged;
}

void OwnAvatarControl::setLocalAvChanged(bool changed)
{
    if (m_parts.ownAv)
        m_parts.ownAv->localAvChanged = changed;
}

void OwnAvatarControl::goNaked()
{
    notAvailable(m_parts, "taking off every worn prop");
}

void OwnAvatarControl::wearAvMacroSlot(int slot)
{
    if (m_parts.ownAv)
        m_parts.ownAv->wearAvMacroSlot(slot);
}

// Each worn prop appended to the active prop set.
bool OwnAvatarControl::putPropsInSet()
{
    ClientParts &p = m_parts;
    const connection::RoomUserRec *me = p.users.at(p.users.myUserIndex());
    if (!me || !p.windows)
        return false;
    avatars::PropSetFile set(QDir::current().filePath(p.shell.activePropSetFile));
    const int count = std::clamp(me->av.frameCount, 0, connection::kAvProps);
    for (int k = 0; k < count; ++k) {
        QString error;
        if (!set.append(me->av.props[static_cast<std::size_t>(k)], &error)) {
            p.chatLog.addChatLine("Error saving AV to prop set: " + text::toWire(error));
            return false;
        }
    }
    return true;
}

} // namespace qo::app
