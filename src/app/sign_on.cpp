// SPDX-License-Identifier: GPL-3.0-or-later
// The connection core in the running client: the connection with its reader, the dispatcher with
// the sign-on tags, the main tick's connection steps and server links.
#include "app/client_parts.h"
#include "app/install.h"
#include "app/link_router.h"
#include "app/main_window.h"
#include "app/own_avatar_control.h"
#include "app/room_media_control.h"
#include "app/room_view_control.h"
#include "app/rooms.h"
#include "app/shell_hosts.h"
#include "common/file_names.h"
#include "app/sign_on_control.h"
#include "connection/client_context.h"
#include "connection/room_change.h"
#include "connection/tick_requests.h"
#include "common/text_codec.h"
#include "connection/list_tags.h"
#include "connection/transfer_tags.h"
#include "platform/secret_store.h"
#include "room/http_downloads.h"
#include "room/link_dispatcher.h"
#include "room/media_player.h"
#include "room/ui/user_context_menu.h"
#include "scripting/client_script_finder.h"
#include "scripting/host_services.h"
#include "scripting/room_script_start.h"
#include "scripting/script_host.h"
#include "shell/client_core.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/connect_form.h"
#include "shell/ui/tool_form_shells.h"
#include "tools/ui/log_form.h"

#include <QDir>
#include <QLineEdit>

namespace qo::app {

namespace {

shell::ui::UserListForm *userListForm(ClientParts &p)
{
    return p.windows ? qobject_cast<shell::ui::UserListForm *>(p.windows->window("UserListForm")) : nullptr;
}

std::optional<QByteArray> loadRoomScript(ClientParts &p)
{
    if (!p.loader)
        return std::nullopt;
    const auto path = scripting::roomScriptPath(p.loader->mediaFolder(), p.room.script(), &p.chatLog);
    if (!path)
        return std::nullopt;
    QFile f(*path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// The tick's window-side steps.
shell::TickHooks tickHooks(ClientParts &p)
{
    shell::TickHooks h;
    h.messageBox = [&p](const QString &text) { p.prompts().showMessage(text); };
    h.showConnectWindow = [&p] {
        if (QWidget *w = p.windows ? p.windows->connectForm() : nullptr)
            w->show();
    };
    h.resetForConnect = [&p] {
        // A connection leads into a room: the welcome screen gives way to it.
        p.frame.setRoomShown();
        if (p.userMenu)
            p.userMenu->setModerationEnabled(false);
        if (shell::ui::UserListForm *users = userListForm(p))
            users->setModerationEnabled(false);
        // The staff powers end with the connection: a new one starts without them.
        p.staff = {};
        if (p.logForm)
            p.logForm->resetStaffControls();
        // The staff dialog's fields: a new server gets no old answer.
        if (QWidget *w = p.windows ? p.windows->window("AUthenticateForm") : nullptr) {
            for (QLineEdit *e : w->findChildren<QLineEdit *>())
                e->clear();
        }
    };
    h.setInterval = [&p](int ms) {
        if (p.windows)
            p.hosts->setTimerInterval(ms);
    };
    h.startupWindows = [&p] {
        if (p.logForm)
            p.logForm->restoreSavedSize(); // the size the settings file gave
        p.frame.showWelcomeScreen();
        // Signed on or signing on already (a start link): the room is what the view shows next.
        if (p.core->session().connected.load() || p.core->connection().connecting())
            p.frame.setRoomShown();
    };
    // The room movie's countdowns end in the room's player.
    h.startVideo = [&p] { p.player->playRoomVideo(); };
    h.stopVideo = [&p] { p.player->stopRoomVideo(); };
    h.startUpdateCheck = [&p] { startUpdateCheck(p); };
    h.frame = [&p] { return p.frame.runFrame(room::frameSettingsOf(p.settings)); };
    // The arrival macro, 30 ticks after my arrival went naked.
    h.wearAvMacro = [&p](int slot) { p.ownAvatar->wearAvMacroSlot(slot); };
    h.loadArriveScript = [] {
        return scripting::loadClientScript(QString::fromLatin1(names::kScriptsDir), "ArriveRoom.pas");
    };
    h.loadRoomScript = [&p] { return loadRoomScript(p); };
    h.rerequestDownload = [&p](const QByteArray &file) { p.downloads->rerequest(file); };
    h.debugLog = [&p](const QByteArray &text) {
        if (p.windows)
            p.startupLog.debug(text);
    };
    return h;
}

} // namespace

void installConnection(ClientParts &p)
{

    // What the core reports to; each reaches the windows and families when it is called.
    p.roomView = std::make_unique<RoomViewControl>(p);
    p.roomMedia = std::make_unique<RoomMediaControl>(p);
    p.ownAvatar = std::make_unique<OwnAvatarControl>(p);
    p.signOn = std::make_unique<SignOnControl>(p);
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
        },
        p.options.identity.value_or(shell::ClientIdentity::fromMachine()), tickHooks(p),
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
