// SPDX-License-Identifier: GPL-3.0-or-later
// The sign-on tags' and server links' view of the running client: the main window's caption,
// status labels and lag gauge, the tool windows' server lists, the log window, and the transfers,
// media folder, favourites and tour they reset or read.
#pragma once

#include "connection/sign_on_services.h"
#include "connection/sign_on_window.h"

namespace qo::shell::ui {
class MainWindow;
}

namespace qo::app {

struct ClientParts;

class SignOnControl final : public connection::SignOnWindow, public connection::SignOnServices {
public:
    explicit SignOnControl(ClientParts &parts) : m_parts(parts) {}

    void showServerCaption(const QByteArray &serverName) override;
    void clearServerLists() override;
    void showStatus(const QByteArray &users, const QByteArray &transferStatus) override;
    int lagMinimum() const override;
    int lagMaximum() const override;
    void showLag(int ms, std::uint32_t colourBgr) override;
    void appendPlainLogLine(const QByteArray &text) override;

    void dropPendingDownloads() override;
    void prepareMediaFolder(const QByteArray &serverName) override;
    void storeUserName(const QByteArray &name) override;
    void savedSignOn(const QByteArray &host, std::function<void(connection::SavedSignOn)> answer) override;
    void endTour() override;

private:
    shell::ui::MainWindow *mainWindow() const;

    ClientParts &m_parts;
};

} // namespace qo::app
