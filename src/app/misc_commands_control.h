// SPDX-License-Identifier: GPL-3.0-or-later
// What the everyday commands reach of the running client.
#pragma once

#include "shell/commands/misc_commands.h"

namespace qo::app {

// Declares the host object through which the everyday commands act on the running client, keeping
// the command code apart from windows, player and downloads. The parts are only forward-declared,
// so including this header does not pull in the whole client.
struct ClientParts;

class MiscCommandsControl final : public shell::MiscCommandHost {
public:
    explicit MiscCommandsControl(ClientParts &parts) : m_parts(parts) {}

    void registerDesktop() override;
    void clearDownloads() override;
    QByteArray appDir() override;
    void setTrustedServer(bool on) override;
    void hideWebSpots() override;
    // True means the macro was started; false covers both a missing macro and one that failed.
    bool playTextMacro(const QByteArray &name) override;
    void setChecked(Setting setting, bool on) override;
    QByteArray hardwareId() override;
    void dimRoom(int alpha) override;
    void whisperingOff() override;
    void openOwnAvMenu(int x, int y) override;
    void reloadDirectory() override;
    void clearUpgradeOffer() override;
    void downloadUpgrade() override;
    QByteArray siteName() override;
    void openTutorial(Tutorial which) override;
    void playRoomVideo() override;
    void stopVideo() override;
    void stopWav() override;
    void stopMidi() override;
    void sendRandomMp3(const QByteArray &text) override;
    void findMp3(const QByteArray &text) override;
    QByteArray lastLogLink() override;
    void setLastLogLink(const QByteArray &link) override;
    void copyText(const QByteArray &text) override;
    int roomMouseX() override;
    int roomMouseY() override;
    void setUserName(const QByteArray &name, bool save) override;
    void clearDrawing() override;

private:
    // Borrowed for the object's whole life, so the parts must outlive it. Members are looked up at
    // each call, so a part attached later is picked up.
    ClientParts &m_parts;
};

} // namespace qo::app
