// SPDX-License-Identifier: GPL-3.0-or-later
// Sound and video output of the room: WAV, MIDI, the room movie and the songs the chat asks for.
// The client plays through this interface; QtMediaOutput is the desktop's (Qt Multimedia,
// FluidSynth), tests use a recording fake.
#pragma once

#include <QObject>
#include <QSize>
#include <QString>

#include <functional>

namespace qo::platform {

class MediaOutput {
public:
    virtual ~MediaOutput() = default;
    // Plays a WAV file asynchronously, replacing the one playing; a missing or unreadable file
    // gives the desktop's default sound (a beep).
    virtual void playWav(const QString &path) = 0;
    virtual void stopWav() = 0;
    // Plays a standard MIDI file through the General MIDI synthesiser; false when it cannot start.
    virtual bool playMidi(const QString &path) = 0;
    virtual void stopMidi() = 0;
    // Plays a movie into `surface` (a video widget, or nothing for sound only). `loaded` gets the
    // video's own size once the player has read it.
    virtual void playVideo(const QString &path, QObject *surface, std::function<void(QSize)> loaded) = 0;
    virtual void stopVideo() = 0;
    // Plays a song file (.mp3, .wma or .wav) on a player of its own, replacing the song playing;
    // the room's WAV and movie go on.
    virtual void playSong(const QString &path) = 0;
};

} // namespace qo::platform
