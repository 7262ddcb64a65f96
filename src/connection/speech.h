// SPDX-License-Identifier: GPL-3.0-or-later
// The voice that speaks room talk. The composition root implements it over the speech queue and
// the speech aliases; whether anything is spoken at all is the EnableTextToSpeech setting.
#pragma once

#include <QByteArray>

namespace qo::connection {

class Speech {
public:
    virtual ~Speech() = default;
    // `text` (Windows-1252) rewritten for the voice and queued; returns at once.
    virtual void speak(const QByteArray &text) = 0;
    // How `name` is spoken: its alias from the speech aliases (the first whose name equals it
    // exactly), else the name itself. The alias "mute" (any case) silences that user.
    virtual QByteArray spokenName(const QByteArray &name) = 0;
};

} // namespace qo::connection
