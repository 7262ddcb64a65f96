// SPDX-License-Identifier: GPL-3.0-or-later
// What the connect window's Connect and Sign Off reach in the running client: the connection and
// the server directory.
#pragma once

#include "tools/connect_model.h"

namespace qo::app {

struct ClientParts;

class ConnectWindowControl final : public tools::ConnectPeers {
public:
    explicit ConnectWindowControl(ClientParts &parts) : m_parts(parts) {}
    bool connectionOpen() const override;
    void closeConnection() override;
    QList<std::pair<QByteArray, QByteArray>> foundServers() override;

private:
    ClientParts &m_parts;
};

} // namespace qo::app
