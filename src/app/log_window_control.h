// SPDX-License-Identifier: GPL-3.0-or-later
// What the log window's commands reach in the running client: the main window's chat line, the
// other windows and the actions of the other families.
#pragma once

#include "tools/log_window_actions.h"

namespace qo::app {

struct ClientParts;

class LogWindowControl final : public tools::MainChatLine, public tools::ToolWindows, public tools::LogWindowActions {
public:
    explicit LogWindowControl(ClientParts &parts) : m_parts(parts) {}

    // MainChatLine
    void enterLine(const QByteArray &line) override;
    void runTextCommand(const QByteArray &command) override;
    void typeIntoMainChat(const QString &typed) override;

    // ToolWindows
    void showWindow(tools::ToolWindow window) override;
    void showSettingsPanel(tools::SettingsPanel panel) override;
    void showSounds(tools::SoundsPanel panel) override;
    void toggleAboutBox() override;

    // LogWindowActions
    void followLink(const QByteArray &link) override;
    void openUrl(const QUrl &url) override;
    void requestRoomList() override;
    void requestUserList() override;
    void requestSoundList() override;
    void requestMidiList() override;
    void stopWav() override;
    void stopMidi() override;
    void popOutAndBackIn() override;
    void goNaked() override;
    void saveAvToPropSet() override;

private:
    ClientParts &m_parts;
};

} // namespace qo::app
