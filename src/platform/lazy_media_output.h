// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's media output as the client holds it: the media module (Qt Multimedia and
// FluidSynth) is opened at the first sound or movie, not at start. When the module cannot be
// opened the chat log says so once, sounds stay off and a missing WAV still beeps.
#pragma once

#include "platform/media_module.h"

#include <QObject>

#include <functional>

namespace qo {
class ChatLog;
}

namespace qo::platform {

class LazyMediaOutput : public QObject, public MediaOutput {
public:
    // `check` as the module's players take it (none: Qt Multimedia's device list).
    LazyMediaOutput(ChatLog &log, SoundOutputCheck check, QObject *parent = nullptr);
    ~LazyMediaOutput() override;

    void playWav(const QString &path) override;
    void stopWav() override;
    bool playMidi(const QString &path) override;
    void stopMidi() override;
    void playVideo(const QString &path, QObject *surface, std::function<void(QSize)> loaded) override;
    void stopVideo() override;
    void playSong(const QString &path) override;

    // The default sound of a missing WAV; the window layer sets the desktop's beep.
    std::function<void()> beep;
    // The module's players once a sound has opened them (children of this object); else nothing.
    MediaOutput *players() const { return m_players; }

private:
    // The players, opening the module on the first call; nothing when it cannot be opened.
    MediaOutput *open();

    ChatLog &m_log;
    SoundOutputCheck m_check;
    MediaModuleOutput *m_players = nullptr;
    bool m_failed = false;
};

} // namespace qo::platform
