// SPDX-License-Identifier: GPL-3.0-or-later
// The media module opened on first use (see lazy_media_output.h).
#include "platform/lazy_media_output.h"

#include "common/chat_log.h"
#include "common/text_codec.h"
#include "platform/media_module.h"
#include "platform/module_loader.h"

#include <QFileInfo>

#include <cstdio>

namespace qo::platform {

// Stands in for the module's players and forwards to them. Play calls go through open(), which
// loads the module once and remembers either the players or the failure. Stop calls look at
// m_players directly, so stopping never loads the module.
LazyMediaOutput::LazyMediaOutput(ChatLog &log, SoundOutputCheck check, QObject *parent)
    : QObject(parent), m_log(log), m_check(std::move(check))
{
    beep = [] {
        std::fputc('\a', stderr);
        std::fflush(stderr);
    };
}

LazyMediaOutput::~LazyMediaOutput() = default;

MediaOutput *LazyMediaOutput::open()
{
    // Both outcomes are final. After a failure m_players is still null, so callers get null again
    // without another attempt.
    if (m_players || m_failed)
        return m_players;
    QString error;
    auto *make = moduleEntry<MakeMediaModuleOutput>(kMediaModuleFile, kMediaModuleEntry, &error);
    if (!make) {
        m_failed = true;
        m_log.addChatLine("Sound and movies are off: " + text::toWire(error));
        return nullptr;
    }
    m_players = make(m_log, m_check, this);
    // The beep may be set after the players are made: they ask this object's at each use.
    m_players->setBeep([this] {
        // `beep` is public and may be emptied; calling an empty std::function would throw.
        if (beep)
            beep();
    });
    return m_players;
}

void LazyMediaOutput::playWav(const QString &path)
{
    if (MediaOutput *out = open())
        out->playWav(path);
    else if (!QFileInfo(path).isFile() && beep)
        beep();
}

void LazyMediaOutput::stopWav()
{
    if (m_players)
        m_players->stopWav();
}

bool LazyMediaOutput::playMidi(const QString &path)
{
    MediaOutput *out = open();
    return out && out->playMidi(path);
}

void LazyMediaOutput::stopMidi()
{
    if (m_players)
        m_players->stopMidi();
}

void LazyMediaOutput::playVideo(const QString &path, QObject *surface, std::function<void(QSize)> loaded)
{
    // Without the module `loaded` is never called, so a caller must not depend on it.
    if (MediaOutput *out = open())
        out->playVideo(path, surface, std::move(loaded));
}

void LazyMediaOutput::stopVideo()
{
    if (m_players)
        m_players->stopVideo();
}

void LazyMediaOutput::playSong(const QString &path)
{
    if (MediaOutput *out = open())
        out->playSong(path);
}

} // namespace qo::platform
