// SPDX-License-Identifier: GPL-3.0-or-later
// The connection core in the running client: the connection with its reader, the dispatcher with
// the sign-on tags, the main tick's connection steps and server links.
#include "app/client_parts.h"
#include "app/install.h"
#include "app/link_router.h"
#include "app/own_avatar_control.h"
#include "app/room_media_control.h"
#include "app/room_view_control.h"
#include "app/sign_on_control.h"
#include "app/tick_control.h"
#include "connection/client_context.h"
#include "connection/game_scores.h"
#include "connection/room_change.h"
#include "scripting/host_services.h"
#include "scripting/script_host.h"
#include "shell/client_core.h"

namespace qo::app {

void installConnection(ClientParts &p)
{
    // What the core reports to; each reaches the windows and families when it is called.
    p.roomView = std::make_unique<RoomViewControl>(p);
    p.roomMedia = std::make_unique<RoomMediaControl>(p);
    p.ownAvatar = std::make_unique<OwnAvatarControl>(p);
    p.signOn = std::make_unique<SignOnControl>(p);
    p.tickControl = std::make_unique<TickControl>(p);
    p.core = std::make_unique<shell::ClientCore>(
        shell::ClientCore::Wiring{
            .chat = p.chatLog,
            .users = p.users,
            .local = p.local,
            .room = p.room,
            .scripts = *p.scripts,
            .settings = p.settings,
            .timers = p.timers,
            .prompts = p.prompts(),
            .props = p.uploader,
            .view = *p.roomView,
            .media = *p.roomMedia,
            .window = *p.signOn,
            .services = *p.signOn,
            .own = *p.ownAvatar,
            .tickHost = *p.tickControl,
        },
        p.options.identity.value_or(shell::ClientIdentity::fromMachine()),
        p.options.connection.value_or(connection::ConnectionSettings{}));
    if (p.options.startupTicks)
        p.core->tick().state().startupCounter = *p.options.startupTicks;

    // The script library works on the same state and sends on the same connection.
    scripting::HostServices &hs = *p.scriptServices;
    hs.chat = &p.chatLog;
    hs.sender = &p.core->connection();
    hs.currentRoom = &p.room;
    hs.users = &p.users;
    hs.session = &p.core->session();
    connection::installScoresTag(p.core->dispatcher(), hs.highScores);

    p.context = std::make_unique<connection::ClientContext>(p.core->context()); // the same references
    p.links = std::make_unique<LinkRouter>(p);
    p.roomChange = std::make_unique<connection::RoomChange>(*p.context, *p.roomMedia, *p.roomView);
}

} // namespace qo::app
