// SPDX-License-Identifier: GPL-3.0-or-later
// My own AV over the room's own-AV model, which exists once the windows do: no line reaches the
// tags and no tick runs before that.
#include "app/own_avatar_control.h"

#include "app/client_parts.h"
#include "app/props_window_control.h"
#include "room/own_av.h"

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
    if (m_parts.propsWindow)
        m_parts.propsWindow->getNaked2Click();
}

void OwnAvatarControl::wearAvMacroSlot(int slot)
{
    if (m_parts.ownAv)
        m_parts.ownAv->wearAvMacroSlot(slot);
}

bool OwnAvatarControl::putPropsInSet()
{
    return m_parts.propsWindow && m_parts.propsWindow->putPropClick();
}

void OwnAvatarControl::scanForMissingProps()
{
    if (m_parts.ownAv)
        m_parts.ownAv->scanForMissingProps();
}

} // namespace qo::app
