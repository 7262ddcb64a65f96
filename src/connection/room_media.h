// SPDX-License-Identifier: GPL-3.0-or-later
// What the tag handlers, room changes and resets ask of the room's media. The client's composition
// root implements it over the room's media player, sound output and downloads.
#pragma once

#include <QByteArray>
#include <QString>

namespace qo::connection {

// A room medium's kind: sounds play through the WAV output, the rest through the MIDI synthesiser.
enum class MediaKind { Sound, Midi };

class RoomMedia {
public:
    virtual ~RoomMedia() = default;
    // WAV, the media player, the movie surface (MoviePlaying := False) and MIDI stopped.
    virtual void stopRoomMedia() = 0;
    // The enter or leave chime of the program folder, when chimes are on and no movie plays.
    virtual void chime(const QByteArray &file) = 0;
    virtual void playWav(const QString &path) = 0;
    virtual void playMidi(const QString &path) = 0;
    virtual void stopMidi() = 0;
    // Starts the download of a room medium from the server's media address; its completion plays it.
    virtual void requestMedia(const QByteArray &file, MediaKind kind) = 0;
};

} // namespace qo::connection
