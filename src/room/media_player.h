// SPDX-License-Identifier: GPL-3.0-or-later
// The room's movie and the small media services around it: PlayRoomVideo, SendRandomMp3,
// FormatSeconds and stopping the room's media on a room change. Output goes through the
// platform's MediaOutput; the window places the movie surface.
#pragma once

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "connection/room_def_tags.h"
#include "connection/room_record.h"
#include "platform/media_output.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>

namespace qo::room {

// [h:]mm:ss, each part two digits; the hours only when there are any.
QByteArray formatSeconds(int seconds);

struct RoomMediaHooks {
    ChatLog *chat = nullptr;
    LineSender *sender = nullptr;
    connection::RoomRec *room = nullptr;
    connection::RoomMediaState *media = nullptr;
    platform::MediaOutput *output = nullptr;
    QObject *movieSurface = nullptr;                    // MovieImage's video sink
    std::function<void(const QRect &)> placeMovie;      // MovieImage's geometry
    std::function<QString()> mediaFolder;
    // The file names (column 0) of the sounds window's MP3 grid: the search hits for a text, the
    // whole list for none.
    std::function<QList<QByteArray>(const QByteArray &text)> mp3Rows;
    std::function<int(int bound)> randomBelow;          // uniform in 0..bound-1
    std::function<void(const QByteArray &)> setLastMp3Request;
};

class RoomMediaPlayer {
public:
    explicit RoomMediaPlayer(RoomMediaHooks hooks) : m_hooks(std::move(hooks)) {}
    RoomMediaHooks &hooks() { return m_hooks; }

    // Plays the room's movie from the media folder at MovieX, MovieY with the video's own size.
    void playRoomVideo();
    // The main tick's video stop: the movie stopped, MovieImage out of view, MoviePlaying cleared.
    void stopRoomVideo();
    // Media off for a room change: the video stop, and MIDI stopped when one may play.
    void stopRoomMedia();
    bool moviePlaying() const { return m_moviePlaying; }
    void setMoviePlaying(bool on) { m_moviePlaying = on; }

    // Sends "[ROOMSPEACH];PLAYMP3 " + a random row's file name; nothing when the grid is empty.
    void sendRandomMp3(const QByteArray &text);

private:
    void chat(QByteArrayView text);

    RoomMediaHooks m_hooks;
    bool m_moviePlaying = false;
};

} // namespace qo::room
