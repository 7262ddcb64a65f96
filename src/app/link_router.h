// SPDX-License-Identifier: GPL-3.0-or-later
// Every link's first stop (start-up, hand-off, chat log, rooms, scripts): server links change
// server, signing on with the password saved for that host; every other link goes to the room's
// link dispatcher.
#pragma once

#include "shell/url_dispatcher.h"

namespace qo::app {

struct ClientParts;

class LinkRouter final : public shell::UrlDispatcher {
public:
    explicit LinkRouter(ClientParts &parts) : m_parts(parts) {}
    void dispatchUrl(QByteArrayView url) override;

private:
    ClientParts &m_parts;
};

} // namespace qo::app
