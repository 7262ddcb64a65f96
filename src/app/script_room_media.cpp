// SPDX-License-Identifier: GPL-3.0-or-later
// The script library's room media over the room family's parts.
#include "app/script_room_media.h"

#include "app/client_parts.h"
#include "app/room_media_control.h"
#include "app/room_view_control.h"
#include "connection/client_context.h"
#include "connection/tick_requests.h"
#include "room/media_player.h"
#include "room/web_spots.h"

namespace qo::app {

void ScriptRoomMedia::playWavFile(const QString &path)
{
    m_parts.output.playWav(path);
}

bool ScriptRoomMedia::midiPlaying() const
{
    return !m_parts.media.currentMidiFile.isEmpty();
}

// The sounds window's search is not built: the rows are the listed MP3 files whose name holds
// the text, ignoring case (all of them for an empty text).
void ScriptRoomMedia::sendRandomMp3(const QByteArray &text)
{
    QList<QByteArray> rows;
    const QByteArray wanted = text.toLower();
    for (const shell::Mp3Entry &e : m_parts.chatLog.mp3List().entries())
        if (e.fileName.toLower().contains(wanted))
            rows.append(e.fileName);
    if (const auto request = m_parts.player->sendRandomMp3(rows, text))
        m_parts.chatLog.setLastMp3Request(*request);
}

void ScriptRoomMedia::startRoomVideo()
{
    m_parts.context->tick.videoStartCountdown = 10;
}

// The completion plays only what a room line asked to play: this file is stored and left.
void ScriptRoomMedia::requestMedia(const QByteArray &file)
{
    m_parts.roomMedia->requestMedia(file, connection::MediaKind::Sound);
}

void ScriptRoomMedia::setDimming(int value)
{
    m_parts.roomView->setDimming(value);
}

void ScriptRoomMedia::deactivateBrowser(int n)
{
    m_parts.webSpots->deactivate(n);
}

} // namespace qo::app
