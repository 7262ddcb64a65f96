// SPDX-License-Identifier: GPL-3.0-or-later
// The client's connection core: session state, the dispatcher, the connection with its reader, the
// sign-on tags, server links and the main tick, over the room state and the interfaces the
// composition root implements. The main window drives tick() from its timer.
#pragma once

#include "common/chat_log.h"
#include "common/prompts.h"
#include "common/settings_store.h"
#include "common/timers.h"
#include "connection/client_context.h"
#include "connection/line_dispatcher.h"
#include "connection/own_avatar.h"
#include "connection/prop_uploader.h"
#include "connection/room_media.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "connection/room_view.h"
#include "connection/script_host.h"
#include "connection/server_connection.h"
#include "connection/server_link.h"
#include "connection/session_state.h"
#include "connection/sign_on_services.h"
#include "connection/sign_on_tags.h"
#include "connection/sign_on_window.h"
#include "connection/tick_requests.h"
#include "shell/main_tick.h"

#include <QByteArray>

#include <memory>

namespace qo::shell {

// What the sign-on identification block is built from.
struct ClientIdentity {
    QByteArray volumeText; // 8 upper-case hex digits
    QByteArray machineId;  // 8 upper-case hex digits, or empty
    QByteArray productKey; // empty on this platform

    // Per-application hashes of /etc/machine-id: one for the volume, one for the machine.
    static ClientIdentity fromMachine();
};

class ClientCore : private TickConnection {
public:
    // What the core works on and reports to; every member is required.
    struct Wiring {
        ChatLog &chat;
        connection::RoomUsers &users;
        connection::RoomLocalState &local;
        connection::RoomRec &room;
        connection::ScriptHost &scripts;
        const SettingsStore &settings; // the live store; read when each step runs
        Timers &timers;
        Prompts &prompts;
        connection::PropUploader &props;
        connection::RoomView &view;
        connection::RoomMedia &media;
        connection::SignOnWindow &window;
        connection::SignOnServices &services;
        connection::OwnAvatar &own;
        TickHost &tickHost; // the tick's window-side steps
    };

    ClientCore(Wiring wiring, ClientIdentity identity, connection::ConnectionSettings connectionSettings = {});
    ~ClientCore() override;
    ClientCore(const ClientCore &) = delete;
    ClientCore &operator=(const ClientCore &) = delete;

    connection::SessionState &session() { return m_session; }
    connection::TickRequests &tickRequests() { return m_tickRequests; }
    // The context every tag family works on: the state above and the room state, this
    // connection as the writer.
    connection::ClientContext &context() { return m_context; }
    connection::LineDispatcher &dispatcher() { return m_dispatcher; }
    connection::ServerConnection &connection() { return *m_connection; }
    MainTick &tick() { return *m_tick; }

    // A "qoc://" or "kel" link: the server change. The tick connects next, once the saved sign-on
    // of the new host has come.
    bool followServerLink(QByteArrayView link) { return m_serverLink.follow(link); }

private:
    // The tick's connection steps.
    void startReader() override;
    bool isOpen() const override;
    void disconnect() override;
    void connect(std::function<void(bool ok, const QString &error)> done) override;

    ClientIdentity m_identity;
    connection::SessionState m_session;
    connection::TickRequests m_tickRequests;
    connection::LineDispatcher m_dispatcher;
    std::unique_ptr<connection::ServerConnection> m_connection;
    connection::ClientContext m_context;
    connection::SignOnTags m_signOnTags;
    connection::ServerLink m_serverLink;
    std::unique_ptr<MainTick> m_tick;
};

} // namespace qo::shell
