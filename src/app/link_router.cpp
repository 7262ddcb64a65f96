// SPDX-License-Identifier: GPL-3.0-or-later
// Server links and room links.
#include "app/link_router.h"

#include "app/client_parts.h"
#include "connection/server_link.h"
#include "room/link_dispatcher.h"
#include "shell/client_core.h"

namespace qo::app {

void LinkRouter::dispatchUrl(QByteArrayView url)
{
    ClientParts &p = m_parts;
    if (!connection::serverLinkTarget(url)) {
        if (p.roomLinks)
            p.roomLinks->dispatchUrl(url);
        return;
    }
    // The sign-on name and password come from the host's favourite (SignOnControl::savedSignOn).
    p.core->followServerLink(url);
}

} // namespace qo::app
