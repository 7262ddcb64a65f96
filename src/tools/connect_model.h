// SPDX-License-Identifier: GPL-3.0-or-later
// The favourites half of the connect window, headless: Connect fills the connection data and asks
// the main tick to connect; Sign Off says good-bye and closes; the favourites list is read and
// changed in place in "Qochat.cfg". Passwords go to the secret store; the record keeps a reference.
// What it needs of the connection and the server directory is ConnectPeers, which the client
// implements; the room's media and picture are the shared RoomMedia and RoomView.
// The store answers at once or later: a record's password reaches the fields when it comes, and
// only while that record is still the one read last.
#pragma once

#include "connection/client_context.h"
#include "platform/secret_store.h"
#include "shell/favourites_file.h"

#include "connection/room_media.h"
#include "connection/room_view.h"
#include "connection/session_state.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>
#include <utility>

namespace qo::tools {

// The window's edits, as texts.
struct ConnectFields {
    QByteArray name;
    QByteArray server = "localhost";
    QByteArray port = "8080";
    QByteArray mediaPort = "8090";
    QByteArray chatName = "Chat Name Goes Here";
    QByteArray password; // never logged
    bool trusted = false;
};

inline constexpr char kProxyMarker[] = "<!-- proxy -->";

class ConnectPeers {
public:
    virtual ~ConnectPeers() = default;
    // The TCP connection to the server is open.
    virtual bool connectionOpen() const = 0;
    // Closes the connection; its disconnect clean-up follows.
    virtual void closeConnection() = 0;
    // The server directory's found list: chat name and "qoc://address:port:mediaport".
    virtual QList<std::pair<QByteArray, QByteArray>> foundServers() = 0;
};

class ConnectModel {
public:
    // `ctx` gives the session, the writer, the chat log and the timers; `config` is ConfigRec.
    ConnectModel(connection::ClientContext &ctx, connection::RoomMedia &media, connection::RoomView &view,
                 ConnectPeers &peers, shell::ServerFavorite &config, shell::FavouritesFile &file,
                 platform::SecretStore &secrets);

    ConnectFields fields;
    int currentFavoriteIndex = 0;

    // ConnectSpeedButtonClick; the window hides itself after it.
    void connect();
    // DissconnectSpeedButtonClick; its 350 ms pause is a timer.
    void signOff();

    // LoadFavorites: chat name and record number, in file order; empty without the file.
    QList<std::pair<QByteArray, int>> favourites() const;
    // Grid click: the record into the fields, then the directory's address for its chat name;
    // `passwordIn` runs when its password is in the fields too.
    bool select(int record, std::function<void()> passwordIn = {});
    // Grid double-click: the record without the directory step, then, once its password is in,
    // Connect and `connected`.
    bool connectTo(int record, std::function<void()> connected = {});
    // New, Save and Delete; each needs the file to exist. Errors go to the chat log, those of the
    // secret store when it answers. The fields then hold the record read last, its password
    // following; `passwordIn` as for select.
    bool addNew(std::function<void()> passwordIn = {});
    bool save();
    bool remove(int record, std::function<void()> passwordIn = {});
    // A record's password has not come from the store yet.
    bool passwordPending() const { return m_passwordPending; }

private:
    void chat(QByteArrayView text);
    bool fileExists() const;
    bool readInto(int record, std::function<void()> passwordIn);
    void report(const QString &error);
    platform::SecretStore::WriteDone reportFailure();

    connection::ClientContext &m_ctx;
    connection::SessionState &m_session;
    connection::RoomMedia &m_media;
    connection::RoomView &m_view;
    ConnectPeers &m_peers;
    shell::ServerFavorite &m_config;
    shell::FavouritesFile &m_file;
    platform::SecretStore &m_secrets;
    std::uint32_t m_passwordRead = 0; // +1 per read and per connect; an older answer is dropped
    bool m_passwordPending = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // answers check it is still there
};

} // namespace qo::tools
