// SPDX-License-Identifier: GPL-3.0-or-later
// The room media the tags, room changes and resets reach: the room's media player, the sound
// output, the chimes and the media downloads.
#pragma once

#include "connection/room_media.h"

namespace qo::app {

struct ClientParts;

class RoomMediaControl final : public connection::RoomMedia {
public:
    explicit RoomMediaControl(ClientParts &parts) : m_parts(parts) {}
    void stopRoomMedia() override;
    void chime(const QByteArray &file) override;
    void playWav(const QString &path) override;
    void playMidi(const QString &path) override;
    void stopMidi() override;
    void requestMedia(const QByteArray &file, connection::MediaKind kind) override;

private:
    ClientParts &m_parts;
};

} // namespace qo::app
