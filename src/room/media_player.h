// SPDX-License-Identifier: GPL-3.0-or-later
// The room's sounds and movie: WAV and MIDI played for the room (with the state of what this
// client plays), the room movie on its surface, the enter and leave chimes, SendRandomMp3,
// FormatSeconds, and stopping the room's media on a room change. Output goes through the
// platform's MediaOutput; the window places the movie surface.
#pragma once

#include "connection/room_def_tags.h"
#include "platform/media_output.h"

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QRect>
#include <QString>

#include <optional>

namespace qo::connection {
struct ClientContext;
}

namespace qo::room {

// [h:]mm:ss, each part two digits; the hours only when there are any.
QByteArray formatSeconds(int seconds);

// The widget the room movie plays into (MovieImage), placed by the window.
class MovieSurface {
public:
    virtual ~MovieSurface() = default;
    // The video widget; nothing before the room view exists (the movie then plays sound only).
    virtual QObject *movieSurface() = 0;
    // MovieImage's geometry in room pixels; a left edge of -1800 or less is out of view.
    virtual void placeMovie(const QRect &rect) = 0;
};

class RoomMediaPlayer {
public:
    RoomMediaPlayer(connection::ClientContext &ctx, connection::RoomMediaState &state, platform::MediaOutput &output,
                    MovieSurface &surface);

    connection::RoomMediaState &state() { return m_state; }

    // A WAV for the room: played, and LastWavFile.
    void playWav(const QString &path);
    // A MIDI for the room: the one this client started stops first, then CurrentMidiFile.
    void playMidi(const QString &path);
    // The enter or leave chime of the program folder (found without regard to case), played as
    // MIDI when chimes are on and no movie plays.
    void playChime(const QByteArray &file);

    // Plays the room's movie from the media folder at MovieX, MovieY with the video's own size.
    void playRoomVideo();
    // The main tick's video stop: the movie stopped, MovieImage out of view, MoviePlaying cleared.
    void stopRoomVideo();
    // Media off for a room change: the video stop, and MIDI stopped when one may play.
    void stopRoomMedia();
    bool moviePlaying() const { return m_moviePlaying; }
    void setMoviePlaying(bool on) { m_moviePlaying = on; }

    // SendRandomMp3 over the rows the sounds window's search gave (file names; the whole list for
    // an empty text): "[ROOMSPEACH];PLAYMP3 " + a random row's name, every row equally likely.
    // The request sent (";PLAYMP3 " + name), which the caller keeps as LastMp3Request; nothing,
    // with a chat line, when there are no rows.
    std::optional<QByteArray> sendRandomMp3(const QList<QByteArray> &rows, const QByteArray &text,
                                            QRandomGenerator &random = *QRandomGenerator::global());

private:
    connection::ClientContext &m_ctx;
    connection::RoomMediaState &m_state;
    platform::MediaOutput &m_output;
    MovieSurface &m_surface;
    bool m_moviePlaying = false;
};

} // namespace qo::room
