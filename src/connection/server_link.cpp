// SPDX-License-Identifier: GPL-3.0-or-later
// The qoc:// server change.
#include "connection/server_link.h"

#include "connection/room_reset.h"
#include "connection/session_state.h"

namespace qo::connection {

std::optional<QByteArray> serverLinkTarget(QByteArrayView link)
{
    QByteArray work = link.toByteArray().trimmed().toLower();
    if (work.startsWith("kel"))
        work.replace(0, 3, "qoc");
    if (!work.startsWith("qoc://"))
        return std::nullopt;
    return work.mid(6);
}

ServerLink::ServerLink(ClientContext &ctx, RoomMedia &media, RoomView &view, SignOnServices &services)
    : m_ctx(ctx), m_media(media), m_view(view), m_services(services)
{
}

ServerLink::~ServerLink() = default;

bool ServerLink::follow(QByteArrayView link)
{
    const std::optional<QByteArray> target = serverLinkTarget(link);
    if (!target)
        return false;
    SessionState &session = m_ctx.session;
    // The old connection's end is expected: it starts no reconnect.
    session.disconnectExpected = true;
    session.lastServerName = session.serverName;
    session.secLevel = "0";
    session.reconnectAttempts = 0;
    // "address[:port[:mediaport]]", the ports 9998 and 9999 when left out.
    const qsizetype first = target->indexOf(':');
    session.serverAddress = first < 0 ? *target : target->left(first);
    session.serverPortText = "9998";
    session.mediaPortText = "9999";
    session.mediaBaseUrl.clear();
    if (first >= 0) {
        const QByteArray ports = target->mid(first + 1);
        const qsizetype second = ports.indexOf(':');
        if (second >= 0) {
            session.serverPortText = ports.left(second);
            session.mediaPortText = ports.mid(second + 1);
        } else if (!ports.isEmpty()) {
            session.serverPortText = ports;
        }
    }
    // The password typed for the old host never goes to the new one; this request supersedes any
    // connect asked for before it.
    session.connectPassword.clear();
    session.connectRequested = false;
    const std::uint32_t request = ++session.connectRequestGeneration;
    // The room is left as a room change leaves it, the tour with it.
    m_media.stopRoomMedia();
    m_services.endTour();
    session.connected = false;
    session.pingCountdown = 100;
    clearRoomUsers(m_ctx.users, m_ctx.local, m_view);
    // The tick acts on the request once the new host's saved sign-on is known.
    const std::uint32_t generation = session.connectGeneration;
    m_services.savedSignOn(session.serverAddress, [&session, request, generation,
                                                   alive = std::weak_ptr<int>(m_alive)](SavedSignOn saved) {
        if (alive.expired() || request != session.connectRequestGeneration
            || generation != session.connectGeneration || session.shuttingDown.load())
            return; // another connect or server change owns the connection data now
        if (!saved.name.isEmpty())
            session.signOnName = std::move(saved.name);
        session.connectPassword = std::move(saved.password);
        session.connectRequested = true;
    });
    return true;
}

} // namespace qo::connection
