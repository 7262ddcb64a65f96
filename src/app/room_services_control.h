// SPDX-License-Identifier: GPL-3.0-or-later
// The room family's services as the tags, the frame's spot animation and spot states reach them:
// the room load, spot states and web spot refreshes, the script library's spot and sprite lists,
// every link's first stop, and the windows of later work (the room editor, the lock icons, the
// server directory), which say so with a debug line. Made before the frame, it reaches the room
// family's parts when they are called, after the install functions have made them.
#pragma once

#include "connection/room_def_tags.h"
#include "room/spot_animation.h"
#include "room/spot_states.h"

namespace qo::app {

struct ClientParts;

class RoomServicesControl final : public connection::RoomDefActions,
                                  public room::SpotAnimationTarget,
                                  public room::LinkTarget {
public:
    explicit RoomServicesControl(ClientParts &parts) : m_parts(parts) {}

    // RoomDefActions
    void loadRoom() override;
    void setSpotStateFromServer(int spot, int state) override;
    void setSpotsLocally(QByteArrayView list) override;
    void setSpotDelaysLocally(QByteArrayView list) override;
    void clearUserSprite(int picture, QByteArrayView user) override;
    void clearUserSprites(QByteArrayView user) override;
    void fillRoomEditor(const connection::RoomEditFields &fields) override;
    void placeLockIcons(connection::LockIconPlaces places) override;

    // SpotAnimationTarget
    void setSpotState(int spot, int state) override;
    void requestRedraw() override;
    void refreshWebSpot(int webSpot) override;
    room::DirectoryRow directoryRow(int row) override;

    // LinkTarget
    void dispatchUrl(QByteArrayView link) override;

private:
    ClientParts &m_parts;
};

} // namespace qo::app
