// SPDX-License-Identifier: GPL-3.0-or-later
// Server links and room links.
#include "app/link_router.h"

#include "app/client_parts.h"
#include "connection/server_link.h"
#include "platform/secret_store.h"
#include "room/link_dispatcher.h"
#include "shell/client_core.h"
#include "shell/favourites_file.h"
#include "shell/ui/client_windows.h"

namespace qo::app {

void LinkRouter::dispatchUrl(QByteArrayView url)
{
    ClientParts &p = m_parts;
    if (!connection::serverLinkTarget(url)) {
        if (p.roomLinks)
            p.roomLinks->dispatchUrl(url);
        return;
    }
    connection::ServerLinkHooks hooks;
    hooks.passwordForHost = [&p](const QByteArray &host, std::function<void(QByteArray)> answer) {
        // The saved favourite of that host, as the secret store answers, or no password at all.
        if (const auto list = p.favourites && p.secrets ? p.favourites->list() : std::nullopt) {
            for (const shell::ServerFavorite &f : *list) {
                if (f.server().toLower() == host) {
                    f.password(*p.secrets, std::move(answer));
                    return;
                }
            }
        }
        answer({});
    };
    // Offline, the name chosen last (the first start's prompt or the connect window) signs on; a
    // connected session keeps the name the server knows.
    if (!p.core->session().connected.load() && p.windows)
        p.core->session().myName = p.shell.configRec.userName();
    p.core->followServerLink(url, hooks);
}

} // namespace qo::app
