// SPDX-License-Identifier: GPL-3.0-or-later
// The main tick: the client's housekeeping loop beside the window message loop, run by the main
// window's timer. Every step runs on every tick, in order; other code never calls the tick but sets
// the flags and countdowns it consumes. Headless: the windows and the connection are reached through
// the two interfaces below, the rest through the client's context.
#pragma once

#include "common/prompts.h"
#include "common/settings_store.h"
#include "connection/client_context.h"
#include "connection/own_avatar.h"
#include "connection/session_state.h"
#include "connection/tick_requests.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace qo::shell {

// The tick's own variables; first values as the main window's creation gives them.
struct TickState {
    int byeCloseCountdown = -1;      // GoodNightCountdown
    int byeDisconnectCountdown = -1; // GoodByeCountdown
    QByteArray rerequestFile;
    bool parentalLockFailed = false;
    int parentalExitCountdown = -1;
    bool mainWindowUnlocked = false;
    int startupCounter = 50;
    int updateCheckCountdown = 25;
    int mp3PromptCountdown = 10;
    int propsPanelTop = -200;
    int interval = 100;              // ms
    QByteArray tickStatusText;
    QByteArray lastTimeStamp;

    // Automatic timing: running averages in milliseconds.
    std::uint32_t frameSum = 0, frameCount = 0, frameAverage = 0;
    std::uint32_t tickSum = 0, tickCount = 0, tickAverage = 0;
    std::uint32_t mark = 0, midMark = 0;
};

// What the tick does with the connection; the connection core implements it.
class TickConnection {
public:
    virtual ~TickConnection() = default;
    virtual void startReader() = 0;
    virtual bool isOpen() const = 0;
    virtual void disconnect() = 0;
    // Connects to the session's server and signs on; `done` runs later, on the main thread.
    virtual void connect(std::function<void(bool ok, const QString &error)> done) = 0;
};

// What the tick asks of the windows and the other families; the composition root implements it.
class TickHost {
public:
    virtual ~TickHost() = default;
    // A step of the start-up log "QoStartUpLog.txt": the milliseconds since the start, then `text`.
    virtual void startupLog(const QByteArray &text) = 0;
    // The start-up log's debug line.
    virtual void debugLog(const QByteArray &text) = 0;
    // The good night: the main window's normal close. The good bye: the connect window's Sign Off.
    virtual void closeMainWindow() = 0;
    virtual void clickSignOff() = 0;
    // The third wrong parental lock answer, ten ticks on: the process ends at once, without the
    // shutdown sequence.
    virtual void haltProcess() = 0;
    // A download to ask for again (the installer's, or a media file not in the media folder).
    virtual void rerequestDownload(const QByteArray &file) = 0;
    // The chat line white while I whisper to someone, else in the colour scheme's colours.
    virtual void showWhispering(bool whispering) = 0;
    virtual void playRoomVideo() = 0;
    virtual void stopRoomVideo() = 0;
    // The connect window's DirStatus label.
    virtual void showDirStatus(const QByteArray &text) = 0;
    // The settings window's StopWatch: the time since the main window was made, "hh:mm:ss".
    virtual void showStopwatch() = 0;
    // "TIME STAMP: " + the time, in the log's time stamp colour.
    virtual void addTimeStamp(const QByteArray &line) = 0;
    virtual void startUpdateCheck() = 0;
    // The start-up's windows: the About box out of view, the connect, log and props windows at
    // their sizes, the welcome screen.
    virtual void showStartupWindows() = 0;
    // While not connected: the connect window, and its directory loaded when that is asked for.
    virtual void showConnectWindow() = 0;
    // The AV importer's live preview, while it shows and loads no picture.
    virtual void refreshImporterPreview() = 0;
    // "Do you want to load mp3s/wavs/wmas?" (when AskAutoListMP3s asks it), and the MP3 list.
    virtual void offerMp3List() = 0;
    virtual void setLogCaption(const QByteArray &caption) = 0;
    // A connect begins: the windows and the room lose what the last server gave them.
    virtual void resetForConnect() = 0;
    // One frame of the room view; true when it drew.
    virtual bool runFrame() = 0;
    // The tick's new interval: the timer, GaugeBar1 and TimerInterval.
    virtual void setTimerInterval(int ms) = 0;
    // TransferStatusDisplay shows the last tick's duration.
    virtual void showTickStatus(const QByteArray &text) = 0;
    // The room's script from the server's media folder; nothing when the file is missing.
    virtual std::optional<QByteArray> loadRoomScript() = 0;
};

class MainTick {
public:
    // The context's settings are the live store; every step reads it when it runs.
    MainTick(connection::ClientContext &ctx, TickConnection &connection, TickHost &host,
             connection::OwnAvatar &own, Prompts &prompts);

    TickState &state() { return m_state; }
    connection::TickRequests &requests() { return m_ctx.tick; }
    const TickState &state() const { return m_state; }

    // One run of the timer handler.
    void tick();

private:
    std::uint32_t now() const;
    void chat(QByteArrayView text);
    void send(QByteArrayView tag, QByteArrayView payload, const char *errorPrefix);
    void slidePropsPanel();
    void byeCountdowns();
    void connectedSteps();
    void videoCountdowns();
    void reconnectCountdown();
    void arrivalMacro();
    void timeStamps();
    void startupSequence();
    void mp3Prompt();
    void connectStep();
    void pingStep();
    void timingStep();
    void roomScriptStep();
    void after(int ms, std::function<void()> fn);

    connection::ClientContext &m_ctx;
    connection::SessionState &m_session;
    connection::TickRequests &m_requests;
    const SettingsStore &m_settings;
    TickConnection &m_connection;
    TickHost &m_host;
    connection::OwnAvatar &m_own;
    Prompts &m_prompts;
    TickState m_state;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // timers outliving the tick do nothing
};

} // namespace qo::shell
