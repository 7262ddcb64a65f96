// SPDX-License-Identifier: GPL-3.0-or-later
// Everything the running client owns, in the order it is built (and destroyed in reverse): the
// state every family works on first, then the connection core, the families, and the windows.
// The install functions (install.h) build and connect the parts; the parts hold no rules.
#pragma once

#include "app/chat_log_control.h"
#include "app/client_options.h"
#include "app/frame_host_control.h"
#include "app/room_editor_control.h"
#include "common/prompts.h"
#include "common/settings_store.h"
#include "common/timers.h"
#include "connection/game_scores.h"
#include "connection/prop_uploader.h"
#include "connection/room_def_tags.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "connection/staff_tags.h"
#include "connection/string_cipher.h"
#include "platform/clipboard.h"
#include "platform/process_exit.h"
#include "platform/lazy_media_output.h"
#include "room/frame_composer.h"
#include "room/mouse_input.h"
#include "room/room_history.h"
#include "room/room_loader.h"
#include "room/web_address_check.h"
#include "shell/chat_log_writer.h"
#include "shell/shell_state.h"
#include "shell/startup_logs.h"
#include "shell/url_dispatcher.h"

#include <QPointer>

#include <memory>

class QWidget;

namespace qo {
class Prompts;
}
namespace qo::connection {
struct ClientContext;
class ListTags;
class RoomChange;
class PresenceTags;
class PropUpload;
class TransferDisplay;
class TransferTags;
} // namespace qo::connection
namespace qo::platform {
class SecretStore;
class SpeechEngine;
class SpeechQueue;
} // namespace qo::platform
namespace qo::scripting {
class CommandFamily;
class CommandWaits;
class ScriptHost;
struct HostServices;
} // namespace qo::scripting
namespace qo::room {
class DownloadCompletion;
class HttpDownloads;
class KeyboardInput;
class LinkDispatcher;
class OwnAv;
class OwnAvMenu;
class PictureDrawing;
class QuickBlobs;
class QuickBlobsPanel;
class RoomAvStrip;
class RoomMediaPlayer;
class RoomViewWidget;
class SpotStates;
class GenerationSource;
class StepSequencer;
class UserContextMenu;
class WebSpots;
class SpotEditor;
} // namespace qo::room
namespace qo::room::ui {
class MovieWidget;
}
namespace qo::shell {
class AppStartupLog;
class ShowSequence;
class ShutdownSequence;
class ChatInput;
class ChatLineCommands;
struct CommandContext;
class HelpCommands;
class AvCommands;
class MiscCommands;
class ScriptCommands;
class ClientCore;
class FavouritesFile;
class TextMacroPlayer;
} // namespace qo::shell
// The help, position, web page, debug and staff command families.
namespace qo::shell {
class SetPositionCommands;
class GoCommands;
class DebugCommands;
class StaffCommands;
} // namespace qo::shell
namespace qo::shell::ui {
class ClientWindows;
class MainWindowActions;
class MainWindowControls;
} // namespace qo::shell::ui
namespace qo::tools {
class FriendsEditor;
class GameDice;
class GamesModel;
class ConnectModel;
class TourEnd;
class DirectoryModel;
class RepowerSender;
} // namespace qo::tools
namespace qo::tools::ui {
class AvMacroStrip;
class AvMacroStripActions;
class GamesForm;
class SoundsBinding;
class SoundsDesktop;
class AuthenticateBinding;
class LogForm;
class SystemAdminForm;
} // namespace qo::tools::ui

namespace qo::app {

class AdminWindowControl;
class AvEditorControl;
class ScriptEditorControl;
class CommandDesktopControl;
class CommandFamiliesControl;
class ConnectWindowControl;
class InputWindows;
class LinkRouter;
class ShellHosts;
class SettingsPanelsControl;
class LogWindowControl;
class OwnAvatarControl;
class PropsWindowControl;
class ImporterControl;
class PresenceControl;
class RoomMediaControl;
class RoomServicesControl;
class RoomViewControl;
class RoomWebViews;
class RoomWindowsControl;
class ScriptClientView;
class ScriptRoomMedia;
class ScriptOwnAvControl;
class ScriptRoomView;
class StaffWindowControl;
class TransferWindowControl;
class SignOnControl;
class TickControl;
class MissingListTargets;
class WindowListSink;
// The everyday, script and AV command families (everyday_commands_install.cpp).
class AvCommandsControl;
class MiscCommandsControl;
class ScriptCommandsControl;
class SequencerCommandClock;

// The connection takes its prop uploader before the transfer tags exist.
class ForwardingUploader : public connection::PropUploader {
public:
    void uploadProp(const QByteArray &id) override
    {
        if (target)
            target->uploadProp(id);
    }
    void writeRequestedProp(const QByteArray &id) override
    {
        if (target)
            target->writeRequestedProp(id);
    }
    connection::PropUploader *target = nullptr;
};

struct ClientParts {
    ClientParts(shell::AppStartupLog &appLog, ClientOptions options);
    ~ClientParts();
    ClientParts(const ClientParts &) = delete;
    ClientParts &operator=(const ClientParts &) = delete;

    Prompts &prompts() { return *m_prompts; }

    shell::AppStartupLog &appLog;
    ClientOptions options;

    // The shell's own facts, its logs and the two sign-on ciphers the main window's creation keys.
    shell::ShellState shell;
    shell::StartupLog startupLog;
    shell::ShutdownLog shutdownLog;
    connection::StringCipher babylon5; // deciphers the sign-on challenge
    connection::StringCipher babylon4; // enciphers the answers and the staff text
    QByteArray hardwareId;             // the machine identifier, 8 hex digits
    platform::ProcessExit &exit() { return *m_exit; }

    // State and the services every family reports through.
    SettingsStore settings;
    EventLoopTimers timers;
    ChatLogControl chatLogControl{*this}; // what the chat log writer reaches
    shell::ChatLogWriter chatLog{settings, chatLogControl};
    connection::RoomUsers users;
    connection::RoomRec room;
    connection::RoomLocalState local;
    // The room family's windows and services; the frame's spot animation reaches the latter.
    std::unique_ptr<RoomWindowsControl> roomWindows;
    std::unique_ptr<RoomServicesControl> roomServices;
    FrameHostControl frameHost{*this};    // what the frame asks of the windows
    RoomEditorControl roomEditor{*this};  // the room editor: its model, window and icon
    room::FrameComposer frame;
    ForwardingUploader uploader;
    std::shared_ptr<scripting::HostServices> scriptServices;
    std::unique_ptr<scripting::ScriptHost> scripts;
    // What the core and the families report to; each reaches the windows when called.
    std::unique_ptr<RoomViewControl> roomView;
    std::unique_ptr<RoomMediaControl> roomMedia;
    std::unique_ptr<OwnAvatarControl> ownAvatar;   // my AV as the tags and the tick reach it
    std::unique_ptr<SignOnControl> signOn;         // the sign-on tags' windows and services
    std::unique_ptr<TickControl> tickControl;      // what the main tick asks of the windows
    std::unique_ptr<shell::ClientCore> core; // session, dispatcher, connection, tick
    std::unique_ptr<connection::ClientContext> context; // a copy of the core's: the same references
    std::unique_ptr<LinkRouter> links;        // every link's first stop
    std::unique_ptr<connection::RoomChange> roomChange; // the one way out of a room

    // Transfers (transfers.cpp) and lists (lists.cpp).
    std::unique_ptr<TransferWindowControl> transferWindows; // gauge, profile window, prop pictures
    connection::TransferDisplay *transferDisplay = nullptr; // its gauge and status label
    std::unique_ptr<MissingListTargets> listMissing; // before the sink, which reports to it
    std::unique_ptr<WindowListSink> listSink;
    std::unique_ptr<connection::TransferTags> transfers;
    std::unique_ptr<connection::PropUpload> propUpload;
    std::unique_ptr<connection::ListTags> lists;
    std::unique_ptr<tools::TourEnd> tourEnd; // what a room chosen from a list ends

    // Presence, talk and speech (presence.cpp).
    std::unique_ptr<platform::SpeechEngine> voice;
    std::unique_ptr<platform::SpeechQueue> speech;
    std::unique_ptr<PresenceControl> presenceControl; // the voice, capture, links, prop IDs, staff powers
    std::unique_ptr<connection::PresenceTags> presence;

    // Rooms (rooms.cpp), the room load and its downloads (downloads.cpp).
    connection::RoomMediaState media;
    room::RoomPictures pictures;
    room::RoomHistory history;               // Ctrl+B / Ctrl+F, filled by the room load
    std::uint32_t roomGeneration = 0;        // +1 per room load
    room::SystemHostResolver resolver;
    room::WebAddressCheck webCheck{resolver};
    std::unique_ptr<RoomWebViews> webViews;  // the browsers, made on first use
    std::unique_ptr<room::WebSpots> webSpots;
    platform::LazyMediaOutput desktopOutput;  // the desktop's players, opened at the first sound
    platform::MediaOutput &output;            // desktopOutput, or the test seam's; before its users
    std::unique_ptr<room::RoomMediaPlayer> player;
    std::unique_ptr<room::HttpDownloads> downloads;
    std::unique_ptr<room::RoomLoader> loader;
    std::unique_ptr<room::DownloadCompletion> completion;
    std::unique_ptr<room::SpotStates> spots;
    std::unique_ptr<room::LinkDispatcher> roomLinks;
    std::unique_ptr<connection::RoomDefTags> roomDefs;
    std::unique_ptr<room::GenerationSource> generations; // what the steps check before they run
    std::unique_ptr<room::StepSequencer> steps;
    std::unique_ptr<ScriptRoomView> scriptView; // the script library's room view
    std::unique_ptr<ScriptRoomMedia> scriptMedia;      // and its room media
    std::unique_ptr<ScriptClientView> scriptClientView; // and its view of the windows
    // The script library's own AV, the drawing on the room's pictures, the desktop clipboard.
    std::unique_ptr<ScriptOwnAvControl> scriptOwnAv;
    std::unique_ptr<room::PictureDrawing> drawing;
    platform::QtClipboard clipboard;

    // Staff (staff.cpp).
    connection::StaffState staff;
    connection::ServerSettingsModel serverSettings;
    std::unique_ptr<StaffWindowControl> staffWindows; // what the staff tags reach; the staff text
    std::unique_ptr<connection::StaffTags> staffTags;
    std::unique_ptr<tools::RepowerSender> repowerSender; // the user table's sender
    std::unique_ptr<AdminWindowControl> adminWindowControl; // what the administration window reaches
    tools::ui::SystemAdminForm *adminForm = nullptr;        // owned by the windows
    QPointer<tools::ui::AuthenticateBinding> staffDialog;         // owned by its window

    // The chat line (input.cpp).
    std::unique_ptr<InputWindows> inputWindows; // the windows the room's input reaches
    // The command families over one context.
    std::unique_ptr<CommandDesktopControl> commandDesktop;
    std::unique_ptr<shell::CommandContext> commandContext;
    std::unique_ptr<shell::HelpCommands> helpCommands;
    std::unique_ptr<shell::ChatLineCommands> commands;
    std::unique_ptr<shell::ChatInput> chatInput;
    // The everyday, script and AV command families and the clock of their waits
    // (everyday_commands_install.cpp).
    std::unique_ptr<SequencerCommandClock> commandClock;
    std::unique_ptr<scripting::CommandWaits> commandWaits;
    std::unique_ptr<MiscCommandsControl> miscCommandsControl;
    std::unique_ptr<ScriptCommandsControl> scriptCommandsControl;
    std::unique_ptr<AvCommandsControl> avCommandsControl;
    std::unique_ptr<shell::MiscCommands> miscCommands;
    std::unique_ptr<shell::ScriptCommands> scriptCommands;
    std::unique_ptr<shell::AvCommands> avCommands;

    // The connect window's favourites (sign_on.cpp).
    std::unique_ptr<platform::SecretStore> ownSecrets;
    platform::SecretStore *secrets = nullptr; // the options' store, else ownSecrets
    std::unique_ptr<shell::FavouritesFile> favourites;
    std::unique_ptr<ConnectWindowControl> connectPeers;
    std::unique_ptr<tools::ConnectModel> connect;

    // The room view's input and my own AV (input.cpp), once the windows exist.
    std::unique_ptr<room::OwnAv> ownAv;
    std::unique_ptr<room::KeyboardInput> keys;
    std::unique_ptr<room::MouseInput> mouse;
    std::unique_ptr<room::QuickBlobs> quickBlobs;
    room::PointerState pointer;

    // The tool windows' models (tool_windows.cpp), before the windows that show them; the window
    // pointers are owned by `windows`.
    std::unique_ptr<tools::GameDice> gameDice;
    std::unique_ptr<tools::GamesModel> games;
    QPointer<tools::ui::GamesForm> gamesForm;
    std::unique_ptr<tools::ui::SoundsDesktop> soundsDesktop;
    QPointer<tools::ui::SoundsBinding> sounds; // owned by the sounds window
    std::unique_ptr<tools::FriendsEditor> friendsEditor; // where a profile's user becomes a friend
    std::unique_ptr<tools::ui::AvMacroStripActions> avMacroActions;
    QPointer<tools::ui::AvMacroStrip> avMacroStrip; // AVMacrosImage, owned by the log window
    // The props and named AV windows' services: made before the windows, which show them.
    std::unique_ptr<PropsWindowControl> propsWindow;
    std::unique_ptr<ImporterControl> importerControl;

    // The windows (made by start()), the sequences' answers on them, the show and the close; the
    // pointers below are owned by their windows.
    std::unique_ptr<shell::ui::ClientWindows> windows;
    // The connect window's server directory; it goes before the window its binding lives in.
    std::unique_ptr<tools::DirectoryModel> directory;
    std::unique_ptr<ShellHosts> hosts;
    std::unique_ptr<shell::ShowSequence> show;
    std::unique_ptr<shell::ShutdownSequence> shutdown;
    std::unique_ptr<LogWindowControl> logWindowControl; // what the log window's commands reach
    std::unique_ptr<AvEditorControl> avEditorControl;   // what the AV editor reaches
    std::unique_ptr<ScriptEditorControl> scriptEditorControl; // what the script editor reaches
    tools::ui::LogForm *logForm = nullptr;
    std::unique_ptr<shell::ui::MainWindowActions> mainActions;
    shell::ui::MainWindowControls *mainControls = nullptr;
    room::RoomViewWidget *view = nullptr;
    room::RoomAvStrip *avStrip = nullptr;
    QPointer<room::UserContextMenu> userMenu;
    QPointer<room::OwnAvMenu> ownMenu;
    QPointer<room::QuickBlobsPanel> blobsPanel;
    QPointer<room::ui::MovieWidget> movieImage; // MovieImage, the movie on the room panel

    // The help, position, web page, debug and staff command families (command_families_install.cpp)
    // and what they read of the client.
    std::unique_ptr<CommandFamiliesControl> commandFamiliesControl;
    std::unique_ptr<shell::SetPositionCommands> setPositionCommands;
    std::unique_ptr<shell::GoCommands> goCommands;
    std::unique_ptr<shell::DebugCommands> debugCommands;
    std::unique_ptr<shell::StaffCommands> staffCommands;
    // The settings window's panels (settings_panels.cpp): what they reach, and the text macro
    // player they share with the text commands.
    std::unique_ptr<shell::TextMacroPlayer> textMacros;
    std::unique_ptr<SettingsPanelsControl> settingsPanels;

private:
    std::unique_ptr<Prompts> m_ownPrompts;
    Prompts *m_prompts = nullptr;
    std::unique_ptr<platform::ProcessExit> m_ownExit;
    platform::ProcessExit *m_exit = nullptr;
};

} // namespace qo::app
