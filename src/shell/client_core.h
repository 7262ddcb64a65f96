// SPDX-License-Identifier: GPL-3.0-or-later
// The client's connection core, wired: session state, connection with its reader, dispatcher with
// the sign-on tags, and the main tick. The main window owns one and drives tick() from its timer;
// end-to-end tests drive the same object headlessly.
#pragma once

#include "common/chat_log.h"
#include "connection/line_dispatcher.h"
#include "connection/prop_uploader.h"
#include "connection/room_users.h"
#include "connection/script_host.h"
#include "connection/server_connection.h"
#include "connection/server_link.h"
#include "connection/session_state.h"
#include "connection/sign_on_tags.h"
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

class ClientCore {
public:
    struct Parts {
        ChatLog *chat = nullptr;
        connection::RoomUsers *users = nullptr;
        connection::ScriptHost *scripts = nullptr;
        connection::PropUploader *props = nullptr;
        // ClearRoomUsers of the room state; without it the user table's slots are reset.
        std::function<void()> clearRoomUsers;
        std::function<void()> clearRoomView; // the room view to opaque black
    };

    // `tickHooks` and `signOnHooks` carry the window-side hooks; the core fills in the members it
    // owns (chat, sender, scripts, users, the connection calls).
    ClientCore(Parts parts, const SettingsStore &settings, ClientIdentity identity, TickHooks tickHooks = {},
               connection::SignOnHooks signOnHooks = {}, connection::ConnectionSettings connectionSettings = {});
    ~ClientCore();

    connection::SessionState &session() { return m_session; }
    connection::TickRequests &tickRequests() { return m_tickRequests; }
    connection::LineDispatcher &dispatcher() { return *m_dispatcher; }
    connection::ServerConnection &connection() { return *m_connection; }
    MainTick &tick() { return *m_tick; }

    // A "qoc://" or "kel" link: the server change. The tick connects next, once the hook's saved
    // password of the new host has come (at once without the hook).
    bool followServerLink(QByteArrayView link, connection::ServerLinkHooks hooks = {});

private:
    void clearRoomUsers();

    Parts m_parts;
    ClientIdentity m_identity;
    connection::SessionState m_session;
    connection::TickRequests m_tickRequests;
    std::unique_ptr<connection::LineDispatcher> m_dispatcher;
    std::unique_ptr<connection::SignOnTags> m_signOnTags;
    std::unique_ptr<connection::ServerConnection> m_connection;
    std::unique_ptr<MainTick> m_tick;
};

} // namespace qo::shell
