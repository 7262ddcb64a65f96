// SPDX-License-Identifier: GPL-3.0-or-later
// The main tick: the client's housekeeping loop beside the window message loop, run by the main
// window's timer. Every step runs on every tick, in order; other code never calls the tick but sets
// the flags and countdowns it consumes. Headless: windows, the connection and scripts are reached
// through hooks, and the clock is injectable.
#pragma once

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/settings_store.h"
#include "connection/script_host.h"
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

struct TickHooks {
    ChatLog *chat = nullptr;
    LineSender *sender = nullptr;
    connection::ScriptHost *scripts = nullptr;
    std::function<std::uint32_t()> clock;                  // ms; qo::tickCount by default
    std::function<QByteArray()> wallTime;                  // "hh:mm:ss"
    std::function<void(int ms, std::function<void()>)> after; // ordered timers; QTimer by default
    std::function<void(const QByteArray &)> startupLog;    // "QoStartUpLog.txt", ms prefix included
    std::function<void(const QByteArray &)> debugLog;
    std::function<void()> closeMainWindow;
    std::function<void()> clickSignOff;
    std::function<void()> haltProcess;
    std::function<void(const QByteArray &file)> rerequestDownload; // step 4
    std::function<void(bool white)> whisperInputColour;
    std::function<int()> whisperCount;
    std::function<void()> stopVideo;
    std::function<void()> startVideo;
    std::function<void(const QByteArray &)> showDirStatus;
    std::function<void(int slot)> wearAvMacro;             // 1..10
    std::function<void(const QByteArray &script)> runScriptText;
    std::function<void()> showStopwatch;
    std::function<void(const QByteArray &)> timeStamp;      // the log line, in its colour
    std::function<void()> startUpdateCheck;
    std::function<void()> startReader;
    std::function<void()> startupWindows;                  // 15.2-15.4
    std::function<void()> showConnectWindow;               // 15.5-15.6, when not connected
    std::function<bool()> isOpen;                          // the TCP connection
    std::function<void()> importerPreview;
    std::function<void()> mp3Prompt;
    std::function<void(const QByteArray &)> setLogCaption;
    std::function<void()> scanForMissingProps;
    std::function<void()> resetForConnect;                 // 20.1-20.3: windows, room view, flags
    std::function<void()> disconnect;                      // 20.4
    // 20.5: the connect call; `done` runs later, on the main thread.
    std::function<void(std::function<void(bool ok, const QString &error)> done)> connect;
    std::function<void(const QString &)> messageBox;
    std::function<bool()> frame;                           // 2.110; true when it drew
    std::function<void(int ms)> setInterval;
    std::function<void(const QByteArray &)> showTickStatus;
    std::function<std::optional<QByteArray>()> loadRoomScript;   // Media/<server>/<script>.pas
    std::function<std::optional<QByteArray>()> loadArriveScript; // Scripts/ArriveRoom.pas
};

class MainTick {
public:
    // `settings` is the live store; every step reads it when it runs.
    MainTick(connection::SessionState &session, connection::TickRequests &requests, const SettingsStore &settings,
             TickHooks hooks);

    TickState &state() { return m_state; }
    connection::TickRequests &requests() { return m_requests; }
    const TickState &state() const { return m_state; }

    // One run of the timer handler.
    void tick();

private:
    std::uint32_t now() const;
    void chat(QByteArrayView text);
    void send(QByteArrayView tag, QByteArrayView payload, const char *errorPrefix);
    void slidePropsPanel();
    void reconnectCountdown();
    void arrivalMacro();
    void timeStamps();
    void startupSequence();
    void connectStep();
    void pingStep();
    void timingStep();
    void roomScriptStep();
    void after(int ms, std::function<void()> fn);

    connection::SessionState &m_session;
    connection::TickRequests &m_requests;
    const SettingsStore &m_settings;
    TickHooks m_hooks;
    TickState m_state;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // timers outliving the tick do nothing
};

} // namespace qo::shell
