// SPDX-License-Identifier: GPL-3.0-or-later
// The room family's services over its parts.
#include "app/room_services_control.h"

#include "app/client_parts.h"
#include "app/link_router.h"
#include "app/not_available.h"
#include "tools/ui/log_form.h"
#include "room/spot_states.h"
#include "tools/directory_model.h"
#include "room/web_spots.h"
#include "scripting/host_services.h"
#include "scripting/spot_routines.h"
#include "scripting/sprite_routines.h"

namespace qo::app {

// Hands each room service on to the part that does it: the loader, the spot states, the script
// routines, the room editor, the frame, the web spots or the link router. Apart from the room
// generation counter it changes no state of its own. Only the log form and the directory are
// checked for null, so the other pointers must be set before calls arrive.
void RoomServicesControl::loadRoom()
{
    // Raised before the load, so work that remembered the earlier number, such as an AV restore,
    // can already tell during loading that its room is gone.
    ++m_parts.roomGeneration;
    m_parts.loader->loadRoom();
}

void RoomServicesControl::setSpotStateFromServer(int spot, int state)
{
    m_parts.spots->setSpotStateFromServer(spot, state);
}

void RoomServicesControl::setSpotsLocally(QByteArrayView list)
{
    scripting::setSpotsLocally(*m_parts.scriptServices, list);
}

void RoomServicesControl::setSpotDelaysLocally(QByteArrayView list)
{
    scripting::setSpotDelaysLocally(*m_parts.scriptServices, list);
}

void RoomServicesControl::clearUserSprite(int picture, QByteArrayView user)
{
    scripting::clearUserSprite(*m_parts.scriptServices, picture, user);
}

void RoomServicesControl::clearUserSprites(QByteArrayView user)
{
    scripting::clearUserSprites(*m_parts.scriptServices, user);
}

void RoomServicesControl::fillRoomEditor(const connection::RoomEditFields &fields)
{
    m_parts.roomEditor.fill(fields);
}

// Moves the icons sideways only, each keeping its own y. An icon the form does not have is
// skipped.
void RoomServicesControl::placeLockIcons(connection::LockIconPlaces places)
{
    if (!m_parts.logForm)
        return;
    const std::pair<const char *, int> icons[] = {{"LockedImage32", places.locked}, {"UnlockedImage32", places.unlocked}};
    for (const auto &[name, left] : icons) {
        if (QWidget *icon = m_parts.logForm->findChild<QWidget *>(QString::fromLatin1(name)))
            icon->move(left, icon->y());
    }
}

void RoomServicesControl::setSpotState(int spot, int state)
{
    m_parts.spots->setSpotState(spot, state);
}

void RoomServicesControl::requestRedraw()
{
    m_parts.frame.requestRedraw();
}

void RoomServicesControl::refreshWebSpot(int webSpot)
{
    m_parts.webSpots->refresh(webSpot);
}

room::DirectoryRow RoomServicesControl::directoryRow(int row)
{
    if (!m_parts.directory)
        return {};
    const tools::DirRow d = m_parts.directory->foundRow(row);
    // The values fill DirectoryRow by position, so their order must match its fields.
    return {d[tools::DirUsers], d[tools::DirName], d[tools::DirMinutes], d[tools::DirAddress], d[tools::DirAdult]};
}

void RoomServicesControl::dispatchUrl(QByteArrayView link)
{
    m_parts.links->dispatchUrl(link);
}

} // namespace qo::app
