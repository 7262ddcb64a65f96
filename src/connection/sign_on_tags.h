// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers of the sign-on and server-state tags: the greeting, media port and address, server
// version, status, debug text, the refusals, the name tags and the ping echo that drives the lag
// gauge. Also wires the arrival rows to the user table and "[AUTHPASSWD]" to the session.
#pragma once

#include "common/prompts.h"
#include "connection/client_context.h"
#include "connection/line_dispatcher.h"
#include "connection/room_view.h"
#include "connection/sign_on_services.h"
#include "connection/sign_on_window.h"

#include <QByteArrayView>

namespace qo::connection {

class SignOnTags {
public:
    SignOnTags(ClientContext &ctx, SignOnWindow &window, SignOnServices &services, RoomView &view, Prompts &prompts);

    // Sets the rows this family owns.
    void install(LineDispatcher &dispatcher);

    // The handlers, for tests and callers that replace a row but keep its behaviour.
    void welcome(LineContext &line);
    void basePort(LineContext &line);
    void baseUrl(LineContext &line);
    void serverVersion(LineContext &line);
    void status(LineContext &line);
    void debugText(LineContext &line);
    void serverFull(LineContext &line);
    void badPassword(LineContext &line);
    void newUser(LineContext &line);
    void yourName(LineContext &line);
    void nameIsUsed(LineContext &line);
    void ping(LineContext &line);

private:
    void chat(QByteArrayView text);
    int myNameY() const;

    ClientContext &m_ctx;
    SignOnWindow &m_window;
    SignOnServices &m_services;
    RoomView &m_view;
    Prompts &m_prompts;
};

} // namespace qo::connection
