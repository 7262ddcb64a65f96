// SPDX-License-Identifier: GPL-3.0-or-later
// Room sounds, movie, chimes, random MP3 request and duration text.
#include "room/media_player.h"

#include "common/app_dir.h"
#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/settings_store.h"
#include "common/text_codec.h"
#include "connection/client_context.h"

#include <QDir>
#include <QFileInfo>

namespace qo::room {

// Turns the room's sound and movie requests into calls on the platform output, and keeps what was
// started so that later calls know what to stop. Starting the movie sets a flag that silences the
// chimes until the video is stopped or the flag is set from outside. A room change ends the video
// first, then any MIDI on record. The duration text and the random MP3 request use none of this
// playback state.
QByteArray formatSeconds(int seconds)
{
    // 3725 gives h 1, m 2, s 5 and so "01:02:05"; 65 gives "01:05".
    const int h = seconds / 3600;
    const int m = (seconds - h * 3600) / 60;
    const int s = seconds - h * 3600 - m * 60;
    auto two = [](int v) { return QByteArray::number(v).rightJustified(2, '0'); };
    QByteArray out = two(m) + ":" + two(s);
    return h != 0 ? two(h) + ":" + out : out;
}

RoomMediaPlayer::RoomMediaPlayer(connection::ClientContext &ctx, connection::RoomMediaState &state,
                                 platform::MediaOutput &output, MovieSurface &surface)
    : m_ctx(ctx), m_state(state), m_output(output), m_surface(surface)
{
}

void RoomMediaPlayer::playWav(const QString &path)
{
    m_output.playWav(path);
    m_state.lastWavFile = path;
}

void RoomMediaPlayer::playMidi(const QString &path)
{
    if (!m_state.currentMidiFile.isEmpty())
        m_output.stopMidi();
    m_output.playMidi(path);
    m_state.currentMidiFile = path;
}

void RoomMediaPlayer::playChime(const QByteArray &file)
{
    if (!m_ctx.settings.checked(Setting::EnableChimesCheckBox) || m_moviePlaying)
        return;
    const QString path = paths::findNoCase(QDir::currentPath(), QString::fromLatin1(file));
    // CurrentMidiFile is not set here, so a chime alone does not make playMidi or stopRoomMedia
    // stop the MIDI output.
    if (QFileInfo(path).isFile())
        m_output.playMidi(path);
}

void RoomMediaPlayer::playRoomVideo()
{
    const connection::RoomRec &room = m_ctx.room;
    const QByteArray movie = room.movie();
    if (movie.isEmpty())
        return;
    const auto path = paths::pathInFolder(connection::mediaFolderPath(m_ctx.session.serverName), QByteArrayView(movie));
    if (!path) {
        m_ctx.chat.addChatLine("Refused media file name: " + movie);
        return;
    }
    const QPoint at(room.movieX(), room.movieY());
    // The size callback holds the surface and not this player, so the surface must live as long as
    // the output may call back.
    MovieSurface &surface = m_surface;
    m_output.playVideo(*path, surface.movieSurface(), [&surface, at](QSize size) { surface.placeMovie(QRect(at, size)); });
    m_moviePlaying = true;
}

void RoomMediaPlayer::stopRoomVideo()
{
    m_output.stopVideo();
    m_surface.placeMovie(QRect(-1800, 0, 1014, 694));
    m_moviePlaying = false;
}

void RoomMediaPlayer::stopRoomMedia()
{
    stopRoomVideo();
    if (!m_state.currentMidiFile.isEmpty())
        m_output.stopMidi();
}

std::optional<QByteArray> RoomMediaPlayer::sendRandomMp3(const QList<QByteArray> &rows, const QByteArray &text,
                                                         QRandomGenerator &random)
{
    if (rows.isEmpty()) {
        m_ctx.chat.addChatLine(text.isEmpty() ? QByteArray("No MP3 files to play.") : "No MP3 found for: " + text);
        return std::nullopt;
    }
    // bounded() excludes its upper limit: 3 rows give index 0, 1 or 2.
    const QByteArray file = rows.value(static_cast<qsizetype>(random.bounded(static_cast<quint32>(rows.size()))));
    const QByteArray request = ";PLAYMP3 " + file;
    m_ctx.sender.sendLine("[ROOMSPEACH]", request);
    return request;
}

} // namespace qo::room
