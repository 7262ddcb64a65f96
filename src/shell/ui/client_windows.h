// SPDX-License-Identifier: GPL-3.0-or-later
// The client's 19 windows: created in their fixed order, each logged to the application start-up
// log, the main window's creation running inside the first row; reached through typed accessors.
// The stored window places, the caption strip and the log's font follow the live settings.
#pragma once

#include "common/settings_store.h"
#include "shell/main_creation.h"
#include "shell/shell_state.h"
#include "shell/startup_logs.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace qo::avatars::ui {
class AVEditorForm;
class AVImporterForm;
class NamedAVMacrosForm;
class PropsForm;
} // namespace qo::avatars::ui
namespace qo::scripting::ui {
class ScriptEditorForm;
}
namespace qo::tools::ui {
class GamesForm;
class ToursForm;
}

namespace qo::shell::ui {

using avatars::ui::AVEditorForm;
using tools::ui::GamesForm;
using tools::ui::ToursForm;
using avatars::ui::AVImporterForm;
using avatars::ui::NamedAVMacrosForm;
using avatars::ui::PropsForm;

class AuthenticateForm;
class BuddiesForm;
class ConnectForm;
class MainWindow;
class LogWindow;
class RoomEditorForm;
class RoomListForm;
class SetupWindow;
class SoundsForm;
class UserListForm;
class UserProfileForm;

// The log window (object name "LogForm", with "LogRichEdit" and "TaskSpeedButton1..8"), made as the
// second window; `separate` is the settings file's LOGWINDOWSEPERATE.
using LogWindowFactory = std::function<LogWindow *(QWidget *mainWindow, bool separate)>;
using SetupFormFactory = std::function<SetupWindow *(SettingsStore &store, StartupLog &log)>;
// The server administration window (object name "SystemAdminForm").
using AdminWindowFactory = std::function<QWidget *()>;
// The AV editor, made as the fifth window over the client's services.
using AvEditorFactory = std::function<AVEditorForm *()>;
using RoomEditorFactory = std::function<RoomEditorForm *()>;
// The script editor (object name "vseditor"), made as the eleventh window.
using ScriptEditorFactory = std::function<scripting::ui::ScriptEditorForm *()>;

// The tool windows built over their models, made in their rows by these; set before
// createWindows().
struct ToolWindowFactories {
    std::function<GamesForm *()> games;
    std::function<ToursForm *()> tours;
};
// The props window (its sets opened as it is made) and the named AV macros window.
using PropsFormFactory = std::function<PropsForm *()>;
using NamedAvFormFactory = std::function<NamedAVMacrosForm *()>;
using ImporterFactory = std::function<AVImporterForm *()>;

class ClientWindows {
public:
    ClientWindows(AppStartupLog &appLog, StartupLog &startupLog, ShellState &state, SettingsStore &store,
                  LogWindowFactory makeLogWindow, SetupFormFactory makeSetupWindow,
                  AdminWindowFactory makeAdminWindow, AvEditorFactory makeAvEditor,
                  RoomEditorFactory makeRoomEditor);
    ~ClientWindows();
    ClientWindows(const ClientWindows &) = delete;
    ClientWindows &operator=(const ClientWindows &) = delete;

    enum class Start {
        Running,
        Refused, // too old a system or too small a desktop: the start-up log says why
        Failed,  // a step or a window failed: `error` says which
    };
    // The 19 windows in table order; the main window's creation runs inside row 1 over `host`.
    Start createWindows(CreationHost &host, QString *error);
    void setToolWindowFactories(ToolWindowFactories factories) { m_tools = std::move(factories); }
    // The avatar windows over the client's services; set before createWindows.
    void setAvatarWindowFactories(PropsFormFactory makeProps, NamedAvFormFactory makeNamedAvs,
                                  ImporterFactory makeImporter);

    MainWindow *mainWindow() const { return m_mainWindow; }
    LogWindow *logForm() const { return m_logForm; }
    RoomListForm *roomListForm() const { return m_roomListForm; }
    UserListForm *userListForm() const { return m_userListForm; }
    AVEditorForm *avEditorForm() const { return m_avEditorForm; }
    GamesForm *gamesForm() const { return m_gamesForm; }
    UserProfileForm *userProfileForm() const { return m_userProfileForm; }
    ToursForm *toursForm() const { return m_toursForm; }
    NamedAVMacrosForm *namedAvMacrosForm() const { return m_namedAvMacrosForm; }
    BuddiesForm *buddiesForm() const { return m_buddiesForm; }
    scripting::ui::ScriptEditorForm *scriptEditor() const { return m_scriptEditor; }
    QWidget *systemAdminForm() const { return m_systemAdminForm; }
    AVImporterForm *avImporterForm() const { return m_avImporterForm; }
    ConnectForm *connectForm() const { return m_connectForm; }
    PropsForm *propsForm() const { return m_propsForm; }
    SetupWindow *setupForm() const { return m_setupForm; }
    SoundsForm *soundsForm() const { return m_soundsForm; }
    RoomEditorForm *roomEditorForm() const { return m_roomEditorForm; }
    AuthenticateForm *authenticateForm() const { return m_authenticateForm; }

    // Set before createWindows; without one the script editor's row fails.
    void setScriptEditorFactory(ScriptEditorFactory make) { m_makeScriptEditor = std::move(make); }

    // A window by the object name a file gives (the caption file, stored window places); null for
    // a name no window has.
    QWidget *window(const QByteArray &name) const;
    // Writes every stored window's place, and the main window's size, back into the store.
    void storeWindowPlaces(SettingsStore &store) const;
    QList<QByteArray> windowNames() const; // in creation order
    QList<QWidget *> all() const;          // in creation order
    // "Window.Control" of the caption file: the control of that window by object name.
    QWidget *control(const QByteArray &qualified) const;

private:
    template <typename W, typename Make>
    bool createRow(const char *before, const char *failure, W *&slot, Make make, QString *error);
    void bindStoreToWindows();
    void applyStored(Setting changed);

    AppStartupLog &m_appLog;
    StartupLog &m_log;
    ShellState &m_state;
    SettingsStore &m_store;
    LogWindowFactory m_makeLogWindow;
    SetupFormFactory m_makeSetupWindow;
    AdminWindowFactory m_makeAdminWindow;
    AvEditorFactory m_makeAvEditor;
    RoomEditorFactory m_makeRoomEditor;
    ScriptEditorFactory m_makeScriptEditor;
    ToolWindowFactories m_tools;
    PropsFormFactory m_makePropsForm;
    NamedAvFormFactory m_makeNamedAvForm;
    ImporterFactory m_makeImporter;

    // Created in table order; owned here (top-level windows), deleted in reverse.
    std::vector<std::unique_ptr<QWidget>> m_windows;
    MainWindow *m_mainWindow = nullptr;
    LogWindow *m_logForm = nullptr;
    RoomListForm *m_roomListForm = nullptr;
    UserListForm *m_userListForm = nullptr;
    AVEditorForm *m_avEditorForm = nullptr;
    GamesForm *m_gamesForm = nullptr;
    UserProfileForm *m_userProfileForm = nullptr;
    ToursForm *m_toursForm = nullptr;
    NamedAVMacrosForm *m_namedAvMacrosForm = nullptr;
    BuddiesForm *m_buddiesForm = nullptr;
    scripting::ui::ScriptEditorForm *m_scriptEditor = nullptr;
    QWidget *m_systemAdminForm = nullptr;
    AVImporterForm *m_avImporterForm = nullptr;
    ConnectForm *m_connectForm = nullptr;
    PropsForm *m_propsForm = nullptr;
    SetupWindow *m_setupForm = nullptr;
    SoundsForm *m_soundsForm = nullptr;
    RoomEditorForm *m_roomEditorForm = nullptr;
    AuthenticateForm *m_authenticateForm = nullptr;
};

} // namespace qo::shell::ui
