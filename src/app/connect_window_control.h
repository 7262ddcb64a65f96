// SPDX-License-Identifier: GPL-3.0-or-later
// What the connect window's Connect, Sign Off and directory reach in the running client: the
// connection, the server directory's found list, the start's command line and the chat input.
#pragma once

#include "tools/connect_model.h"
#include "tools/directory_model.h"

namespace qo::app {

struct ClientParts;

class ConnectWindowControl final : public tools::ConnectPeers, public tools::DirectoryPeers {
public:
    explicit ConnectWindowControl(ClientParts &parts) : m_parts(parts) {}
    bool connectionOpen() const override;
    void closeConnection() override;
    QList<std::pair<QByteArray, QByteArray>> foundServers() override;
    bool startedWithArgument() const override;
    void leaveForChat() override;

private:
    ClientParts &m_parts;
};

} // namespace qo::app
