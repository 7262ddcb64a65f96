// SPDX-License-Identifier: GPL-3.0-or-later
// Room movie, random MP3 request and duration text.
#include "room/media_player.h"

#include "common/app_dir.h"
#include "common/text_codec.h"

#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>

namespace qo::room {

QByteArray formatSeconds(int seconds)
{
    const int h = seconds / 3600;
    const int m = (seconds - h * 3600) / 60;
    const int s = seconds - h * 3600 - m * 60;
    auto two = [](int v) { return QByteArray::number(v).rightJustified(2, '0'); };
    QByteArray out = two(m) + ":" + two(s);
    return h != 0 ? two(h) + ":" + out : out;
}

void RoomMediaPlayer::chat(QByteArrayView text)
{
    if (m_hooks.chat)
        m_hooks.chat->addChatLine(text);
}

void RoomMediaPlayer::playRoomVideo()
{
    if (!m_hooks.room || !m_hooks.output)
        return;
    const QByteArray movie = m_hooks.room->movie();
    if (movie.isEmpty())
        return;
    const auto path = paths::pathInFolder(m_hooks.mediaFolder ? m_hooks.mediaFolder() : QString(), QByteArrayView(movie));
    if (!path) {
        chat("Refused media file name: " + movie);
        return;
    }
    const QPoint at(m_hooks.room->movieX(), m_hooks.room->movieY());
    auto place = m_hooks.placeMovie;
    m_hooks.output->playVideo(*path, m_hooks.movieSurface, [place, at](QSize size) {
        if (place)
            place(QRect(at, size));
    });
    m_moviePlaying = true;
}

void RoomMediaPlayer::stopRoomVideo()
{
    if (m_hooks.output)
        m_hooks.output->stopVideo();
    if (m_hooks.placeMovie)
        m_hooks.placeMovie(QRect(-1800, 0, 1014, 694));
    m_moviePlaying = false;
}

void RoomMediaPlayer::stopRoomMedia()
{
    stopRoomVideo();
    if (m_hooks.media && !m_hooks.media->currentMidiFile.isEmpty() && m_hooks.output)
        m_hooks.output->stopMidi();
}

void RoomMediaPlayer::sendRandomMp3(const QByteArray &text)
{
    const QList<QByteArray> rows = m_hooks.mp3Rows ? m_hooks.mp3Rows(text) : QList<QByteArray>{};
    if (rows.isEmpty()) {
        chat(text.isEmpty() ? QByteArray("No MP3 files to play.") : "No MP3 found for: " + text);
        return;
    }
    const int bound = static_cast<int>(rows.size());
    const int pick = m_hooks.randomBelow ? m_hooks.randomBelow(bound) : QRandomGenerator::global()->bounded(bound);
    const QByteArray file = rows.value(std::clamp(pick, 0, bound - 1));
    if (m_hooks.sender)
        m_hooks.sender->sendLine("[ROOMSPEACH]", ";PLAYMP3 " + file);
    if (m_hooks.setLastMp3Request)
        m_hooks.setLastMp3Request(";PLAYMP3 " + file);
}

} // namespace qo::room
