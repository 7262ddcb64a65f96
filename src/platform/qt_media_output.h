// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's media output: WAV and movies over Qt Multimedia, MIDI over FluidSynth. MIDI never
// uses the movie's player.
#pragma once

#include "platform/fluid_midi.h"
#include "platform/media_output.h"

#include <QPointer>

#include <functional>
#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

namespace qo::platform {

class QtMediaOutput : public QObject, public MediaOutput {
public:
    explicit QtMediaOutput(QObject *parent = nullptr);
    ~QtMediaOutput() override;

    void playWav(const QString &path) override;
    void stopWav() override;
    bool playMidi(const QString &path) override;
    void stopMidi() override;
    void playVideo(const QString &path, QObject *surface, std::function<void(QSize)> loaded) override;
    void stopVideo() override;
    void playSong(const QString &path) override;

    // The default sound of a missing WAV; the window layer sets the desktop's beep.
    std::function<void()> beep;
    QString lastMidiError() const { return m_midiError; }

private:
    QMediaPlayer *player(QMediaPlayer *&p);

    QMediaPlayer *m_wav = nullptr;
    QMediaPlayer *m_video = nullptr;
    QMediaPlayer *m_song = nullptr;
    QPointer<QVideoSink> m_videoSink; // the surface's, while a movie plays into it
    bool m_autoRewind = false;
    FluidMidi m_midi;
    QString m_midiError;
};

} // namespace qo::platform
