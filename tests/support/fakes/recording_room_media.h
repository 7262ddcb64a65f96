// SPDX-License-Identifier: GPL-3.0-or-later
// The room media of a headless test: it records what it was asked to play, stop and fetch.
#pragma once

#include "connection/room_media.h"

#include <QFileInfo>
#include <QStringList>

namespace qo::test {

class RecordingRoomMedia : public connection::RoomMedia {
public:
    void stopRoomMedia() override { calls << QStringLiteral("stop room media"); }
    void chime(const QByteArray &file) override { calls << "chime " + QString::fromLatin1(file); }
    void playWav(const QString &path) override { calls << "wav " + QFileInfo(path).fileName(); }
    void playMidi(const QString &path) override { calls << "mid " + QFileInfo(path).fileName(); }
    void stopMidi() override { calls << QStringLiteral("stop mid"); }
    void requestMedia(const QByteArray &file, connection::MediaKind) override
    {
        calls << "request " + QString::fromLatin1(file);
    }

    QStringList calls;
};

} // namespace qo::test
