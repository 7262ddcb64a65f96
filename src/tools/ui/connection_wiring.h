// SPDX-License-Identifier: GPL-3.0-or-later
// Puts the connection core into the running client: the main window's timer drives the main tick,
// "qoc://" links (start-up, hand-off, chat log) change server, the connect window and the staff
// sign-on dialog act on the session, and the live settings feed the tick.
#pragma once

#include "common/chat_log.h"
#include "connection/room_users.h"
#include "platform/secret_store.h"
#include "shell/client_core.h"
#include "shell/url_dispatcher.h"
#include "tools/connect_model.h"

#include <memory>

namespace qo::shell::ui {
class ClientWindows;
}

namespace qo::tools::ui {

class AuthenticateBinding;
class ConnectBinding;

class ConnectionWiring : public shell::UrlDispatcher {
public:
    ConnectionWiring();
    ~ConnectionWiring() override;

    // For the windows' services, before they are created.
    LineSender *sender() { return &m_core->connection(); }
    shell::UrlDispatcher *dispatcher() { return this; }

    // After the windows exist: binds the connect and staff windows and the timer.
    void attach(shell::ui::ClientWindows &windows);

    // Server links here; other links are left to the room view's dispatcher when one is set.
    void dispatchUrl(QByteArrayView url) override;
    shell::UrlDispatcher *roomLinks = nullptr;

    shell::ClientCore &core() { return *m_core; }

private:
    class ForwardingChat : public ChatLog {
    public:
        void addChatLine(QByteArrayView text) override
        {
            if (target)
                target->addChatLine(text);
        }
        ChatLog *target = nullptr;
    };
    void syncSettings();

    ForwardingChat m_chat;
    connection::RoomUsers m_users;
    shell::TickSettings m_settings;
    std::unique_ptr<shell::ClientCore> m_core;
    shell::ui::ClientWindows *m_windows = nullptr;
    std::unique_ptr<platform::SecretStore> m_secrets;
    std::unique_ptr<shell::FavouritesFile> m_favourites;
    std::unique_ptr<ConnectModel> m_connect;
};

} // namespace qo::tools::ui
