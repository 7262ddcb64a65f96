// SPDX-License-Identifier: GPL-3.0-or-later
// Room media over the player, the output and the downloads.
#include "app/room_media_control.h"

#include "app/client_parts.h"
#include "room/http_downloads.h"
#include "room/media_player.h"

namespace qo::app {

// Passes room media requests on: stopping and chimes go to the player, wave and MIDI files
// straight to the output, and files to fetch to the downloads.
void RoomMediaControl::stopRoomMedia()
{
    m_parts.player->stopRoomMedia();
}

void RoomMediaControl::chime(const QByteArray &file)
{
    m_parts.player->playChime(file);
}

void RoomMediaControl::playWav(const QString &path)
{
    m_parts.output.playWav(path);
}

void RoomMediaControl::playMidi(const QString &path)
{
    m_parts.output.playMidi(path);
}

void RoomMediaControl::stopMidi()
{
    m_parts.output.stopMidi();
}

// The media kind is left unnamed because it plays no part here; the file name alone decides the
// request.
void RoomMediaControl::requestMedia(const QByteArray &file, connection::MediaKind)
{
    m_parts.downloads->requestMedia(file);
}

} // namespace qo::app
