// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window's panels in the running client: the chat log, my worn prop, the active prop
// set, the voice, the text macro player, the desktop's text editor, the questions and the clock.
#pragma once

#include "tools/settings_panels_host.h"

namespace qo::tools::ui {
class SetupForm;
}

namespace qo::app {

struct ClientParts;

class SettingsPanelsControl final : public tools::SettingsPanelsHost {
public:
    explicit SettingsPanelsControl(ClientParts &p) : m_parts(p) {}

    ChatLog &chat() override;
    QByteArray myFirstPropId() override;
    QString activePropSetFile() override;
    platform::SpeechEngine &voice() override;
    void playMacroFile(const QString &path) override;
    void openTextFile(const QString &path) override;
    bool askYesNo(const QString &question) override;
    QDateTime now() override;

    // The settings window once the windows exist; nothing before.
    tools::ui::SetupForm *setupForm() const;

private:
    ClientParts &m_parts;
};

} // namespace qo::app
