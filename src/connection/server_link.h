// SPDX-License-Identifier: GPL-3.0-or-later
// The server change of a "qoc://address:port:mediaport" link (a "kel" prefix counts as "qoc"):
// the part of the link dispatcher that moves the client to another server. The next main tick
// drops the old connection and connects to the new address, once the saved sign-on of the new
// host is known.
#pragma once

#include "connection/client_context.h"
#include "connection/room_media.h"
#include "connection/room_view.h"
#include "connection/sign_on_services.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <optional>

namespace qo::connection {

// The working text of a link: trimmed, lower-cased, "kel" made "qoc". nullopt when it is no
// server link.
std::optional<QByteArray> serverLinkTarget(QByteArrayView link);

class ServerLink {
public:
    ServerLink(ClientContext &ctx, RoomMedia &media, RoomView &view, SignOnServices &services);
    ~ServerLink();

    // The server change for a link that serverLinkTarget accepts; false otherwise. The connect is
    // asked for once the host's saved sign-on has come (its name, when it has one, becomes the
    // sign-on name; its password, or none, the connect password: the password typed for another
    // host never goes to this one), and not at all when another connect or connect request came
    // first.
    bool follow(QByteArrayView link);

private:
    ClientContext &m_ctx;
    RoomMedia &m_media;
    RoomView &m_view;
    SignOnServices &m_services;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // a late answer checks it
};

} // namespace qo::connection
