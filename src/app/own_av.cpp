// SPDX-License-Identifier: GPL-3.0-or-later
// My own AV in the running client: its macros and the active prop set, announced by the user
// table, its unannounced change read by it, refused while pinned, saved into the prop set, and
// stepped through the room's AVs by the room AV strip.
#include "app/client_parts.h"
#include "app/install.h"
#include "avatars/prop_set_file.h"
#include "common/text_codec.h"
#include "room/own_av.h"
#include "room/ui/room_av_strip.h"
#include "shell/client_core.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/form1.h"

#include <QDir>
#include <QLabel>

#include <algorithm>

namespace qo::app {

void attachOwnAv(ClientParts &p)
{
    shell::ui::ClientWindows &windows = *p.windows;
    room::OwnAvHooks oh;
    oh.requestRedraw = [&p] { p.frame.requestRedraw(); };
    oh.activePropSetPath = [&windows] { return QDir::current().filePath(windows.state().activePropSetFile); };
    p.ownAv = std::make_unique<room::OwnAv>(p.users, p.room, windows.state().avMacros, &p.core->connection(),
                                            &p.chatLog, std::move(oh));
    room::OwnAv *own = p.ownAv.get();
    p.users.hooks().sendAvChange = [own] { own->sendAvChange(); };
    p.users.hooks().localAvChanged = [own] { return own->localAvChanged; };
    room::OwnAvHooks &h = own->hooks();
    h.pinned = [&p] { return p.staff.iAmPinned; };
    // Each worn prop appended to the active prop set.
    h.putPropClick = [&p, &windows] {
        const connection::RoomUserRec *me = p.users.at(p.users.myUserIndex());
        if (!me)
            return false;
        avatars::PropSetFile set(QDir::current().filePath(windows.state().activePropSetFile));
        const int count = std::clamp(me->av.frameCount, 0, connection::kAvProps);
        for (int k = 0; k < count; ++k) {
            QString error;
            if (!set.append(me->av.props[static_cast<std::size_t>(k)], &error)) {
                p.chatLog.addChatLine("Error saving AV to prop set: " + text::toWire(error));
                return false;
            }
        }
        return true;
    };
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
