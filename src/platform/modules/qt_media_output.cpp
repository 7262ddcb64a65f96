// SPDX-License-Identifier: GPL-3.0-or-later
// Qt Multimedia players for WAV and movies; FluidSynth for MIDI.
#include "platform/modules/qt_media_output.h"

#include "common/chat_log.h"
#include "common/text_codec.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <memory>

#include <cstdio>

namespace qo::platform {

QtMediaOutput::QtMediaOutput(ChatLog &log, SoundOutputCheck check, QObject *parent)
    : QObject(parent), m_log(log), m_check(check ? std::move(check) : SoundOutputCheck(missingSoundOutput))
{
    beep = [] {
        std::fputc('\a', stderr);
        std::fflush(stderr);
    };
}

QtMediaOutput::~QtMediaOutput() = default;

bool QtMediaOutput::soundOutput()
{
    const std::optional<QString> missing = m_check();
    if (missing)
        reportNoSound(*missing);
    return !missing;
}

void QtMediaOutput::reportNoSound(const QString &reason)
{
    if (m_reportedNoSound)
        return;
    m_reportedNoSound = true;
    m_log.addChatLine("No sound output: " + text::toWire(reason));
}

// Players are made on first use: a machine without a media back end never builds one. A player
// that plays without sound holds no audio output at all, since an output without a device is
// what the back end's audio thread crashes on.
QMediaPlayer *QtMediaOutput::player(QMediaPlayer *&p, bool withSound)
{
    if (!p)
        p = new QMediaPlayer(this);
    if (withSound && !p->audioOutput()) {
        p->setAudioOutput(new QAudioOutput(p));
    } else if (!withSound && p->audioOutput()) {
        QAudioOutput *old = p->audioOutput();
        p->setAudioOutput(nullptr);
        delete old;
    }
    return p;
}

void QtMediaOutput::playWav(const QString &path)
{
    stopWav();
    if (!QFileInfo(path).isFile()) {
        if (beep)
            beep();
        return;
    }
    if (!soundOutput())
        return;
    player(m_wav, true)->setSource(QUrl::fromLocalFile(path));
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
    // FluidSynth opens a device of its own (ALSA), which may be there when Qt's is not.
    const bool started = m_midi.play(path, &m_midiError);
    if (!started && m_midi.noAudioOutput())
        reportNoSound(m_midiError);
    return started;
}

void QtMediaOutput::stopMidi()
{
    m_midi.stop();
}

// The movie's own size is reported once per play: from the file's metadata when the player has
// loaded it, else from the first frame the surface receives. With auto-rewind on, the end of the
// movie goes back to the start and plays again. Without a sound device the picture plays alone.
void QtMediaOutput::playVideo(const QString &path, QObject *surface, std::function<void(QSize)> loaded)
{
    const bool withSound = soundOutput();
    if (m_video)
        m_video->stop();
    player(m_video, withSound);
    m_video->disconnect(this);
    if (m_videoSink)
        m_videoSink->disconnect(this);
    m_video->setLoops(1);
    // A plain widget gets the frames as pictures through a sink of our own.
    if (auto *target = dynamic_cast<VideoFrameTarget *>(surface)) {
        if (!m_frameRelay)
            m_frameRelay = new QVideoSink(this);
        disconnect(m_relayed);
        m_relayed = connect(m_frameRelay, &QVideoSink::videoFrameChanged, surface, [target](const QVideoFrame &frame) {
            target->showFrame(frame.toImage());
        });
        surface = m_frameRelay;
    }
    m_video->setVideoOutput(surface);
    m_videoSink = m_video->videoSink();
    auto reported = std::make_shared<bool>(false);
    auto report = [loaded, reported](QSize size) {
        if (!loaded || *reported || !size.isValid() || size.isEmpty())
            return;
        *reported = true;
        loaded(size);
    };
    connect(m_video, &QMediaPlayer::mediaStatusChanged, this, [this, report](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia)
            report(m_video->metaData().value(QMediaMetaData::Resolution).toSize());
        if (s == QMediaPlayer::EndOfMedia && m_autoRewind) {
            m_video->setPosition(0);
            m_video->play();
        }
    });
    // Queued: the sink announces the size while it holds its own lock, which videoSize() takes.
    if (m_videoSink)
        connect(
            m_videoSink, &QVideoSink::videoSizeChanged, this,
            [this, report] {
                if (m_videoSink)
                    report(m_videoSink->videoSize());
            },
            Qt::QueuedConnection);
    m_autoRewind = true;
    m_video->setSource(QUrl::fromLocalFile(path));
    m_video->play();
}

void QtMediaOutput::stopVideo()
{
    m_autoRewind = false;
    if (m_video)
        m_video->stop();
}

void QtMediaOutput::playSong(const QString &path)
{
    if (m_song)
        m_song->stop();
    if (!soundOutput())
        return;
    player(m_song, true)->setSource(QUrl::fromLocalFile(path));
    m_song->play();
}

} // namespace qo::platform
