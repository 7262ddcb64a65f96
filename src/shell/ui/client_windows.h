// SPDX-License-Identifier: GPL-3.0-or-later
// The client's windows and the start and close around them: creates the 19 windows in their
// fixed order (logging each to the application start-up log), runs the main window's creation,
// first show and close through the headless sequences, and answers their requests on the windows.
#pragma once

#include "common/line_sender.h"
#include "common/settings_store.h"
#include "connection/string_cipher.h"
#include "platform/process_exit.h"
#include "shell/caption_file.h"
#include "shell/client_scripts.h"
#include "shell/main_creation.h"
#include "shell/settings_file.h"
#include "shell/shell_state.h"
#include "shell/show_sequence.h"
#include "shell/shutdown_sequence.h"
#include "shell/startup_logs.h"
#include "shell/url_dispatcher.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace qo::shell::ui {

class Form1;
class LogForm;
class ConnectForm;
class SoundsForm;
class AVEditorForm;
class PropsForm;
class SetupWindow;

// Other parts of the client and the desktop, each replaceable in tests; empty ones fall back to
// the defaults said.
struct ClientServices {
    UrlDispatcher *dispatcher = nullptr;    // none: links are dropped
    ClientScriptRunner *scripts = nullptr;  // none: start-up scripts do not run
    LineSender *sender = nullptr;           // none: "not connected"
    ChatLog *chat = nullptr;                // the chat log; none: the plain log window's own
    // The log window (object name "LogForm", with "LogRichEdit" and "TaskSpeedButton1..8"), made
    // as the second window; `separate` is the settings file's LOGWINDOWSEPERATE. None: a plain one.
    std::function<QWidget *(QWidget *mainWindow, bool separate)> makeLogWindow;
    platform::ProcessExit *exit = nullptr;  // none: the real _exit
    std::function<QByteArray()> hardwareId; // none: "00000000"
    std::function<QString()> qocHandler;    // none: the xdg-mime look-up
    std::function<void(const QByteArray &, const QByteArray &, const QString &)> registerUrlScheme; // none: the desktop entry
    // Input box: the answer or nothing (Cancel). None: QInputDialog.
    std::function<std::optional<QByteArray>(const QByteArray &caption, const QByteArray &prompt, bool masked)> askText;
    // Yes / No question. None: QMessageBox.
    std::function<bool(const QByteArray &question)> askYes;
    // The start-up log after a refusal, and a fatal start error. None: stderr plus the desktop's
    // viewer / a message box.
    std::function<void(const QString &logPath)> showRefusal;
    std::function<void(const QString &message)> reportFatal;
};

using SetupFormFactory = std::function<SetupWindow *(SettingsStore &store, StartupLog &log)>;

class ClientWindows : public CreationHost,
                      public ShowHost,
                      public ShutdownHost,
                      public CaptionTarget,
                      public SettingsHooks {
public:
    // `store` is the live settings, made before the windows by the connection core's owner.
    ClientWindows(AppStartupLog &appLog, SettingsStore &store, SetupFormFactory setupFactory, ClientServices services,
                  QStringList parameters, QString programPath, std::uint64_t startupAvailPhys);
    ~ClientWindows() override;

    enum class Start { Running, Refused, Failed };
    // The 19 windows in table order; the main window's creation runs inside row 1.
    Start createWindows();
    // show() of the main window, then the first show sequence.
    void showMainWindow();
    // The hand-off text from a second start (WndProc's message 1025).
    void handOff(const QByteArray &text);

    ShellState &state() { return m_state; }
    SettingsStore &store() { return m_store; }
    StartupLog &startupLog() { return m_log; }
    ShutdownLog &shutdownLog() { return m_shutdownLog; }
    Form1 *form1() const { return m_form1; }
    QWidget *logForm() const { return m_logForm; }
    ConnectForm *connectForm() const { return m_connectForm; }
    ChatLog &chat() { return *m_chat; }
    SetupWindow *setupForm() const { return m_setupForm; }
    QWidget *window(const QByteArray &name) const;
    QList<QByteArray> windowNames() const; // in creation order
    // The caption file's hint texts by key, once the first show has read it; none before.
    const HintTexts *hintTexts() const { return m_show ? &m_show->hintTexts() : nullptr; }
    const connection::StringCipher &babylon5() const { return m_babylon5; }
    const connection::StringCipher &babylon4() const { return m_babylon4; }

    // CreationHost
    ScreenFacts screen() const override;
    QString qocHandler() const override;
    bool openMessageMap() override;
    void setTimerEnabled(bool on) override;
    void upgradeDefaultAvAndReadme() override;
    void generateCipherKeys() override;
    void cacheDefaultAv() override;

    // ShowHost
    void showLogWindow() override;
    void makeLogWindowNormal() override;
    std::optional<QByteArray> askText(const QByteArray &caption, const QByteArray &prompt, bool masked) override;
    void fillConnectWindow(const QByteArray &name, bool trusted, const QByteArray &password, const QByteArray &server,
                           int port, int mediaPort) override;
    void placeLogWindow(int left, int top) override;
    void setMainWindowSize(int width, int height) override;
    void addShortcut() override;
    void registerUrlScheme(const QByteArray &description, const QByteArray &scheme, const QString &programPath) override;
    void setPropsWindowHeight(int height) override;
    void placeChatPanels(int controlsTop, int roomTop) override;
    void loadMp3Dirs() override;
    void hideWindows(const QList<QByteArray> &names) override;
    void setRadioStations(const QList<QPair<QByteArray, QByteArray>> &stations) override;
    void dispatchUrl(const QByteArray &url) override;
    void runClientScript(const QByteArray &source) override;
    SettingsHooks &settingsHooks() override { return *this; }
    CaptionTarget &captionTarget() override { return *this; }
    QString programPath() const override { return m_programPath; }
    QByteArray hardwareId() const override;

    // ShutdownHost
    void stopTimer() override;
    bool saveTtsAliases(QString *error) override;
    void storeWindowPlaces(SettingsStore &store) override;
    QList<QByteArray> mp3Folders() const override;
    bool saveBuddies(QString *error) override;
    bool saveRadioStations(QString *error) override;
    void closeHandOffSocket() override;

    // CaptionTarget
    void setCaption(const QByteArray &control, const QByteArray &text) override;
    void setHint(const QByteArray &control, const QByteArray &text) override;
    int taskButtonTask(int n) const override;

    // SettingsHooks
    void updateTaskButtons() override;
    void applyColorScheme() override;
    void setTimerInterval(int ms) override;
    void lockValueUnreadable() override;

private:
    template <typename Make>
    bool createRow(const char *before, const char *failure, Make make);
    void bindStoreToWindows();
    void applyStored(Setting setting);
    bool closeQuery();
    void close();
    QWidget *control(const QByteArray &qualified) const;

    AppStartupLog &m_appLog;
    SetupFormFactory m_setupFactory;
    ClientServices m_services;
    QStringList m_parameters;
    QString m_programPath;
    ShellState m_state;
    SettingsStore &m_store;
    StartupLog m_log;
    ShutdownLog m_shutdownLog;
    std::unique_ptr<ShowSequence> m_show;
    std::unique_ptr<ShutdownSequence> m_shutdown;
    std::unique_ptr<platform::ProcessExit> m_realExit;
    std::unique_ptr<LineSender> m_noSender;
    std::unique_ptr<ChatLog> m_noChat;
    ChatLog *m_chat = nullptr;
    mutable std::optional<QString> m_qocHandler; // read once: the header and the show both need it
    connection::StringCipher m_babylon5;
    connection::StringCipher m_babylon4;

    // Created in table order; owned here (top-level windows), deleted in reverse.
    std::vector<std::unique_ptr<QWidget>> m_windows;
    Form1 *m_form1 = nullptr;
    QWidget *m_logForm = nullptr;
    ConnectForm *m_connectForm = nullptr;
    SoundsForm *m_soundsForm = nullptr;
    AVEditorForm *m_avEditorForm = nullptr;
    PropsForm *m_propsForm = nullptr;
    SetupWindow *m_setupForm = nullptr;
};

} // namespace qo::shell::ui
