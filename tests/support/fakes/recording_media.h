// SPDX-License-Identifier: GPL-3.0-or-later
// A media output that records what it was asked to play, for room and end-to-end tests.
#pragma once

#include "platform/media_output.h"

#include <QFileInfo>
#include <QList>

namespace qo::test {

// Starts and stops go into one ordered list and nothing is really played. The folder is stripped
// from each path, so "/tmp/x/ding.wav" is noted as "wav ding.wav" and expectations don't depend on
// where a test keeps its files.
class RecordingMedia : public platform::MediaOutput {
public:
    void playWav(const QString &path) override { played.append("wav " + QFileInfo(path).fileName()); }
    void stopWav() override { played.append("stop wav"); }
    bool playMidi(const QString &path) override
    {
        played.append("mid " + QFileInfo(path).fileName());
        return true;
    }
    void stopMidi() override { played.append("stop mid"); }
    void playVideo(const QString &path, QObject *, std::function<void(QSize)> loaded) override
    {
        played.append("video " + QFileInfo(path).fileName());
        // The callback runs before playVideo returns, so a test sets videoSize beforehand. An
        // empty std::function is skipped because calling one throws.
        if (loaded)
            loaded(videoSize);
    }
    void stopVideo() override { played.append("stop video"); }
    void playSong(const QString &path) override { played.append("song " + QFileInfo(path).fileName()); }

    QStringList played;
    QSize videoSize{320, 240};
};

} // namespace qo::test
