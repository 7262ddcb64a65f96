// SPDX-License-Identifier: GPL-3.0-or-later
// The script host in the running client: its threads and the library's services, which reach the
// room state, the connection and the room view (filled in as those are built).
#include "app/client_parts.h"
#include "app/install.h"
#include "scripting/client_script_finder.h"
#include "scripting/host_services.h"
#include "scripting/script_host.h"

#include <QDir>

namespace qo::app {

void installScripts(ClientParts &p)
{
    p.scriptServices = std::make_shared<scripting::HostServices>();
    p.scriptServices->appDir = QDir::currentPath();
    p.scripts = std::make_unique<scripting::ScriptHost>(p.scriptServices);
}

} // namespace qo::app
