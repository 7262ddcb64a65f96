// SPDX-License-Identifier: GPL-3.0-or-later
// The presence family's interfaces in a headless test: each records what it was asked and answers
// from its public fields.
#pragma once

#include "common/line_sender.h"
#include "connection/presence_services.h"
#include "connection/script_capture.h"
#include "connection/speech.h"
#include "connection/staff_powers.h"
#include "support/fakes/recording_own_avatar.h"
#include "support/fakes/scripted_prompts.h"

#include <QByteArrayList>
#include <QMap>

namespace qo::test {

class RecordingSpeech : public connection::Speech {
public:
    void speak(const QByteArray &text) override { spoken << text; }
    QByteArray spokenName(const QByteArray &name) override { return aliases.value(name, name); }

    QByteArrayList spoken;
    QMap<QByteArray, QByteArray> aliases; // name -> spoken form
};

class RecordingCapture : public connection::ScriptCapture {
public:
    bool capturing() override { return on; }
    void clearEditor() override { lines << "<cleared>"; }
    void addEditorLine(const QByteArray &line) override { lines << line; }

    bool on = false;
    QByteArrayList lines;
};

class RecordingPresenceServices : public connection::PresenceServices {
public:
    void followServerLink(const QByteArray &link) override { links << link; }
    void setSavedUserName(const QByteArray &name) override { savedNames << name; }
    QByteArray newPropId() override { return "NEWID" + QByteArray::number(++ids); }

    QByteArrayList links, savedNames;
    int ids = 0;
};

// Staff powers whose re-sign-on goes out on `sender` as "[REPOWERUP ]" with `staffText`.
class RecordingStaffPowers : public connection::StaffPowers {
public:
    explicit RecordingStaffPowers(LineSender &sender) : m_sender(sender) {}
    bool empowered() const override { return on; }
    void sendRepowerUp() override { m_sender.sendLine("[REPOWERUP ]", staffText); }

    bool on = false;
    QByteArray staffText;

private:
    LineSender &m_sender;
};

// Every interface the presence tags take beside the context, the room view, the room media and the
// room change; the staff powers send on `sender`.
struct PresenceFakes {
    explicit PresenceFakes(LineSender &sender) : staff(sender) {}
    RecordingOwnAvatar own;
    RecordingStaffPowers staff;
    RecordingSpeech speech;
    RecordingCapture capture;
    RecordingPresenceServices services;
    ScriptedPrompts prompts;
};

} // namespace qo::test
