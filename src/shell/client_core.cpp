// SPDX-License-Identifier: GPL-3.0-or-later
// Wiring of the connection core.
#include "shell/client_core.h"

#include "connection/room_reset.h"
#include "connection/sign_on_ident.h"
#include "platform/machine_id.h"

#include <QFile>

namespace qo::shell {

namespace {

// Builds the connection core from the wiring and gives the main tick its connection steps. The
// machine ID file feeds the identity, which connect turns into the sign-on block together with the
// host, port, name and password held in the session. The dispatcher, the connection, the context
// and the tick all work on that one session, so the order in which they are built and torn down
// matters.
QByteArray readMachineIdFile()
{
    // The second path is tried only when the first cannot be opened; an opened but blank file ends
    // the search with an empty ID.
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

// Members are built in the order the class declares them: the session before the dispatcher, both
// before the connection, and the connection before the context that binds a reference to it.
ClientCore::ClientCore(Wiring w, ClientIdentity identity, connection::ConnectionSettings connectionSettings)
    : m_identity(std::move(identity)),
      m_dispatcher(m_session, w.users, w.chat, w.settings),
      m_connection(std::make_unique<connection::ServerConnection>(m_session, w.chat, m_dispatcher, w.props, w.users,
                                                                  w.local, w.view, std::move(connectionSettings))),
      m_context{m_session, w.users, w.local, w.room, *m_connection, w.chat, w.scripts, w.settings, w.timers,
                m_tickRequests},
      m_signOnTags(m_context, w.window, w.services, w.view, w.prompts),
      m_serverLink(m_context, w.media, w.view, w.services),
      m_tick(std::make_unique<MainTick>(m_context, static_cast<TickConnection &>(*this), w.tickHost, w.own, w.prompts))
{
    m_signOnTags.install(m_dispatcher);
}

void ClientCore::startReader()
{
    m_connection->startReader();
}

bool ClientCore::isOpen() const
{
    return m_connection->isOpen();
}

void ClientCore::disconnect()
{
    m_connection->disconnect();
}

void ClientCore::connect(std::function<void(bool ok, const QString &error)> done)
{
    connection::SignOnData data;
    data.host = m_session.serverAddress;
    // Port text that is not a number gives 0.
    data.port = m_session.serverPortText.toInt();
    data.userName = m_session.signOnName;
    // Until a greeting names me otherwise, I am who I sign on as.
    m_session.myName = m_session.signOnName;
    data.password = m_session.connectPassword;
    data.ident = connection::signOnIdent(m_identity.volumeText, m_identity.machineId, m_identity.productKey);
    m_connection->connectToServer(std::move(data), std::move(done));
}

// Without the explicit reset, reverse destruction would take the tick, the tags and the context
// away before the connection.
ClientCore::~ClientCore()
{
    // The connection's threads end first: they reach the dispatcher and the session.
    m_connection.reset();
}

} // namespace qo::shell
