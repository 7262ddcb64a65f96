// SPDX-License-Identifier: GPL-3.0-or-later
// What the settings window's profile, friends, speech and text macro panels ask of the running
// client. The composition root implements it; tests give a recording fake.
#pragma once

#include "common/chat_log.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace qo::platform {
class SpeechEngine;
}

namespace qo::tools {

class SettingsPanelsHost {
public:
    virtual ~SettingsPanelsHost() = default;
    virtual ChatLog &chat() = 0;
    // The ID of the first prop of the AV I wear (my record in the room's users); empty without one.
    virtual QByteArray myFirstPropId() = 0;
    // The active prop set file, relative to AppDir.
    virtual QString activePropSetFile() = 0;
    // The main window's voice.
    virtual platform::SpeechEngine &voice() = 0;
    // Plays a text macro file (its lines said in the room, one second apart).
    virtual void playMacroFile(const QString &path) = 0;
    // The desktop's opener for a text file (the system text editor).
    virtual void openTextFile(const QString &path) = 0;
    virtual bool askYesNo(const QString &question) = 0;
    // The local date and time the cache purge counts days from.
    virtual QDateTime now() = 0;
};

} // namespace qo::tools
