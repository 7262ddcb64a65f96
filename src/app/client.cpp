// SPDX-License-Identifier: GPL-3.0-or-later
// The composition root: builds the parts in order, creates the windows, attaches the families.
#include "app/client.h"

#include "app/client_parts.h"
#include "app/dialog_prompts.h"
#include "app/input_windows.h"
#include "app/install.h"
#include "app/link_router.h"
#include "app/own_avatar_control.h"
#include "app/room_media_control.h"
#include "app/room_view_control.h"
#include "connection/client_context.h"
#include "connection/room_change.h"
#include "app/room_web_views.h"
#include "app/script_room_view.h"
#include "app/window_list_sink.h"
#include "common/text_codec.h"
#include "connection/list_tags.h"
#include "connection/presence_tags.h"
#include "connection/prop_upload.h"
#include "connection/transfer_tags.h"
#include "platform/machine_id.h"
#include "platform/secret_store.h"
#include "platform/speech_queue.h"
#include "room/download_completion.h"
#include "room/http_downloads.h"
#include "room/keyboard_input.h"
#include "room/link_dispatcher.h"
#include "room/media_player.h"
#include "room/own_av.h"
#include "room/quick_blobs.h"
#include "room/spot_states.h"
#include "room/step_sequencer.h"
#include "room/web_spots.h"
#include "scripting/host_services.h"
#include "scripting/script_host.h"
#include "shell/chat_input.h"
#include "shell/client_core.h"
#include "shell/favourites_file.h"
#include "shell/startup_logs.h"
#include "shell/ui/client_windows.h"
#include "tools/connect_model.h"
#include "tools/staff_sign_on.h"
#include "tools/ui/log_form.h"
#include "tools/ui/setup_form.h"

#include <QCoreApplication>

namespace qo::app {

ClientParts::ClientParts(shell::AppStartupLog &log, ClientOptions opts)
    : appLog(log), options(std::move(opts)), frame(users, room, local, timers, chatLog, frameHost, roomEditor)
{
    if (options.prompts) {
        m_prompts = options.prompts;
    } else {
        m_ownPrompts = std::make_unique<DialogPrompts>();
        m_prompts = m_ownPrompts.get();
    }
    if (options.programPath.isEmpty())
        options.programPath = QCoreApplication::applicationFilePath();
}

ClientParts::~ClientParts()
{
    // No further line reaches the handlers while they go; scripts stop before what they use.
    if (core) {
        core->session().shuttingDown = true;
        core->connection().shutdown();
    }
    if (scripts)
        scripts->shutDown();
    // The windows go first: their bindings point into everything below them.
    windows.reset();
}

Client::Client(shell::AppStartupLog &appLog, ClientOptions options)
    : m_parts(std::make_unique<ClientParts>(appLog, std::move(options)))
{
    ClientParts &p = *m_parts;
    installScripts(p);
    installConnection(p);
    installTransfers(p);
    installLists(p);
    installPresence(p);
    installRooms(p);
    installDownloads(p); // its completion paints through the room loader
    installStaff(p);
    installChatLine(p);
}

Client::~Client() = default;

Client::Start Client::start()
{
    ClientParts &p = *m_parts;
    shell::ui::ClientServices services;
    services.sender = &p.core->connection();
    services.dispatcher = p.links.get();
    services.chat = &p.chatLog;
    services.scripts = p.scriptRunner.get();
    services.makeLogWindow = [&p](QWidget *mainWindow, bool separate) { return makeLogWindow(p, mainWindow, separate); };
    services.exit = p.options.exit;
    services.hardwareId = [] { return platform::serialHex(platform::machineSerial()); };
    services.qocHandler = p.options.qocHandler;
    services.askText = [&p](const QByteArray &caption, const QByteArray &prompt, bool masked) {
        return p.prompts().askText(caption, prompt, masked);
    };
    services.askYes = [&p](const QByteArray &question) { return p.prompts().askYesNo(text::fromWire(question)); };
    services.showRefusal = p.options.showRefusal;
    services.reportFatal = p.options.reportFatal;
    const QByteArray hardwareId = platform::serialHex(platform::machineSerial());
    p.windows = std::make_unique<shell::ui::ClientWindows>(
        p.appLog, p.settings,
        [hardwareId](SettingsStore &store, shell::StartupLog &startupLog) {
            return new tools::ui::SetupForm(store, startupLog, hardwareId);
        },
        std::move(services), p.options.parameters, p.options.programPath, p.options.startupAvailPhys);
    switch (p.windows->createWindows()) {
    case shell::ui::ClientWindows::Start::Running:
        break;
    case shell::ui::ClientWindows::Start::Refused:
        return Start::Refused;
    case shell::ui::ClientWindows::Start::Failed:
        return Start::Failed;
    }
    attachConnectWindow(p);
    attachStaffWindows(p);
    attachOwnAv(p);
    attachRoomView(p);
    attachMainWindow(p);
    return Start::Running;
}

void Client::show()
{
    m_parts->windows->showMainWindow();
}

shell::ui::ClientWindows &Client::windows()
{
    return *m_parts->windows;
}

tools::ui::LogForm *Client::logWindow()
{
    return m_parts->logForm;
}

SettingsStore &Client::settings()
{
    return m_parts->settings;
}

shell::ClientCore &Client::core()
{
    return *m_parts->core;
}

connection::SessionState &Client::session()
{
    return m_parts->core->session();
}

connection::RoomUsers &Client::users()
{
    return m_parts->users;
}

connection::RoomRec &Client::room()
{
    return m_parts->room;
}

connection::RoomLocalState &Client::local()
{
    return m_parts->local;
}

room::FrameComposer &Client::frame()
{
    return m_parts->frame;
}

shell::ChatLogWriter &Client::chatLog()
{
    return m_parts->chatLog;
}

scripting::ScriptHost &Client::scripts()
{
    return *m_parts->scripts;
}

} // namespace qo::app
