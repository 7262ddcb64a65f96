// SPDX-License-Identifier: GPL-3.0-or-later
// Connect, sign off and the favourites records.
#include "tools/connect_model.h"

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/numbers.h"
#include "common/timers.h"
#include "connection/sign_on_defaults.h"

#include <QFileInfo>

namespace qo::tools {

ConnectModel::ConnectModel(connection::ClientContext &ctx, connection::RoomMedia &media, connection::RoomView &view,
                           ConnectPeers &peers, shell::ServerFavorite &config, shell::FavouritesFile &file,
                           platform::SecretStore &secrets)
    : m_ctx(ctx), m_session(ctx.session), m_media(media), m_view(view), m_peers(peers), m_config(config),
      m_file(file), m_secrets(secrets)
{
}

void ConnectModel::chat(QByteArrayView text)
{
    m_ctx.chat.addChatLine(text);
}

void ConnectModel::report(const QString &error)
{
    if (!error.isEmpty())
        chat(error.toLocal8Bit());
}

platform::SecretStore::WriteDone ConnectModel::reportFailure()
{
    return [this, alive = std::weak_ptr<int>(m_alive)](bool ok, const QString &error) {
        if (!ok && !alive.expired())
            report(error);
    };
}

void ConnectModel::connect()
{
    // The server the client leaves is no loss: no reconnect starts.
    m_session.disconnectExpected = true;
    m_session.lastServerName = m_session.serverName;
    // A proxied server's address holds the marker between the host and the ports.
    QByteArray server = fields.server;
    if (const qsizetype marker = server.indexOf(kProxyMarker); marker >= 0) {
        server = server.left(marker);
        chat("Going to Proxied Server: " + server + ":" + fields.port + ":" + fields.mediaPort);
    }
    // The connection data the next tick connects with, and ConfigRec's copy of it.
    m_session.serverAddress = server;
    m_session.signOnName = fields.name;
    m_session.connectPassword = fields.password;
    ++m_session.connectRequestGeneration; // a server change still waiting for its password yields
    ++m_passwordRead;                     // and so does a record's password still on its way
    m_passwordPending = false;
    m_config.setUserName(fields.name);
    m_config.setServer(server);
    const int port = leadingDigits(fields.port);
    const int whole = wholeNumber(fields.mediaPort);
    const int mediaPort = whole >= 0 && !fields.mediaPort.trimmed().isEmpty() ? whole : 8090;
    m_config.setChatPort(port);
    m_config.setChatName(fields.chatName);
    m_config.setMediaServerPort(mediaPort);
    // The edits show the numbers as they were read.
    m_session.serverPortText = fields.port = QByteArray::number(port);
    m_session.mediaPortText = fields.mediaPort = QByteArray::number(mediaPort);
    fields.password.clear();
    m_media.stopRoomMedia();
    m_session.connected = false;
    m_session.connectRequested = true;
}

void ConnectModel::signOff()
{
    if (m_peers.connectionOpen())
        m_ctx.sender.sendLine("[BYE       ]", {}); // a failure is ignored
    m_session.disconnectExpected = true;
    m_session.lastServerName = m_session.serverName;
    m_session.reconnectAttempts = 0;
    m_session.sessionUp = false;
    const std::uint32_t generation = m_session.connectGeneration;
    m_ctx.timers.after(connection::kSignOnSettleMs, [this, alive = std::weak_ptr<int>(m_alive), generation] {
        if (alive.expired() || generation != m_session.connectGeneration)
            return; // gone, or a new connection started during the pause
        m_peers.closeConnection();
        // After the close's own settle time, so that its flags come first, as they did when the
        // close ran its clean-up inside the call.
        m_ctx.timers.after(connection::kSignOnSettleMs + 1, [this, alive, generation] {
            if (alive.expired() || generation != m_session.connectGeneration)
                return;
            m_session.postConnectPending = false;
            m_session.connected = false;
            m_view.clearViewImages(); // the room picture opaque black
            m_session.pingCountdown = 40;
        });
    });
}

bool ConnectModel::fileExists() const
{
    return QFileInfo::exists(m_file.path());
}

QList<std::pair<QByteArray, int>> ConnectModel::favourites() const
{
    QList<std::pair<QByteArray, int>> rows;
    if (!fileExists())
        return rows;
    const auto list = m_file.list();
    if (!list)
        return rows;
    for (int i = 0; i < list->size(); ++i)
        rows.append({list->at(i).chatName(), i});
    return rows;
}

bool ConnectModel::readInto(int record, std::function<void()> passwordIn)
{
    if (!fileExists())
        return false;
    QString error;
    const auto fav = m_file.read(record, &error);
    if (!fav) {
        report(error);
        return false;
    }
    currentFavoriteIndex = record;
    fields.chatName = fav->chatName();
    fields.server = fav->server();
    fields.port = QByteArray::number(fav->chatPort());
    fields.mediaPort = QByteArray::number(fav->mediaServerPort());
    fields.name = fav->userName();
    fields.trusted = fav->trusted();
    fields.password.clear();
    const std::uint32_t read = ++m_passwordRead;
    m_passwordPending = true;
    fav->password(m_secrets, [this, alive = std::weak_ptr<int>(m_alive), read,
                              passwordIn = std::move(passwordIn)](QByteArray password) {
        if (alive.expired() || read != m_passwordRead)
            return; // another record was read, or Connect pressed, meanwhile
        m_passwordPending = false;
        fields.password = std::move(password);
        if (passwordIn)
            passwordIn();
    });
    return true;
}

bool ConnectModel::select(int record, std::function<void()> passwordIn)
{
    if (!readInto(record, std::move(passwordIn)))
        return false;
    // A favourite follows its server's new address in the directory.
    for (const auto &[name, address] : m_peers.foundServers()) {
        if (name != fields.chatName)
            continue;
        chat(address);
        if (address.size() > 6) {
            const QByteArray rest = address.startsWith("qoc://") ? address.mid(6) : address;
            chat(rest);
            const QList<QByteArray> parts = rest.split(':');
            fields.server = parts.value(0);
            fields.port = parts.value(1);
            fields.mediaPort = parts.value(2);
        }
    }
    return true;
}

bool ConnectModel::connectTo(int record, std::function<void()> connected)
{
    // The fields first, the saved password with them, then Connect.
    return readInto(record, [this, connected = std::move(connected)] {
        connect();
        if (connected)
            connected();
    });
}

bool ConnectModel::addNew(std::function<void()> passwordIn)
{
    if (!fileExists())
        return false;
    shell::ServerFavorite fav;
    fav.setUserName(m_session.signOnName);
    fav.setTrusted(fields.trusted);
    fav.setPassword(m_session.connectPassword, m_secrets, reportFailure());
    fav.setServer(m_session.serverAddress);
    fav.setChatPort(m_session.serverPortText.toInt());
    fav.setMediaServerPort(m_session.mediaPortText.toInt());
    fav.setChatName(fields.chatName);
    const int index = m_file.count();
    QString error;
    if (!m_file.add(fav, &error)) {
        report(error);
        return false;
    }
    return readInto(index, std::move(passwordIn));
}

bool ConnectModel::save()
{
    if (!fileExists())
        return false;
    QString error;
    auto fav = m_file.read(currentFavoriteIndex, &error);
    if (!fav) {
        report(error);
        return false;
    }
    fav->setChatName(fields.chatName);
    fav->setServer(fields.server);
    fav->setChatPort(std::max(wholeNumber(fields.port), 0));
    fav->setMediaServerPort(std::max(wholeNumber(fields.mediaPort), 0));
    fav->setUserName(fields.name);
    fav->setTrusted(fields.trusted);
    // A clear-text password read from an older file becomes a reference here. While the record's
    // password is still on its way the edit never showed it: the stored one stays.
    if (!m_passwordPending)
        fav->setPassword(fields.password, m_secrets, reportFailure());
    if (!m_file.save(currentFavoriteIndex, *fav, &error)) {
        report(error);
        return false;
    }
    if (currentFavoriteIndex == 0)
        m_config = *fav;
    return true;
}

bool ConnectModel::remove(int record, std::function<void()> passwordIn)
{
    if (!fileExists() || m_file.count() < 2)
        return false;
    QString error;
    auto fav = m_file.read(record, &error);
    if (!fav) {
        report(error);
        return false;
    }
    const QByteArray ref = fav->storesPasswordReference() ? fav->trustAndPassword().mid(2) : QByteArray();
    if (!m_file.remove(record, &error)) {
        report(error);
        return false;
    }
    if (!ref.isEmpty())
        m_secrets.remove(QString::fromLatin1(ref)); // the deleted record's password goes with it
    readInto(0, std::move(passwordIn));
    currentFavoriteIndex = 0;
    return true;
}

} // namespace qo::tools
