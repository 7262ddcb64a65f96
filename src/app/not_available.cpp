// SPDX-License-Identifier: GPL-3.0-or-later
// The debug line of an action that is not built yet.
#include "app/not_available.h"

#include "app/client_parts.h"
#include "shell/startup_logs.h"
#include "shell/ui/client_windows.h"

namespace qo::app {

void notAvailable(ClientParts &p, QByteArrayView what)
{
    const QByteArray line = "Not available yet: " + what.toByteArray();
    if (p.windows)
        p.startupLog.debug(line);
    if (p.settings.checked(Setting::RunInDebugMode))
        p.chatLog.addChatLine(line);
}

} // namespace qo::app
