// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window's panels' host for tests: a recording chat log and voice, a set clock, and
// the files played and opened.
#pragma once

#include "platform/speech_queue.h"
#include "support/fakes/recording_sender.h"
#include "tools/settings_panels_host.h"

#include <QStringList>

namespace qo::test {

// The host hands out references to its own chat log and voice, so a test reads what was logged or
// spoken straight from those members. In the voice, setters only leave an entry and getters answer
// from separate fields, so setting a value does not change what is read back.
class RecordingVoice : public platform::SpeechEngine {
public:
    // Spoken text is kept apart from the other calls, so the order of a say and a stop is not
    // recorded.
    void say(const QString &text) override { said << text; }
    bool available() const override { return true; }
    // After setVolume(70) the list holds "volume 70", yet volume() still returns engineVolume, 50
    // by default.
    void setVolume(int position) override { calls << QStringLiteral("volume %1").arg(position); }
    void setRate(int position) override { calls << QStringLiteral("rate %1").arg(position); }
    int volume() const override { return engineVolume; }
    int rate() const override { return engineRate; }
    QStringList voices() const override { return voiceNames; }
    void setVoice(int index) override { calls << QStringLiteral("voice %1").arg(index); }
    void stopCurrent() override { calls << QStringLiteral("stop"); }

    QStringList said, calls, voiceNames;
    int engineVolume = 50, engineRate = 0;
};

// The references from chat() and voice() point into this object and are valid only while it lives.
class RecordingPanelsHost : public tools::SettingsPanelsHost {
public:
    ChatLog &chat() override { return chatLog; }
    QByteArray myFirstPropId() override { return myProp; }
    QString activePropSetFile() override { return propSet; }
    platform::SpeechEngine &voice() override { return speech; }
    void playMacroFile(const QString &path) override { played << path; }
    void openTextFile(const QString &path) override { opened << path; }
    bool askYesNo(const QString &question) override
    {
        // Noted before answering; every question gets the same answer until the test changes the
        // field.
        asked << question;
        return answer;
    }
    QDateTime now() override { return clock; }

    RecordingChatLog chatLog;
    RecordingVoice speech;
    QByteArray myProp;
    QString propSet = QStringLiteral("Default Prop Set.vps");
    QStringList played, opened, asked;
    bool answer = true;
    // Local time that stands still: now() returns the same moment until a test assigns another.
    QDateTime clock = QDateTime(QDate(2026, 3, 20), QTime(9, 0));
};

} // namespace qo::test
