// SPDX-License-Identifier: GPL-3.0-or-later
// The server change of a "qoc://address:port:mediaport" link (a "kel" prefix counts as "qoc"):
// the part of the link dispatcher that moves the client to another server. The next main tick
// drops the old connection and connects to the new address.
#pragma once

#include "connection/session_state.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>

namespace qo::connection {

struct ServerLinkHooks {
    std::function<void()> stopMedia;      // media off, as a room change does
    std::function<void()> endTour;        // TourActive := False, tour tool band hidden
    std::function<void()> clearRoomUsers;
    // The password saved for that host's favourite; none signs on without one, so a password is
    // never sent to another host than the one it was typed for.
    std::function<QByteArray(const QByteArray &host)> passwordForHost;
};

// The working text of a link: trimmed, lower-cased, "kel" made "qoc". nullopt when it is no
// server link.
std::optional<QByteArray> serverLinkTarget(QByteArrayView link);

// Steps 1-7 of the server change for a link that serverLinkTarget accepts; false otherwise.
bool applyServerLink(SessionState &session, QByteArrayView link, const ServerLinkHooks &hooks);

} // namespace qo::connection
