// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's show sequence: the first run turns the stored configuration into the windows'
// live state in a fixed order; later shows run a short branch.
#pragma once

#include "avatars/prop_record.h"
#include "common/chat_log.h"
#include "common/settings_store.h"
#include "shell/caption_file.h"
#include "shell/settings_file.h"
#include "shell/shell_state.h"
#include "shell/startup_logs.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>
#include <optional>

namespace qo::shell {

// What the sequence asks of the windows and of other parts of the client.
class ShowHost {
public:
    virtual ~ShowHost() = default;
    virtual void showLogWindow() = 0;
    // A log window of its own loses its stay-on-top style.
    virtual void makeLogWindowNormal() = 0;
    // An input box: the answer, or nothing for Cancel. `masked` hides the typing.
    virtual std::optional<QByteArray> askText(const QByteArray &caption, const QByteArray &prompt, bool masked) = 0;
    // The connect window's edits from record 0.
    virtual void fillConnectWindow(const QByteArray &name, bool trusted, const QByteArray &password,
                                   const QByteArray &server, int port, int mediaPort) = 0;
    // Log window: icons hidden, placed at (left, top).
    virtual void placeLogWindow(int left, int top) = 0;
    virtual void setMainWindowSize(int width, int height) = 0;
    // The desktop icon of a first start.
    virtual void addShortcut() = 0;
    // Makes this program the handler of `scheme` links; the platform layer forms the command.
    virtual void registerUrlScheme(const QByteArray &description, const QByteArray &scheme, const QString &programPath) = 0;
    virtual void setPropsWindowHeight(int height) = 0;
    virtual void placeChatPanels(int controlsTop, int roomTop) = 0;
    // MP3Dirs.txt into the main window's folder grid.
    virtual void loadMp3Dirs() = 0;
    virtual void hideWindows(const QList<QByteArray> &names) = 0;
    virtual void setRadioStations(const QList<QPair<QByteArray, QByteArray>> &stations) = 0;
    virtual void dispatchUrl(const QByteArray &url) = 0;
    // The start-up script's text into the main window's memo, run as a client script.
    virtual void runClientScript(const QByteArray &source) = 0;
    virtual void updateTaskButtons() = 0;
    // A macro strip's picture: the first prop of macro `slot` (1..10), or nothing for an empty one.
    virtual void drawAvMacroStrip(int slot, const std::optional<avatars::PropRec> &prop) = 0;
    // The parental lock's outcome: the main tick may do its full work, or (three wrong answers)
    // the client is locked down until the tick halts it.
    virtual void unlockMainWindow() = 0;
    virtual void lockDown() = 0;
    virtual SettingsHooks &settingsHooks() = 0;
    virtual CaptionTarget &captionTarget() = 0;
    virtual QString programPath() const = 0; // the executable's full path
    // The command the desktop runs for qoc links now (read again after a registration).
    virtual QString qocHandler() const = 0;
    virtual QByteArray hardwareId() const = 0;
};

// The five built-in radio stations, used while "radiolist.txt" is missing.
QList<QPair<QByteArray, QByteArray>> builtInRadioStations();

class ShowSequence {
public:
    ShowSequence(ShellState &state, SettingsStore &store, StartupLog &log, ChatLog &chat, ShowHost &host);

    // The first run in full, later runs the short branch.
    void run(const QStringList &parameters);

    const HintTexts &hintTexts() const { return m_hints; }

private:
    void firstRun(const QStringList &parameters);
    void shortBranch(const QStringList &parameters);
    void askFirstName();
    void fillConnectWindow();
    void readSettingsOrRegister();
    // False when the lock failed: nothing else of the show runs.
    bool parentalLock();
    void placeControls();
    void urlHandlerCheck();
    void startupScript();
    void avMacros();
    void radioStations();
    void commandLineLink(const QStringList &parameters);

    ShellState &m_state;
    SettingsStore &m_store;
    StartupLog &m_log;
    ChatLog &m_chat;
    ShowHost &m_host;
    HintTexts m_hints;
};

} // namespace qo::shell
