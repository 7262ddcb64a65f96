// SPDX-License-Identifier: GPL-3.0-or-later
// The 26 steps of the main tick.
#include "shell/main_tick.h"

#include "common/clock.h"
#include "scripting/room_script_start.h"

#include <QTime>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace qo::shell {

namespace {

constexpr int kMinInterval = 100;
constexpr int kMaxInterval = 750;
constexpr int kPingReload = 100;

// Keeps a running average of durations over a decaying window of 20..40 samples.
void addSample(std::uint32_t &sum, std::uint32_t &count, std::uint32_t &average, std::uint32_t ms)
{
    sum += ms;
    ++count;
    average = sum / count;
}

void decay(std::uint32_t &sum, std::uint32_t &count)
{
    if (count > 40) {
        count = 20;
        sum /= 2;
    }
}

} // namespace

MainTick::MainTick(connection::SessionState &session, connection::TickRequests &requests, const SettingsStore &settings,
                   TickHooks hooks)
    : m_session(session), m_requests(requests), m_settings(settings), m_hooks(std::move(hooks))
{
}

std::uint32_t MainTick::now() const
{
    return m_hooks.clock ? m_hooks.clock() : tickCount();
}

void MainTick::chat(QByteArrayView text)
{
    if (m_hooks.chat)
        m_hooks.chat->addChatLine(text);
}

void MainTick::send(QByteArrayView tag, QByteArrayView payload, const char *errorPrefix)
{
    QString error;
    const bool ok = m_hooks.sender && m_hooks.sender->sendLine(tag, payload, &error);
    if (!ok && errorPrefix)
        chat(QByteArray(errorPrefix) + error.toLocal8Bit());
}

void MainTick::after(int ms, std::function<void()> fn)
{
    if (m_hooks.after)
        m_hooks.after(ms, std::move(fn));
    else
        QTimer::singleShot(ms, [alive = std::weak_ptr<int>(m_alive), fn = std::move(fn)] {
            if (!alive.expired())
                fn();
        });
}

void MainTick::tick()
{
    TickState &s = m_state;
    // 1.
    const std::uint32_t start = now();
    // 2.
    slidePropsPanel();
    // 3.
    if (s.byeCloseCountdown > 0)
        --s.byeCloseCountdown;
    if (s.byeCloseCountdown == 0) {
        s.byeCloseCountdown = -1;
        if (m_hooks.closeMainWindow)
            m_hooks.closeMainWindow();
    }
    if (s.byeDisconnectCountdown > 0)
        --s.byeDisconnectCountdown;
    if (s.byeDisconnectCountdown == 0) {
        s.byeDisconnectCountdown = -1;
        if (m_hooks.clickSignOff)
            m_hooks.clickSignOff();
    }
    // 4.
    if (m_session.connected) {
        if (!s.rerequestFile.isEmpty() && m_hooks.rerequestDownload)
            m_hooks.rerequestDownload(std::exchange(s.rerequestFile, {}));
        if (m_settings.checked(Setting::RunInDebugMode) && m_hooks.debugLog)
            m_hooks.debugLog(QByteArray("Anim Timer: ") + (m_hooks.wallTime ? m_hooks.wallTime() : QByteArray()));
        if (m_settings.checked(Setting::WhisperModeInTextBox) && m_hooks.whisperInputColour)
            m_hooks.whisperInputColour(m_hooks.whisperCount && m_hooks.whisperCount() > 0);
    }
    // 5.
    s.mark = now();
    if (s.parentalLockFailed) {
        --s.parentalExitCountdown;
        if (s.parentalExitCountdown == 0 && m_hooks.haltProcess)
            m_hooks.haltProcess();
    }
    // 6.
    if (s.mainWindowUnlocked) {
        const bool afterStartup = s.startupCounter < 0;
        // 7.
        reconnectCountdown();
        // 8.
        if (m_requests.videoStopCountdown > 0)
            --m_requests.videoStopCountdown;
        if (m_requests.videoStopCountdown == 0) {
            m_requests.videoStopCountdown = -1;
            if (m_hooks.stopVideo)
                m_hooks.stopVideo();
        }
        if (m_requests.videoStartCountdown > 0)
            --m_requests.videoStartCountdown;
        if (m_requests.videoStartCountdown == 0) {
            m_requests.videoStartCountdown = -1;
            if (m_hooks.startVideo)
                m_hooks.startVideo();
        }
        // 9.
        if (!m_requests.dirStatusText.isEmpty() && m_hooks.showDirStatus)
            m_hooks.showDirStatus(m_requests.dirStatusText);
        // 10.
        arrivalMacro();
        // 11.
        if (afterStartup && m_hooks.showStopwatch)
            m_hooks.showStopwatch();
        // 12.
        timeStamps();
        // 13.
        if (m_requests.updateDirsPending) {
            m_requests.updateDirsPending = false;
            send("[UPDATEDIRS]", {}, nullptr);
        }
        // 14.
        if (s.updateCheckCountdown > -1) {
            --s.updateCheckCountdown;
            if (s.updateCheckCountdown == 0 && m_settings.checked(Setting::CheckForUpdates) &&
                m_hooks.startUpdateCheck)
                m_hooks.startUpdateCheck();
        }
        // 15.
        startupSequence();
        // 16.
        if (s.startupCounter < 0 && m_hooks.importerPreview)
            m_hooks.importerPreview();
        // 17.
        if (s.mp3PromptCountdown > 0) {
            --s.mp3PromptCountdown;
            if (s.mp3PromptCountdown == 0) {
                s.mp3PromptCountdown = -1;
                if (m_hooks.mp3Prompt)
                    m_hooks.mp3Prompt();
            }
        }
        // 18. No media player reports playing here, so the caption is the plain one.
        if (!m_session.shuttingDown && s.startupCounter < 0 && m_hooks.setLogCaption)
            m_hooks.setLogCaption("Log");
        // 19.
        if (!m_requests.pendingPropScan.isEmpty()) {
            m_requests.pendingPropScan.clear();
            if (m_hooks.scanForMissingProps)
                m_hooks.scanForMissingProps();
        }
        s.midMark = now();
        // 20.
        if (m_session.connectRequested)
            connectStep();
        // 21.
        s.mark = now();
        pingStep();
        const bool running = !m_session.shuttingDown && s.startupCounter < 0;
        // 22.
        if (running && m_hooks.frame && m_hooks.frame())
            addSample(s.frameSum, s.frameCount, s.frameAverage, now() - s.midMark);
        // 23.
        if (running && !m_requests.pendingJailName.isEmpty())
            send("[TIME OUT  ] ", std::exchange(m_requests.pendingJailName, {}), nullptr);
        // 24.
        if (running)
            timingStep();
        // 25.
        if (m_requests.roomScriptLoadPending)
            roomScriptStep();
    }
    // 26.
    s.tickStatusText = "Anim[" + QByteArray::number(now() - start) + "]";
}

void MainTick::slidePropsPanel()
{
    int &top = m_state.propsPanelTop;
    if (top >= 590 && top <= 690 && top % 10 == 0)
        top += 10;
    else if (top == 700)
        top = -200;
    else if (top >= 598 && top <= 698 && top % 10 == 8)
        top -= 10; // the slide up starts at 698, the top the open button sets
    else if (top == 588)
        top = 578;
}

void MainTick::reconnectCountdown()
{
    int &c = m_session.reconnectCountdown;
    if (c > 0) {
        --c;
        if (c == 20 && m_settings.checked(Setting::AutoReconnect))
            chat("Standby..");
        if (c == 10 && m_settings.checked(Setting::AutoReconnect))
            chat("Will Auto Reconnect...");
    }
    if (c == 0) {
        c = -1;
        // The attempt limit is checked where a loss starts the countdown, so that a live
        // connection never carries an expected-disconnect mark.
        ++m_session.reconnectAttempts;
        if (m_settings.checked(Setting::AutoReconnect)) {
            m_session.reconnectPending = true;
            m_session.connectRequested = true;
        }
    }
}

void MainTick::arrivalMacro()
{
    int &c = m_requests.arrivalMacroCountdown;
    if (c >= 0)
        --c;
    if (c != -1)
        return;
    c = -2;
    const QByteArray macro = m_settings.text(Setting::ArrivalAVMacro).trimmed().toUpper();
    if (!macro.isEmpty()) {
        for (int i = 1; i <= 10; ++i) {
            const QByteArray n = QByteArray::number(i);
            if (macro == "F" + n || macro == n) {
                if (m_hooks.wearAvMacro)
                    m_hooks.wearAvMacro(i);
                break;
            }
        }
    }
    if (m_settings.checked(Setting::PopInEffect) && m_hooks.runScriptText)
        m_hooks.runScriptText("var S : String; begin S:=ScriptArgString; popin; end.");
}

void MainTick::timeStamps()
{
    if (!m_settings.checked(Setting::TimeStampLog) || !m_hooks.wallTime)
        return;
    const QByteArray time = m_hooks.wallTime();
    const qsizetype colon = time.indexOf(':');
    if (colon < 0 || colon + 2 >= time.size())
        return;
    const char digit = time[colon + 2];
    const QByteArray upTo = time.left(colon + 3);
    if ((digit == '0' || digit == '5') && upTo != m_state.lastTimeStamp) {
        m_state.lastTimeStamp = upTo;
        if (m_hooks.timeStamp)
            m_hooks.timeStamp("TIME STAMP: " + time);
    }
}

void MainTick::startupSequence()
{
    TickState &s = m_state;
    if (s.startupCounter <= -1)
        return;
    --s.startupCounter;
    if (s.startupCounter != 0)
        return;
    s.startupCounter = -1;
    auto log = [this](const char *text) {
        if (m_hooks.startupLog)
            m_hooks.startupLog(QByteArray::number(now()) + text);
    };
    log(" Starting TCP Read Thread...");
    if (m_hooks.startReader)
        m_hooks.startReader();
    log(" Started TCP Read Thread...");
    if (m_settings.checked(Setting::EnableWebSpots))
        chat("Note: Web Spots are enabled.");
    if (m_hooks.startupWindows)
        m_hooks.startupWindows();
    const bool open = m_hooks.isOpen && m_hooks.isOpen();
    if (!open && m_hooks.showConnectWindow)
        m_hooks.showConnectWindow();
    log(" Loading Initial Directory...");
}

void MainTick::connectStep()
{
    TickState &s = m_state;
    // 20.1-20.3
    m_requests.roomScriptLoadPending = false;
    if (m_hooks.resetForConnect)
        m_hooks.resetForConnect();
    s.frameSum = s.frameCount = s.frameAverage = 0;
    s.tickSum = s.tickCount = s.tickAverage = 0;
    m_session.connectRequested = false;
    // 20.4: good-bye on a connection that is still open.
    if (m_hooks.isOpen && m_hooks.isOpen())
        send("[BYE       ]", {}, "");
    if (m_hooks.disconnect)
        m_hooks.disconnect();
    // 20.5-20.6
    const connection::SessionState &c = m_session;
    if (c.signOnName.isEmpty() || c.serverPortText.isEmpty() || c.serverAddress.isEmpty() || c.mediaPortText.isEmpty()) {
        if (m_hooks.messageBox)
            m_hooks.messageBox(QStringLiteral("A User Name, Port, and Server are required to connect."));
        return;
    }
    m_session.mediaPort = c.mediaPortText.toInt();
    const QByteArray where = c.serverAddress + ":" + c.serverPortText + ":" + c.mediaPortText;
    if (m_session.reconnectPending) {
        m_session.reconnectPending = false;
        chat("Reconnecting to " + where);
    } else {
        chat("Connecting to " + where);
    }
    if (!m_hooks.connect)
        return;
    m_hooks.connect([this](bool ok, const QString &error) {
        if (!ok) {
            // A failed connect or sign-on: logged, the socket closed, offline.
            chat(error.toLocal8Bit());
            return;
        }
        m_session.disconnectExpected = false;
        m_session.sessionUp = true;
        m_session.postConnectPending = true;
    });
}

void MainTick::pingStep()
{
    if (!m_session.connected || m_session.linkClosing)
        return;
    --m_session.pingCountdown;
    if (m_session.pingCountdown < 0 && !m_session.shuttingDown) {
        send("[PING      ]", QByteArray::number(m_state.mark), "Client Active Notification Error: ");
        m_session.pingCountdown = kPingReload;
    }
}

void MainTick::timingStep()
{
    TickState &s = m_state;
    addSample(s.tickSum, s.tickCount, s.tickAverage, now() - s.mark);
    if (m_settings.checked(Setting::AutoSynch) && m_session.sessionUp) {
        const int t = static_cast<int>(s.tickAverage + s.frameAverage);
        const int next = std::clamp(t > s.interval ? t + 50 : t, kMinInterval, kMaxInterval);
        s.interval = next;
        if (m_hooks.setInterval)
            m_hooks.setInterval(next);
    }
    decay(s.tickSum, s.tickCount);
    decay(s.frameSum, s.frameCount);
    if (m_settings.checked(Setting::TimerDebugMode) && m_hooks.showTickStatus)
        m_hooks.showTickStatus(s.tickStatusText);
}

void MainTick::roomScriptStep()
{
    TickState &s = m_state;
    m_requests.roomScriptLoadPending = false;
    const std::optional<QByteArray> text = m_hooks.loadRoomScript ? m_hooks.loadRoomScript() : std::nullopt;
    if (!text) {
        m_session.roomScriptReady = false;
        chat("Error: missing script(" + m_requests.roomScriptName + ".pas).");
        return;
    }
    if (m_settings.checked(Setting::RunInDebugMode))
        chat("Room script loaded");
    connection::ScriptHost *host = m_hooks.scripts;
    if (!host)
        return;
    // The room events follow the compile's completion, each after the pause its predecessor's
    // thread is given; a compile that a new connection overtook sets nothing.
    const QByteArray me = m_session.myName;
    const std::uint32_t generation = m_session.connectGeneration;
    scripting::RoomScriptStartHooks h;
    h.after = [this](int ms, std::function<void()> fn) { after(ms, std::move(fn)); };
    h.setReady = [this, generation](bool ok) {
        if (generation == m_session.connectGeneration)
            m_session.roomScriptReady = ok;
    };
    h.takeSignOnPending = [this] { return std::exchange(m_session.signOnPending, false); };
    h.runArriveScript = [this, room = m_requests.roomName, me] {
        if (!m_hooks.loadArriveScript || !m_hooks.scripts)
            return;
        if (auto script = m_hooks.loadArriveScript())
            m_hooks.scripts->runClientScript(*script, room, me, {});
    };
    h.debug = [this](const char *text) {
        if (m_hooks.debugLog)
            m_hooks.debugLog(text);
    };
    scripting::startRoomScript(*host, *text, m_requests.roomName, me, std::move(h));
}

} // namespace qo::shell
