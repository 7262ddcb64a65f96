// SPDX-License-Identifier: GPL-3.0-or-later
// The server's lists in the running client: rooms, users, sounds, staff, tours and the
// administration lists, into the windows' grids through the window list sink.
#include "app/client_parts.h"
#include "app/install.h"
#include "app/window_list_sink.h"
#include "connection/list_tags.h"
#include "scripting/script_host.h"
#include "shell/client_core.h"

namespace qo::app {

void installLists(ClientParts &p)
{
    connection::ListHooks h;
    h.chat = &p.chatLog;
    h.sender = &p.core->connection();
    h.users = &p.users;
    h.room = &p.room;
    h.scripts = p.scripts.get();
    h.sink = p.listSink.get();
    p.lists = std::make_unique<connection::ListTags>(p.core->session(), std::move(h), *p.roomChange);
    p.lists->install(p.core->dispatcher());
}

} // namespace qo::app
