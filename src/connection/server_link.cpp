// SPDX-License-Identifier: GPL-3.0-or-later
// The qoc:// server change.
#include "connection/server_link.h"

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

bool applyServerLink(SessionState &session, QByteArrayView link, const ServerLinkHooks &hooks)
{
    const std::optional<QByteArray> target = serverLinkTarget(link);
    if (!target)
        return false;
    // 1.
    session.disconnectExpected = true;
    session.lastServerName = session.serverName;
    session.secLevel = "0";
    session.reconnectAttempts = 0;
    // 2.-3.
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
    // 4.-6.
    if (hooks.stopMedia)
        hooks.stopMedia();
    if (hooks.endTour)
        hooks.endTour();
    session.connected = false;
    session.pingCountdown = 100;
    if (hooks.clearRoomUsers)
        hooks.clearRoomUsers();
    // 7. The 5 ms pause only let the old connection settle; the tick acts on the request, once the
    // saved password of the new host is known.
    if (!hooks.passwordForHost) {
        session.connectRequested = true;
        return true;
    }
    const std::uint32_t generation = session.connectGeneration;
    hooks.passwordForHost(session.serverAddress, [&session, request, generation](QByteArray password) {
        if (request != session.connectRequestGeneration || generation != session.connectGeneration
            || session.shuttingDown.load())
            return; // another connect or server change owns the connection data now
        session.connectPassword = std::move(password);
        session.connectRequested = true;
    });
    return true;
}

} // namespace qo::connection
