// SPDX-License-Identifier: GPL-3.0-or-later
// Wiring of the connection core.
#include "shell/client_core.h"

#include "connection/room_reset.h"
#include "connection/sign_on_ident.h"
#include "platform/machine_id.h"

#include <QFile>

namespace qo::shell {

namespace {

QByteArray readMachineIdFile()
{
    for (const char *path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile f(QString::fromLatin1(path));
        if (f.open(QIODevice::ReadOnly))
            return f.readAll().trimmed();
    }
    return {};
}

} // namespace

ClientIdentity ClientIdentity::fromMachine()
{
    const QByteArray id = readMachineIdFile();
    ClientIdentity identity;
    identity.volumeText = platform::serialHex(platform::serialFromMachineId(id, "Qo chat client volume"));
    identity.machineId = platform::serialHex(platform::machineSerial());
    return identity;
}

ClientCore::ClientCore(Parts parts, const SettingsStore &settings, ClientIdentity identity, TickHooks tickHooks,
                       connection::SignOnHooks signOnHooks, connection::ConnectionSettings connectionSettings)
    : m_parts(parts), m_identity(std::move(identity))
{
    using namespace qo::connection;
    RoomUsers *users = parts.users;

    LineDispatcher::Hooks dh;
    dh.chat = parts.chat;
    dh.debugEcho = [&settings] { return settings.checked(Setting::RunInDebugMode); };
    dh.findUser = [users](QByteArrayView name) { return users ? findUserByName(*users, name) : -1; };
    dh.connectionBanner = [this] { m_session.roomScriptReady = false; };
    m_dispatcher = std::make_unique<LineDispatcher>(std::move(dh));

    ServerConnection::Hooks ch;
    ch.chat = parts.chat;
    ch.processLine = [this](QByteArrayView line, std::shared_ptr<void> token) {
        m_dispatcher->processServerLine(line, std::move(token));
    };
    ch.clearRoomUsers = [this] { clearRoomUsers(); };
    ch.clearRoomView = parts.clearRoomView;
    ch.props = parts.props;
    m_connection = std::make_unique<ServerConnection>(m_session, std::move(ch), std::move(connectionSettings));

    signOnHooks.chat = parts.chat;
    signOnHooks.sender = m_connection.get();
    signOnHooks.users = users;
    signOnHooks.scripts = parts.scripts;
    m_signOnTags = std::make_unique<SignOnTags>(m_session, std::move(signOnHooks));
    m_signOnTags->install(*m_dispatcher);

    tickHooks.chat = parts.chat;
    tickHooks.sender = m_connection.get();
    tickHooks.scripts = parts.scripts;
    tickHooks.startReader = [this] { m_connection->startReader(); };
    tickHooks.isOpen = [this] { return m_connection->isOpen(); };
    tickHooks.disconnect = [this] { m_connection->disconnect(); };
    tickHooks.connect = [this](std::function<void(bool, const QString &)> done) {
        SignOnData data;
        data.host = m_session.serverAddress;
        data.port = m_session.serverPortText.toInt();
        data.userName = m_session.myName;
        data.password = m_session.connectPassword;
        data.ident = signOnIdent(m_identity.volumeText, m_identity.machineId, m_identity.productKey);
        m_connection->connectToServer(std::move(data), std::move(done));
    };
    m_tick = std::make_unique<MainTick>(m_session, m_tickRequests, settings, std::move(tickHooks));
}

ClientCore::~ClientCore()
{
    // The connection's threads end first: they reach the dispatcher and the session.
    m_connection.reset();
}

void ClientCore::clearRoomUsers()
{
    if (m_parts.clearRoomUsers)
        m_parts.clearRoomUsers();
    else if (m_parts.users)
        m_parts.users->resetUserSlots();
}

bool ClientCore::followServerLink(QByteArrayView link, connection::ServerLinkHooks hooks)
{
    if (!hooks.clearRoomUsers)
        hooks.clearRoomUsers = [this] { clearRoomUsers(); };
    return connection::applyServerLink(m_session, link, hooks);
}

} // namespace qo::shell
