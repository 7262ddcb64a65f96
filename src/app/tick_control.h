// SPDX-License-Identifier: GPL-3.0-or-later
// What the main tick asks of the running client: the start-up log, the windows it shows, sizes and
// captions, the good night and good bye, the parental lock's halt, the room's movie, frame and
// script, and the reset of the windows when a connect begins.
#pragma once

#include "shell/main_tick.h"

#include <optional>

namespace qo::app {

struct ClientParts;

class TickControl final : public shell::TickHost {
public:
    explicit TickControl(ClientParts &parts) : m_parts(parts) {}

    void startupLog(const QByteArray &text) override;
    void debugLog(const QByteArray &text) override;
    void closeMainWindow() override;
    void clickSignOff() override;
    void haltProcess() override;
    void rerequestDownload(const QByteArray &file) override;
    void showWhispering(bool whispering) override;
    void playRoomVideo() override;
    void stopRoomVideo() override;
    void showDirStatus(const QByteArray &text) override;
    void showStopwatch() override;
    void addTimeStamp(const QByteArray &line) override;
    void startUpdateCheck() override;
    void showStartupWindows() override;
    void showConnectWindow() override;
    void refreshImporterPreview() override;
    void offerMp3List() override;
    void setLogCaption(const QByteArray &caption) override;
    void resetForConnect() override;
    bool runFrame() override;
    void setTimerInterval(int ms) override;
    void showTickStatus(const QByteArray &text) override;
    std::optional<QByteArray> loadRoomScript() override;

private:
    ClientParts &m_parts;
    std::optional<bool> m_whispering;  // what the chat line shows; nothing before the first tick
};

} // namespace qo::app
