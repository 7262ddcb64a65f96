// SPDX-License-Identifier: GPL-3.0-or-later
// My own AV in the running client: its macros and the active prop set, refused while pinned, saved
// into the prop set, and stepped through the room's AVs by the room AV strip. The tags and the user
// table reach it through the own-AV control.
#include "app/client_parts.h"
#include "app/install.h"
#include "app/own_avatar_control.h"
#include "room/own_av.h"
#include "room/ui/room_av_strip.h"
#include "shell/client_core.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/form1.h"

#include <QDir>
#include <QLabel>


namespace qo::app {

void attachOwnAv(ClientParts &p)
{
    shell::ui::ClientWindows &windows = *p.windows;
    room::OwnAvHooks oh;
    oh.requestRedraw = [&p] { p.frame.requestRedraw(); };
    oh.activePropSetPath = [&p] { return QDir::current().filePath(p.shell.activePropSetFile); };
    p.ownAv = std::make_unique<room::OwnAv>(p.users, p.room, p.shell.avMacros, &p.core->connection(),
                                            &p.chatLog, std::move(oh));
    room::OwnAv *own = p.ownAv.get();
    room::OwnAvHooks &h = own->hooks();
    h.pinned = [&p] { return p.staff.iAmPinned; };
    h.putPropClick = [&p] { return p.ownAvatar->putPropsInSet(); };
    shell::ui::Form1 *form1 = windows.form1();
    if (auto *label = form1->control<QLabel>("RoomAVsImage32")) {
        p.avStrip = new room::RoomAvStrip(label, [own](int x) { own->roomAvStripPressed(x); });
        p.avStrip->setShown(false); // until a room offers AVs
        h.stripVisible = [&p] { return p.avStrip && p.avStrip->shown(); };
    }
    // The help screen shows the tool band's icons.
    p.frame.setToolBand(form1->toolBandPicture());
}

} // namespace qo::app
