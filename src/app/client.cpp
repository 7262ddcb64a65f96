// SPDX-License-Identifier: GPL-3.0-or-later
// The composition root: builds the parts in order, creates the windows, attaches the families.
#include "app/client.h"

#include "app/client_parts.h"
#include "app/settings_panels_control.h"
#include "app/connect_window_control.h"
#include "app/dialog_prompts.h"
#include "app/av_editor_control.h"
#include "app/input_windows.h"
#include "avatars/ui/av_editor_form.h"
#include "avatars/ui/named_av_macros_form.h"
#include "avatars/ui/props_form.h"
#include "app/props_window_control.h"
#include "app/importer_control.h"
#include "avatars/ui/av_importer_form.h"
#include "app/install.h"
#include "app/link_router.h"
#include "app/log_window_control.h"
#include "app/own_avatar_control.h"
#include "app/presence_control.h"
#include "app/room_media_control.h"
#include "app/room_services_control.h"
#include "app/room_view_control.h"
#include "app/room_web_views.h"
#include "app/room_windows_control.h"
#include "app/script_client_view.h"
#include "app/script_room_media.h"
#include "app/script_own_av_control.h"
#include "app/script_room_view.h"
#include "app/script_editor_control.h"
#include "app/shell_hosts.h"
#include "app/sign_on_control.h"
#include "app/admin_window_control.h"
#include "app/staff.h"
#include "app/staff_window_control.h"
#include "app/tick_control.h"
#include "app/transfer_window_control.h"
#include "app/window_list_sink.h"
#include "common/file_names.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/list_tags.h"
#include "connection/presence_tags.h"
#include "connection/prop_upload.h"
#include "connection/room_change.h"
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
#include "room/picture_drawing.h"
#include "room/quick_blobs.h"
#include "room/spot_states.h"
#include "room/step_sequencer.h"
#include "room/web_spots.h"
#include "scripting/host_services.h"
#include "scripting/script_host.h"
#include "shell/chat_input.h"
#include "shell/commands/help_commands.h"
#include "shell/commands/command_context.h"
#include "app/command_desktop_control.h"
// The everyday, script and AV command families.
#include "app/av_commands_control.h"
#include "app/command_clock_control.h"
#include "app/misc_commands_control.h"
#include "app/script_commands_control.h"
#include "shell/commands/av_commands.h"
#include "shell/commands/misc_commands.h"
#include "shell/commands/script_commands.h"
// The help, position, web page, debug and staff command families.
#include "app/command_families_control.h"
#include "shell/client_core.h"
#include "shell/favourites_file.h"
#include "shell/show_sequence.h"
#include "shell/shutdown_sequence.h"
#include "shell/startup_logs.h"
#include "shell/text_macro_player.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/main_window.h"
#include "shell/ui/log_window.h"
#include "shell/ui/main_window_controls.h"
#include "tools/connect_model.h"
#include "tools/room_list_change.h"
#include "tools/staff_sign_on.h"
#include "tools/ui/log_form.h"
#include "tools/ui/room_editor_form.h"
#include "tools/ui/setup_form.h"
#include "tools/ui/system_admin_form.h"
#include "tools/games_model.h"
#include "tools/profile_friend.h"
#include "tools/ui/games_form.h"
#include "tools/ui/av_macro_strip.h"
#include "tools/ui/sounds_binding.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QUrl>

#include <cstdio>

namespace qo::app {

// Builds the client in two phases over one ClientParts and takes it down again. The Client
// constructor makes the parts and runs the install functions, which fill them family by family.
// start() then registers the window factories, creates the windows and attaches the controls to
// them, and show() displays the main window and runs the show sequence. The calls must come in
// that order, with show() only after start() returned Running. The accessors at the end hand out
// the same parts. The first two functions are the default reports for a start that is refused or
// fails.
void showRefusalOnDesktop(const QString &logPath)
{
    std::fprintf(stderr, "Qo cannot start: see %s\n", qPrintable(logPath));
    // The path is already on stderr by now, so it is still reported when no desktop program opens
    // the file; the result of openUrl is not looked at.
    QDesktopServices::openUrl(QUrl::fromLocalFile(logPath));
}

// The message box is modal, so with this default start() returns Failed only after the user has
// dismissed it.
void reportFatalOnDesktop(const QString &message)
{
    std::fprintf(stderr, "Qo cannot start: %s\n", qPrintable(message));
    QMessageBox::critical(nullptr, QStringLiteral("Qo"), message);
}

// Members are initialised in the order client_parts.h declares them, not the order of this list.
// That order puts roomServices before frame, which is given *roomServices, and desktopOutput
// before output, which may bind to it. The controls receive *this while it is half built, so their
// constructors must not use members declared later.
ClientParts::ClientParts(shell::AppStartupLog &log, ClientOptions opts)
    : appLog(log),
      options(std::move(opts)),
      startupLog(QString::fromLatin1(names::kStartUpLog)),
      shutdownLog(QString::fromLatin1(names::kShutDownLog)),
      hardwareId(platform::serialHex(platform::machineSerial())),
      roomWindows(std::make_unique<RoomWindowsControl>(*this)),
      roomServices(std::make_unique<RoomServicesControl>(*this)),
      frame(users, room, local, timers, chatLog, frameHost, roomEditor, *roomServices),
      desktopOutput(chatLog, options.soundOutputCheck),
      output(options.mediaOutput ? *options.mediaOutput : static_cast<platform::MediaOutput &>(desktopOutput))
{
    // An object from the options is borrowed and must outlive the parts; a default is owned here.
    // Either way m_prompts is set afterwards, which matters because prompts() dereferences it
    // without a check. The exit below follows the same pattern.
    if (options.prompts) {
        m_prompts = options.prompts;
    } else {
        m_ownPrompts = std::make_unique<DialogPrompts>();
        m_prompts = m_ownPrompts.get();
    }
    if (options.exit) {
        m_exit = options.exit;
    } else {
        m_ownExit = std::make_unique<platform::RealProcessExit>();
        m_exit = m_ownExit.get();
    }
    // applicationFilePath() needs the QCoreApplication to exist, so the application object must be
    // made before the client.
    if (options.programPath.isEmpty())
        options.programPath = QCoreApplication::applicationFilePath();
    shell.startupAvailPhys = options.startupAvailPhys;
}

ClientParts::~ClientParts()
{
    // No further line reaches the handlers while they go; scripts stop before what they use.
    if (core) {
        // The flag goes up before the connection stops, so ChatLogControl::closing() already
        // answers true for lines logged during the shutdown.
        core->session().shuttingDown = true;
        core->connection().shutdown();
    }
    if (scripts)
        scripts->shutDown();
    // The windows go first: their bindings point into everything below them. The movie's video
    // window goes with the room media before them.
    if (player)
        player->stopRoomVideo();
    // Member order alone would destroy hosts, mainActions and settingsPanels before the windows,
    // since they are declared after them. The explicit reset lets the windows go while those still
    // exist.
    windows.reset();
}

// ClientParts is fully constructed before the first install step, so plain members such as
// settings, users and room are ready for every step, while the parts held by pointer appear as the
// steps run. No window exists yet.
Client::Client(shell::AppStartupLog &appLog, ClientOptions options)
    : m_parts(std::make_unique<ClientParts>(appLog, std::move(options)))
{
    ClientParts &p = *m_parts;
    installScripts(p);
    // The connection can be installed ahead of the transfers because ForwardingUploader ignores
    // requests while its target is null.
    installConnection(p);
    installTransfers(p);
    installLists(p);
    installPresence(p);
    installRooms(p);
    installDownloads(p); // the room load and its downloads, over the room's player and web spots
    installStaff(p);
    installChatLine(p);
    installScriptLibrary(p);
    installSettingsPanels(p);
}

// Defaulted here and not in the header, because unique_ptr needs the complete ClientParts to
// delete it and client.h only declares it.
Client::~Client() = default;

// On Refused or Failed the function returns before any attach step has run; what was created until
// then stays in the parts and goes with them.
Client::Start Client::start()
{
    ClientParts &p = *m_parts;
    const QByteArray hardwareId = p.hardwareId;
    // Made first because the AV editor's factory below dereferences it without a check.
    p.avEditorControl = std::make_unique<AvEditorControl>(p);
    // The factories capture p by reference and may run long after this statement. That holds
    // because ClientParts lives on the heap at a fixed address and resets the windows in its own
    // destructor.
    p.windows = std::make_unique<shell::ui::ClientWindows>(
        p.appLog, p.startupLog, p.shell, p.settings,
        [&p](QWidget *mainWindow, bool separate) { return makeLogWindow(p, mainWindow, separate); },
        [hardwareId, &p](SettingsStore &store, shell::StartupLog &startupLog) {
            return new tools::ui::SetupForm(store, startupLog, hardwareId, *p.settingsPanels);
        },
        [&p]() -> QWidget * { return makeAdminWindow(p); },
        [&p] { return new avatars::ui::AVEditorForm(*p.avEditorControl, p.options.pictureChooser, QDir::currentPath()); },
        [&p] { return p.roomEditor.makeWindow(); });
    // The script editor window over its control.
    p.windows->setScriptEditorFactory([&p] { return makeScriptEditor(p); });
    p.windows->setToolWindowFactories(toolWindowFactories(p));
    // The props window and the named AV macros window.
    p.propsWindow = std::make_unique<PropsWindowControl>(p);
    // Like propsWindow above, this must exist before a factory that dereferences it can run.
    p.importerControl = std::make_unique<ImporterControl>(p);
    p.windows->setAvatarWindowFactories(
        [&p] {
            // The sets are opened on each run of the factory, before the form is built over them.
            p.propsWindow->sets().open();
            return new avatars::ui::PropsForm(p.propsWindow->sets(), p.propsWindow->preview(), *p.propsWindow);
        },
        [&p] { return new avatars::ui::NamedAVMacrosForm(*p.propsWindow); },
        [&p] { return new avatars::ui::AVImporterForm(*p.importerControl); });

    // createWindows takes the hosts by reference, so they are made first. Until this line
    // ChatLogControl::mp3Folders() returns an empty list.
    p.hosts = std::make_unique<ShellHosts>(p);
    QString error;
    switch (p.windows->createWindows(*p.hosts, &error)) {
    case shell::ui::ClientWindows::Start::Running:
        break;
    case shell::ui::ClientWindows::Start::Refused: {
        // A relative log path is resolved against the current directory: with /home/u and
        // logs/start.txt the report gets /home/u/logs/start.txt. An absolute path passes through
        // unchanged.
        const QString path = QDir::current().filePath(p.startupLog.path());
        p.options.showRefusal(path);
        return Start::Refused;
    }
    case shell::ui::ClientWindows::Start::Failed:
        p.options.reportFatal(error);
        return Start::Failed;
    }
    // The attach steps come after the switch because they connect to windows that only a Running
    // result guarantees.
    attachToolWindows(p);
    attachConnectWindow(p);
    attachTransferWindows(p);
    attachListWindows(p);
    attachStaffWindows(p);
    attachOwnAv(p);
    attachPropsWindow(p);
    attachRoomView(p);
    attachMainWindow(p);
    return Start::Running;
}

// Dereferences the windows and the show sequence unchecked, so it must not be called before a
// successful start().
void Client::show()
{
    ClientParts &p = *m_parts;
    shell::ui::MainWindow *main = p.windows->mainWindow();
    main->show();
    p.show->run(p.options.parameters);
    // Set after the sequence has returned, so code that reads the flag during run() does not yet
    // see the first show as done.
    main->firstShowDone = true;
}

// Valid only once start() has made the windows; before that the pointer is null.
shell::ui::ClientWindows &Client::windows()
{
    return *m_parts->windows;
}

// Returned as a pointer because it is null until the log window has been made, so callers have to
// test it.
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

// This and the next four accessors return direct members of the parts, so their references stay
// valid for the whole life of the Client, with or without start().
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
