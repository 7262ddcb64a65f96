// SPDX-License-Identifier: GPL-3.0-or-later
// What the presence tags and the user table reach in the running client: the voice, the script
// editor's capture, server links, my saved name, new prop IDs and my staff powers.
#pragma once

#include "connection/presence_services.h"
#include "connection/script_capture.h"
#include "connection/speech.h"
#include "connection/staff_powers.h"

namespace qo::app {

struct ClientParts;

class PresenceControl final : public connection::Speech,
                              public connection::ScriptCapture,
                              public connection::PresenceServices,
                              public connection::StaffPowers {
public:
    explicit PresenceControl(ClientParts &parts) : m_parts(parts) {}

    void speak(const QByteArray &text) override;
    QByteArray spokenName(const QByteArray &name) override;

    bool capturing() override;
    void clearEditor() override;
    void addEditorLine(const QByteArray &line) override;

    void followServerLink(const QByteArray &link) override;
    void setSavedUserName(const QByteArray &name) override;
    QByteArray newPropId() override;

    bool empowered() const override;
    void sendRepowerUp() override;

private:
    ClientParts &m_parts;
};

} // namespace qo::app
