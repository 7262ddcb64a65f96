// SPDX-License-Identifier: GPL-3.0-or-later
// My own AV in the running client: its macros and the active prop set of the shell's state, pinned
// as the staff tags keep it, announced by the user table and the tick through OwnAvatarControl,
// and stepped through the room's AVs by the room AV strip.
#include "app/client_parts.h"
#include "app/install.h"
#include "app/room_view_control.h"
#include "connection/client_context.h"
#include "room/own_av.h"
#include "room/ui/room_av_strip.h"
#include "shell/shell_state.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/main_window.h"

#include <QLabel>

namespace qo::app {

void attachOwnAv(ClientParts &p)
{
    shell::ui::ClientWindows &windows = *p.windows;
    p.ownAv = std::make_unique<room::OwnAv>(*p.context, p.staff, p.shell.avMacros, p.shell.activePropSetFile,
                                            *p.roomView);
    room::OwnAv &own = *p.ownAv;
    shell::ui::MainWindow *form1 = windows.mainWindow();
    p.avStrip = new room::RoomAvStrip(form1->roomAvsImage(), own);
    p.avStrip->setShown(false); // until a room offers AVs
    // The help screen shows the tool band's icons.
    p.frame.setToolBand(form1->toolBandPicture());
}

} // namespace qo::app
