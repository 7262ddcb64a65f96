// SPDX-License-Identifier: GPL-3.0-or-later
// Puts the connection core into the running client: the main window's timer drives the main tick,
// "qoc://" links (start-up, hand-off, chat log) change server, the connect and staff windows act on
// the session; the live settings are made here first, and the tick and the frame read them. Around
// the core: the one chat log writer and the log window, the chat input line, the script host, the
// presence, transfer, list and score handlers, the staff tags, the room view's frame, and the rooms
// (definitions, loading, downloads, links, clicks).
#pragma once

#include "common/chat_log.h"
#include "common/settings_store.h"
#include "connection/game_scores.h"
#include "connection/prop_uploader.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "connection/staff_tags.h"
#include "platform/secret_store.h"
#include "room/frame_composer.h"
#include "shell/chat_log_writer.h"
#include "shell/client_core.h"
#include "shell/client_scripts.h"
#include "shell/url_dispatcher.h"
#include "tools/connect_model.h"

#include <QPointer>

#include <memory>

class QWidget;

namespace qo::connection {
class ListTags;
class ServerSettingsView;
class PresenceTags;
class PropUpload;
class TransferDisplay;
class TransferTags;
} // namespace qo::connection

namespace qo::platform {
class SpeechEngine;
class SpeechQueue;
} // namespace qo::platform

namespace qo::scripting {
class ScriptHost;
struct HostServices;
} // namespace qo::scripting

namespace qo::shell {
class ChatInput;
class ChatLineCommands;
} // namespace qo::shell

namespace qo::shell::ui {
class ClientWindows;
class Form1;
class MainWindowControls;
struct ClientServices;
} // namespace qo::shell::ui

namespace qo::room {
class RoomAvStrip;
} // namespace qo::room

namespace qo::tools {
class RepowerSender;
} // namespace qo::tools

namespace qo::tools::ui {

class AuthenticateBinding;
class ConnectBinding;
class LogForm;
class RoomWiring;
class WindowListSink;

class ConnectionWiring : public shell::UrlDispatcher {
public:
    ConnectionWiring();
    ~ConnectionWiring() override;

    // The windows' services this core provides (sender, links, chat log, scripts, log window),
    // before they are created.
    void provide(shell::ui::ClientServices &services);
    LineSender *sender() { return &m_core->connection(); }
    // The second window of the creation table; the chat log writer's sink from then on.
    QWidget *makeLogWindow(QWidget *mainWindow, bool separate);

    // After the windows exist: binds the connect and staff windows, the chat input, the room view
    // and the timer.
    void attach(shell::ui::ClientWindows &windows);

    // Server links here; other links are left to the room view's dispatcher when one is set.
    void dispatchUrl(QByteArrayView url) override;
    shell::UrlDispatcher *roomLinks = nullptr;

    // The live settings; made before the windows, which bind to them.
    SettingsStore &settings() { return m_store; }
    shell::ClientCore &core() { return *m_core; }
    shell::ChatLogWriter &chatLog() { return m_chatLog; }
    RoomWiring &rooms() { return *m_rooms; }
    // The room in view: its users, the frame that composes it and the frame's settings of now.
    connection::RoomUsers &users() { return m_users; }
    room::FrameComposer &frame() { return m_frame; }
    room::FrameSettings currentFrameSettings() const { return room::frameSettingsOf(m_store); }
    // My staff powers of this connection.
    const connection::StaffState &staff() const { return m_staff; }

private:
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

    void syncSettings();
    void createHandlers();
    void createStaffTags();
    void enableStaffControl(connection::StaffControl control);
    QByteArray staffText() const; // the staff text of now, for "[REPOWERUP ]"
    void showAdminWindow();
    void bindChatInput();
    // The main window's small controls (main_window_controls.h) and the update check that shows
    // its upgrade icon.
    void bindMainControls(shell::ui::ClientWindows &windows);
    void startUpdateCheck();
    void bindOwnAv(shell::ui::ClientWindows &windows, shell::ui::Form1 *form1);
    void closing();

    // Declared in the order they are built; everything after the core points into it, the room
    // objects, the chat log or the settings, so they go first.
    SettingsStore m_store;
    shell::ChatLogWriter m_chatLog;
    connection::RoomUsers m_users;
    connection::RoomRec m_room;
    connection::RoomLocalState m_local;
    room::FrameComposer m_frame;
    ForwardingUploader m_uploader;
    std::shared_ptr<scripting::HostServices> m_scriptServices;
    std::unique_ptr<shell::ClientCore> m_core;
    std::unique_ptr<scripting::ScriptHost> m_scripts;
    std::unique_ptr<shell::ClientScriptRunner> m_scriptRunner;
    std::unique_ptr<connection::TransferDisplay> m_transferDisplay;
    std::unique_ptr<WindowListSink> m_listSink;
    std::unique_ptr<connection::TransferTags> m_transfers;
    std::unique_ptr<connection::PropUpload> m_propUpload;
    std::unique_ptr<connection::ListTags> m_lists;
    std::unique_ptr<platform::SpeechEngine> m_voice;
    std::unique_ptr<platform::SpeechQueue> m_speech;
    std::unique_ptr<connection::PresenceTags> m_presence;
    std::unique_ptr<RoomWiring> m_rooms;
    connection::StaffState m_staff;
    connection::ServerSettingsModel m_serverSettings;
    std::unique_ptr<connection::StaffTags> m_staffTags;
    connection::ServerSettingsView *m_serverSettingsView = nullptr; // owned by the log window
    std::unique_ptr<RepowerSender> m_repowerSender;                 // the user table's sender
    QPointer<AuthenticateBinding> m_staffDialog;                    // owned by its window
    room::RoomAvStrip *m_avStrip = nullptr;                         // owned by its label
    std::unique_ptr<shell::ChatLineCommands> m_commands;
    std::unique_ptr<shell::ChatInput> m_chatInput;
    LogForm *m_logForm = nullptr;
    shell::ui::MainWindowControls *m_mainControls = nullptr; // owned by the main window
    shell::ui::ClientWindows *m_windows = nullptr;
    std::unique_ptr<platform::SecretStore> m_secrets;
    std::unique_ptr<shell::FavouritesFile> m_favourites;
    std::unique_ptr<ConnectModel> m_connect;
};

} // namespace qo::tools::ui
