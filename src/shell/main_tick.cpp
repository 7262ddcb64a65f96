// SPDX-License-Identifier: GPL-3.0-or-later
// The main tick, step by step.
#include "shell/main_tick.h"

#include "common/line_sender.h"
#include "common/text_codec.h"
#include "common/timers.h"
#include "connection/room_reset.h"
#include "connection/script_host.h"
#include "scripting/room_script_start.h"

#include <algorithm>
#include <utility>

namespace qo::shell {

namespace {

// Runs one pass of the client's periodic work: it counts down delayed actions, starts connections,
// pings, draws a frame and measures its own duration to choose the next timer interval. Other code
// leaves flags, texts and countdowns in the session, request and tick state, and each pass
// consumes them in a fixed order. That order carries data: a connect request raised by the
// reconnect countdown is served later in the same pass, and the averages feed the interval only
// after the frame is drawn. Until mainWindowUnlocked is set, the pass stops after the panel slide,
// the bye countdowns, the connected steps and the parental exit.
constexpr int kMinInterval = 100;
constexpr int kMaxInterval = 750;
// The countdown is lowered before it is tested for below zero, so a reload of 100 sends the next
// ping on the 101st connected tick.
constexpr int kPingReload = 100;

// Keeps a running average of durations over a decaying window of 20..40 samples.
void addSample(std::uint32_t &sum, std::uint32_t &count, std::uint32_t &average, std::uint32_t ms)
{
    // The count is raised before the division, so the first sample after a reset never divides by
    // zero.
    sum += ms;
    ++count;
    average = sum / count;
}

// Shrinking sum and count together lets newer samples weigh more while the average stays close: 41
// samples totalling 4100 ms become 20 totalling 2050. The stored average itself changes only with
// the next sample.
void decay(std::uint32_t &sum, std::uint32_t &count)
{
    if (count > 40) {
        count = 20;
        sum /= 2;
    }
}

} // namespace

// Session, requests and settings are references into the context, so the context and the other
// arguments must outlive this object.
MainTick::MainTick(connection::ClientContext &ctx, TickConnection &connection, TickHost &host,
                   connection::OwnAvatar &own, Prompts &prompts)
    : m_ctx(ctx),
      m_session(ctx.session),
      m_requests(ctx.tick),
      m_settings(ctx.settings),
      m_connection(connection),
      m_host(host),
      m_own(own),
      m_prompts(prompts)
{
}

std::uint32_t MainTick::now() const
{
    return m_ctx.timers.now();
}

void MainTick::chat(QByteArrayView text)
{
    m_ctx.chat.addChatLine(text);
}

// A null errorPrefix drops a failure silently, while an empty one still puts the bare error text
// in the chat.
void MainTick::send(QByteArrayView tag, QByteArrayView payload, const char *errorPrefix)
{
    QString error;
    if (!m_ctx.sender.sendLine(tag, payload, &error) && errorPrefix)
        chat(QByteArray(errorPrefix) + text::toWire(error));
}

void MainTick::after(int ms, std::function<void()> fn)
{
    // The callback holds only a weak reference to m_alive, so a pending timer neither prolongs the
    // tick's life nor runs fn, which may use this, after the tick is destroyed.
    m_ctx.timers.after(ms, [alive = std::weak_ptr<int>(m_alive), fn = std::move(fn)] {
        if (!alive.expired())
            fn();
    });
}

void MainTick::tick()
{
    TickState &s = m_state;
    const std::uint32_t start = now();
    slidePropsPanel();
    byeCountdowns();
    if (m_session.connected)
        connectedSteps();
    s.mark = now();
    // After a third wrong parental lock answer the process ends a few ticks later.
    if (s.parentalLockFailed) {
        // Lowered before the test, so a count of 10 ends the process on the tenth tick. The
        // default of -1 only moves away from zero, so whoever sets parentalLockFailed must set a
        // positive count too.
        --s.parentalExitCountdown;
        if (s.parentalExitCountdown == 0)
            m_host.haltProcess();
    }
    // Until the parental lock is passed only the steps above run.
    if (s.mainWindowUnlocked) {
        // Read before startupSequence, so the stopwatch first shows on the tick after the start-up
        // ends. The later checks read the counter again and pass on the very tick that ends it.
        const bool afterStartup = s.startupCounter < 0;
        reconnectCountdown();
        videoCountdowns();
        if (!m_requests.dirStatusText.isEmpty())
            m_host.showDirStatus(m_requests.dirStatusText);
        arrivalMacro();
        if (afterStartup)
            m_host.showStopwatch();
        timeStamps();
        if (m_requests.updateDirsPending) {
            m_requests.updateDirsPending = false;
            send("[UPDATEDIRS]", {}, nullptr);
        }
        if (s.updateCheckCountdown > -1) {
            // The setting is read only on the tick that reaches zero; turning it on afterwards
            // starts no check. The next tick moves the counter to -1, where it rests.
            --s.updateCheckCountdown;
            if (s.updateCheckCountdown == 0 && m_settings.checked(Setting::CheckForUpdates))
                m_host.startUpdateCheck();
        }
        startupSequence();
        if (s.startupCounter < 0)
            m_host.refreshImporterPreview();
        mp3Prompt();
        // No media player reports playing here, so the caption is the plain one.
        if (!m_session.shuttingDown && s.startupCounter < 0)
            m_host.setLogCaption("Log");
        if (!m_requests.pendingPropScan.isEmpty()) {
            // The scan takes no argument, so the pending content matters only as being non-empty,
            // and one scan serves all of it.
            m_requests.pendingPropScan.clear();
            m_own.scanForMissingProps();
        }
        // Taken ahead of the connect and ping steps, so a frame sample includes their time as well
        // as the drawing.
        s.midMark = now();
        if (m_session.connectRequested)
            connectStep();
        // Both the ping's payload and the tick sample start from this mark, which keeps the time
        // of a connect step out of tickAverage.
        s.mark = now();
        pingStep();
        // Frames, the jail request and the timing wait for the start-up and stop at the close.
        const bool running = !m_session.shuttingDown && s.startupCounter < 0;
        if (running && m_host.runFrame())
            addSample(s.frameSum, s.frameCount, s.frameAverage, now() - s.midMark);
        if (running && !m_requests.pendingJailName.isEmpty())
            send("[TIME OUT  ] ", std::exchange(m_requests.pendingJailName, {}), nullptr);
        if (running)
            timingStep();
        if (m_requests.roomScriptLoadPending)
            roomScriptStep();
    }
    // Built after timingStep has shown the text, so the status display runs one tick behind.
    s.tickStatusText = "Anim[" + QByteArray::number(now() - start) + "]";
}

// Both counters rest at -1. Zero is tested apart from the decrement, so setting 0 or 1 acts on the
// next tick, and the counter returns to -1 before the action so that it happens once.
void MainTick::byeCountdowns()
{
    TickState &s = m_state;
    if (s.byeCloseCountdown > 0)
        --s.byeCloseCountdown;
    if (s.byeCloseCountdown == 0) {
        s.byeCloseCountdown = -1;
        m_host.closeMainWindow();
    }
    if (s.byeDisconnectCountdown > 0)
        --s.byeDisconnectCountdown;
    if (s.byeDisconnectCountdown == 0) {
        s.byeDisconnectCountdown = -1;
        m_host.clickSignOff();
    }
}

void MainTick::connectedSteps()
{
    // The name is taken out before the host is called, so a file name set during that call is kept
    // for the next tick.
    if (!m_state.rerequestFile.isEmpty())
        m_host.rerequestDownload(std::exchange(m_state.rerequestFile, {}));
    if (m_settings.checked(Setting::RunInDebugMode))
        m_host.debugLog("Anim Timer: " + m_ctx.timers.wallTime());
    if (m_settings.checked(Setting::WhisperModeInTextBox))
        m_host.showWhispering(m_ctx.local.whispers.count > 0);
}

void MainTick::videoCountdowns()
{
    // The stop is handled before the start, so when both fall due on one tick the old video ends
    // before the new one plays.
    if (m_requests.videoStopCountdown > 0)
        --m_requests.videoStopCountdown;
    if (m_requests.videoStopCountdown == 0) {
        m_requests.videoStopCountdown = -1;
        m_host.stopRoomVideo();
    }
    if (m_requests.videoStartCountdown > 0)
        --m_requests.videoStartCountdown;
    if (m_requests.videoStartCountdown == 0) {
        m_requests.videoStartCountdown = -1;
        m_host.playRoomVideo();
    }
}

void MainTick::mp3Prompt()
{
    int &c = m_state.mp3PromptCountdown;
    // Unlike the bye and video countdowns, a value of 0 here counts as idle and prompts nothing.
    if (c <= 0)
        return;
    if (--c == 0) {
        c = -1;
        m_host.offerMp3List();
    }
}

void MainTick::slidePropsPanel()
{
    // The last digit holds the direction, so no separate flag is needed. Tops ending in 0 move
    // down, 590, 600 and so on to 700, then jump to -200; tops ending in 8 move up from 698 to
    // 588, then 578. Both -200 and 578 match no branch and are the resting places.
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
        // An expired countdown counts as an attempt even with AutoReconnect off. connectRequested
        // makes connectStep run later in this tick; reconnectPending only selects its
        // "Reconnecting to" wording.
        if (m_settings.checked(Setting::AutoReconnect)) {
            m_session.reconnectPending = true;
            m_session.connectRequested = true;
        }
    }
}

void MainTick::arrivalMacro()
{
    // Here -2 means idle and -1 means due, so a count of 0 fires on the next tick and a count of 1
    // on the one after. Resting at -1 would repeat the macro every tick.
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
            // The whole text must match, so "f3" and "3" both pick slot 3, "F10" is not taken for
            // slot 1, and "F11" or "03" picks none.
            if (macro == "F" + n || macro == n) {
                m_own.wearAvMacroSlot(i);
                break;
            }
        }
    }
    if (m_settings.checked(Setting::PopInEffect))
        m_ctx.scripts.runClientScript("var S : String; begin S:=ScriptArgString; popin; end.", {}, {}, {});
}

void MainTick::timeStamps()
{
    if (!m_settings.checked(Setting::TimeStampLog))
        return;
    const QByteArray time = m_ctx.timers.wallTime();
    const qsizetype colon = time.indexOf(':');
    if (colon < 0 || colon + 2 >= time.size())
        return;
    // For "12:35:07" the digit is the 5 of the minutes and upTo is "12:35". A stamp is thus due in
    // minutes ending in 0 or 5, and lastTimeStamp stops later ticks of the same minute from
    // repeating it.
    const char digit = time[colon + 2];
    const QByteArray upTo = time.left(colon + 3);
    if ((digit == '0' || digit == '5') && upTo != m_state.lastTimeStamp) {
        m_state.lastTimeStamp = upTo;
        m_host.addTimeStamp("TIME STAMP: " + time);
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
    // Set to -1 rather than left at 0, because the other steps take only a negative counter as the
    // end of the start-up.
    s.startupCounter = -1;
    auto log = [this](const char *text) { m_host.startupLog(text); };
    log(" Starting TCP Read Thread...");
    m_connection.startReader();
    log(" Started TCP Read Thread...");
    if (m_settings.checked(Setting::EnableWebSpots))
        chat("Note: Web Spots are enabled.");
    m_host.showStartupWindows();
    if (!m_connection.isOpen())
        m_host.showConnectWindow();
    log(" Loading Initial Directory...");
}

void MainTick::connectStep()
{
    TickState &s = m_state;
    // A script load still pending for the old room would otherwise run at the end of this same
    // tick.
    m_requests.roomScriptLoadPending = false;
    m_host.resetForConnect();
    s.frameSum = s.frameCount = s.frameAverage = 0;
    s.tickSum = s.tickCount = s.tickAverage = 0;
    // Cleared before the fields are checked, so a missing name or port shows one message instead
    // of one on every tick.
    m_session.connectRequested = false;
    // Good-bye on a connection that is still open.
    if (m_connection.isOpen())
        send("[BYE       ]", {}, "");
    m_connection.disconnect();
    const connection::SessionState &c = m_session;
    if (c.signOnName.isEmpty() || c.serverPortText.isEmpty() || c.serverAddress.isEmpty() || c.mediaPortText.isEmpty()) {
        m_prompts.showMessage(QStringLiteral("A User Name, Port, and Server are required to connect."));
        return;
    }
    // Text that is not a number gives port 0 here; only empty text is refused above.
    m_session.mediaPort = c.mediaPortText.toInt();
    const QByteArray where = c.serverAddress + ":" + c.serverPortText + ":" + c.mediaPortText;
    if (m_session.reconnectPending) {
        m_session.reconnectPending = false;
        chat("Reconnecting to " + where);
    } else {
        chat("Connecting to " + where);
    }
    m_connection.connect([this](bool ok, const QString &error) {
        if (!ok) {
            // A failed connect or sign-on: logged, the socket closed, offline.
            chat(text::toWire(error));
            return;
        }
        // Only a successful sign-on reaches these flags; timingStep leaves the interval alone
        // until sessionUp is set.
        m_session.disconnectExpected = false;
        m_session.sessionUp = true;
        m_session.postConnectPending = true;
    });
}

void MainTick::pingStep()
{
    if (!m_session.connected || m_session.linkClosing)
        return;
    // The countdown stands still while offline or while the link is closing. During shutdown it
    // keeps falling, but nothing is sent.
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
        // Overrunning the interval adds 50 ms of slack: with an interval of 100 and averages of 90
        // and 40, t is 130 and the next interval 180. If t stays 130 it no longer exceeds the
        // interval, which then settles at 130.
        const int t = static_cast<int>(s.tickAverage + s.frameAverage);
        const int next = std::clamp(t > s.interval ? t + 50 : t, kMinInterval, kMaxInterval);
        s.interval = next;
        m_host.setTimerInterval(next);
    }
    decay(s.tickSum, s.tickCount);
    decay(s.frameSum, s.frameCount);
    if (m_settings.checked(Setting::TimerDebugMode))
        m_host.showTickStatus(s.tickStatusText);
}

void MainTick::roomScriptStep()
{
    TickState &s = m_state;
    m_requests.roomScriptLoadPending = false;
    // Only a missing file ends the step here; an empty script is still passed on to be started.
    const std::optional<QByteArray> text = m_host.loadRoomScript();
    if (!text) {
        m_session.roomScriptReady = false;
        chat("Error: missing script(" + m_requests.roomScriptName + ".pas).");
        return;
    }
    if (m_settings.checked(Setting::RunInDebugMode))
        chat("Room script loaded");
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
    // Reading the flag also clears it, so one sign-on is reported to the room script start only
    // once.
    h.takeSignOnPending = [this] { return std::exchange(m_session.signOnPending, false); };
    // Room and name are captured as copies, so the arrive script gets the values of this load even
    // if they change before it runs.
    h.runArriveScript = [this, room = m_requests.roomName, me] {
        m_ctx.scripts.runClientScriptFile("ArriveRoom.pas", room, me, {});
    };
    h.debug = [this](const char *text) { m_host.debugLog(text); };
    scripting::startRoomScript(m_ctx.scripts, *text, m_requests.roomName, me, std::move(h));
}

} // namespace qo::shell
