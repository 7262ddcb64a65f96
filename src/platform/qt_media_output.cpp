// SPDX-License-Identifier: GPL-3.0-or-later
// Qt Multimedia players for WAV and movies; FluidSynth for MIDI.
#include "platform/qt_media_output.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QUrl>

#include <cstdio>

namespace qo::platform {

// Plays WAVs and movies on separate Qt players made on first use, and hands MIDI to m_midi.
// playWav and playVideo stop only their own player before setting a new source, so a WAV can sound
// over a movie. Stopping a player that was never made does nothing.
QtMediaOutput::QtMediaOutput(QObject *parent)
    : QObject(parent)
{
    beep = [] {
        std::fputc('\a', stderr);
        std::fflush(stderr);
    };
}

QtMediaOutput::~QtMediaOutput() = default;

// Players are made on first use: a machine without a media back end never builds one.
QMediaPlayer *QtMediaOutput::player(QMediaPlayer *&p)
{
    if (!p) {
        p = new QMediaPlayer(this);
        // The output is the player's child and is deleted with it; a Qt 6 player without one is
        // silent.
        p->setAudioOutput(new QAudioOutput(p));
    }
    return p;
}

void QtMediaOutput::playWav(const QString &path)
{
    stopWav();
    if (!QFileInfo(path).isFile()) {
        // Calling an empty std::function throws, and beep is public and can be cleared.
        if (beep)
            beep();
        return;
    }
    player(m_wav)->setSource(QUrl::fromLocalFile(path));
    m_wav->play();
}

void QtMediaOutput::stopWav()
{
    if (m_wav)
        m_wav->stop();
}

bool QtMediaOutput::playMidi(const QString &path)
{
    m_midiError.clear();
    return m_midi.play(path, &m_midiError);
}

void QtMediaOutput::stopMidi()
{
    m_midi.stop();
}

void QtMediaOutput::playVideo(const QString &path, QObject *surface, std::function<void(QSize)> loaded)
{
    player(m_video)->stop();
    // Drops the previous play's status handler, which would otherwise call its old `loaded` for
    // the new movie.
    m_video->disconnect(this);
    m_video->setVideoOutput(surface);
    if (loaded) {
        connect(m_video, &QMediaPlayer::mediaStatusChanged, this, [this, loaded](QMediaPlayer::MediaStatus s) {
            if (s != QMediaPlayer::LoadedMedia && s != QMediaPlayer::BufferedMedia)
                return;
            // The resolution is read from metadata, so it is asked for only once the media has
            // loaded.
            const QSize size = m_video->metaData().value(QMediaMetaData::Resolution).toSize();
            if (size.isValid())
                loaded(size);
        });
    }
    m_video->setLoops(QMediaPlayer::Infinite); // auto-rewind on
    m_video->setSource(QUrl::fromLocalFile(path));
    m_video->play();
}

void QtMediaOutput::stopVideo()
{
    if (m_video)
        m_video->stop();
}

} // namespace qo::platform
