// SPDX-License-Identifier: GPL-3.0-or-later
// The server's lists in the running client: rooms, users, sounds, staff, tours and the
// administration lists, into the windows' grids through the window list sink.
#include "app/client_parts.h"
#include "app/install.h"
#include "app/not_available.h"
#include "app/window_list_sink.h"
#include "connection/client_context.h"
#include "connection/list_tags.h"
#include "connection/room_change.h"
#include "shell/client_core.h"
#include "shell/ui/client_windows.h"

namespace qo::app {

void installLists(ClientParts &p)
{
    p.listSink = std::make_unique<WindowListSink>([&p](const QByteArray &what) { notAvailable(p, what); });
    p.lists = std::make_unique<connection::ListTags>(*p.context, *p.listSink, *p.roomChange);
    p.lists->install(p.core->dispatcher());
}

// Every target is looked up once, in the windows of the creation table.
void attachListWindows(ClientParts &p)
{
    QList<QWidget *> windows;
    for (const QByteArray &name : p.windows->windowNames())
        windows << p.windows->window(name);
    p.listSink->bind(windows);
}

} // namespace qo::app
