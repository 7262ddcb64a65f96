// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's media output: WAV and movies over Qt Multimedia, MIDI over FluidSynth (the media
// module's code, see platform/media_module.h). MIDI never uses the movie's player. Without a sound device nothing is given an audio output: WAVs and songs
// are skipped, the movie plays without its sound, and the chat log says so once.
#pragma once

#include "platform/modules/fluid_midi.h"
#include "platform/media_module.h"

#include <QPointer>

#include <functional>
#include <memory>

class QMediaPlayer;
class QVideoSink;

namespace qo {
class ChatLog;
}

namespace qo::platform {

// The desktop's check: Qt Multimedia's audio output devices and its default one.
std::optional<QString> missingSoundOutput();

class QtMediaOutput : public QObject, public MediaModuleOutput {
public:
    // `log` gets the one "No sound output: " line. `check` is a test seam; none: the desktop's
    // (missingSoundOutput).
    explicit QtMediaOutput(ChatLog &log, SoundOutputCheck check = {}, QObject *parent = nullptr);
    ~QtMediaOutput() override;

    void playWav(const QString &path) override;
    void stopWav() override;
    bool playMidi(const QString &path) override;
    void stopMidi() override;
    void playVideo(const QString &path, QObject *surface, std::function<void(QSize)> loaded) override;
    void stopVideo() override;
    void playSong(const QString &path) override;
    void setBeep(std::function<void()> f) override { beep = std::move(f); }

    // The default sound of a missing WAV; the window layer sets the desktop's beep.
    std::function<void()> beep;
    QString lastMidiError() const { return m_midiError; }

private:
    // True when a sound device is there; asked before every sound, since devices come and go.
    bool soundOutput();
    void reportNoSound(const QString &reason);
    // `p`, made on first use, with an audio output exactly when `withSound`.
    QMediaPlayer *player(QMediaPlayer *&p, bool withSound);

    ChatLog &m_log;
    SoundOutputCheck m_check;
    bool m_reportedNoSound = false; // the line is written once per run, not per sound
    QMediaPlayer *m_wav = nullptr;
    QMediaPlayer *m_video = nullptr;
    QMediaPlayer *m_song = nullptr;
    QPointer<QVideoSink> m_videoSink; // the surface's, while a movie plays into it
    QVideoSink *m_frameRelay = nullptr; // frames for a VideoFrameTarget surface, made on first use
    QMetaObject::Connection m_relayed;  // the relay's frames to that surface
    bool m_autoRewind = false;
    FluidMidi m_midi;
    QString m_midiError;
};

} // namespace qo::platform
