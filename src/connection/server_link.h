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
    // The password saved for that host's favourite, handed to `answer` at once or later on the
    // main thread; none (an empty answer, or no hook) signs on without one, so a password is never
    // sent to another host than the one it was typed for.
    std::function<void(const QByteArray &host, std::function<void(QByteArray password)> answer)> passwordForHost;
};

// The working text of a link: trimmed, lower-cased, "kel" made "qoc". nullopt when it is no
// server link.
std::optional<QByteArray> serverLinkTarget(QByteArrayView link);

// Steps 1-7 of the server change for a link that serverLinkTarget accepts; false otherwise. The
// connect is asked for once the saved password has come, and not at all when another connect or
// connect request came first; the answer must not outlive `session`.
bool applyServerLink(SessionState &session, QByteArrayView link, const ServerLinkHooks &hooks);

} // namespace qo::connection
