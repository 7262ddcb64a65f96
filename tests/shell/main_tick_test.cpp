// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/main_tick.h"

#include "support/fakes/recording_sender.h"
#include "support/tick_settings.h"

#include <gtest/gtest.h>

#include <deque>

using namespace qo;
using namespace qo::shell;
using qo::connection::SessionState;
using qo::test::RecordingChatLog;
using qo::test::RecordingSender;

namespace {

class FakeScripts : public qo::connection::ScriptHost {
public:
    void runClientScript(const QByteArray &text, const QByteArray &arg, const QByteArray &, const QByteArray &) override
    {
        calls.append("client " + text + " " + arg);
    }
    void runRoomScript(int event, const QByteArray &arg, const QByteArray &, const QByteArray &) override
    {
        calls.append("room " + QByteArray::number(event) + " " + arg);
    }
    void startCompileRoomScript(const QByteArray &, std::function<void(bool)> compiled) override
    {
        calls.append("compile");
        pendingCompile = std::move(compiled);
    }
    void clearNamedGlobals() override {}
    bool runClientScriptFile(const QByteArray &name, const QByteArray &arg, const QByteArray &, const QByteArray &) override
    {
        calls.append("file " + name + " " + arg);
        return true;
    }
    QList<QByteArray> calls;
    std::function<void(bool)> pendingCompile;
};

struct Fixture {
    SessionState session;
    qo::connection::TickRequests requests;
    test::QuietTickSettings settings;
    RecordingChatLog chat;
    RecordingSender sender;
    FakeScripts scripts;
    std::uint32_t clock = 1000;
    int frameCost = 0;
    std::deque<std::pair<int, std::function<void()>>> timers;
    QList<QByteArray> events;
    std::function<void(bool, const QString &)> connectDone;
    std::unique_ptr<MainTick> tick;

    Fixture()
    {
        TickHooks h;
        h.chat = &chat;
        h.sender = &sender;
        h.scripts = &scripts;
        h.clock = [this] { return clock; };
        h.after = [this](int ms, std::function<void()> fn) { timers.emplace_back(ms, std::move(fn)); };
        h.frame = [this] {
            clock += static_cast<std::uint32_t>(frameCost);
            return true;
        };
        h.wearAvMacro = [this](int slot) { events.append("wear " + QByteArray::number(slot)); };
        h.startReader = [this] { events.append("reader"); };
        h.showConnectWindow = [this] { events.append("connect window"); };
        h.isOpen = [] { return false; };
        h.disconnect = [this] { events.append("disconnect"); };
        h.connect = [this](std::function<void(bool, const QString &)> done) {
            events.append("connect");
            connectDone = std::move(done);
        };
        h.messageBox = [this](const QString &t) { events.append("box " + t.toLatin1()); };
        h.loadRoomScript = [this]() -> std::optional<QByteArray> {
            if (roomScript.isEmpty())
                return std::nullopt;
            return roomScript;
        };
        h.loadArriveScript = [] { return std::optional<QByteArray>("arrive"); };
        tick = std::make_unique<MainTick>(session, requests, settings, std::move(h));
        tick->state().mainWindowUnlocked = true;
    }
    void run(int n)
    {
        for (int i = 0; i < n; ++i)
            tick->tick();
    }
    void fillConnectionData()
    {
        session.signOnName = "Me";
        session.serverAddress = "host";
        session.serverPortText = "7000";
        session.mediaPortText = "7001";
    }
    // Runs the queued timers in order, as their delays would.
    QList<int> flushTimers()
    {
        QList<int> delays;
        while (!timers.empty()) {
            auto [ms, fn] = std::move(timers.front());
            timers.pop_front();
            delays.append(ms);
            fn();
        }
        return delays;
    }
    QByteArray roomScript;
};

QList<int> pingTicks(Fixture &f, int ticks)
{
    QList<int> at;
    for (int i = 1; i <= ticks; ++i) {
        f.run(1);
        for (const QByteArray &l : f.sender.taken()) {
            if (l.startsWith("[PING      ]"))
                at.append(i);
        }
    }
    return at;
}

} // namespace

TEST(MainTick, PingsAfter41ConnectedTicksThenEvery101)
{
    Fixture f;
    f.session.connected = true;
    EXPECT_EQ(pingTicks(f, 250), (QList<int>{41, 142, 243}));
    // The ping carries the mark of step 21.
    Fixture g;
    g.session.connected = true;
    g.session.pingCountdown = 0;
    g.clock = 4000000000u;
    g.run(1);
    EXPECT_EQ(g.sender.taken(), QList<QByteArray>{"[PING      ]4000000000"});
}

TEST(MainTick, NoPingWhileOfflineShuttingDownOrClosing)
{
    for (int variant = 0; variant < 3; ++variant) {
        Fixture f;
        f.session.connected = variant != 0;
        f.session.shuttingDown = variant == 1;
        f.session.linkClosing = variant == 2;
        EXPECT_TRUE(pingTicks(f, 60).isEmpty()) << variant;
    }
}

TEST(MainTick, ReconnectCountdownNoticesAndAttempt)
{
    Fixture f;
    f.settings.setChecked(Setting::AutoReconnect, true);
    f.fillConnectionData();
    f.session.reconnectCountdown = 30;
    f.run(10);
    EXPECT_EQ(f.chat.lines, QList<QByteArray>{"Standby.."});
    f.run(10);
    EXPECT_EQ(f.chat.lines.last(), "Will Auto Reconnect...");
    f.run(9);
    EXPECT_FALSE(f.events.contains("connect"));
    f.run(1);
    EXPECT_EQ(f.session.reconnectAttempts, 1);
    EXPECT_EQ(f.chat.lines.last(), "Reconnecting to host:7000:7001");
    EXPECT_TRUE(f.events.contains("connect"));
    EXPECT_FALSE(f.session.reconnectPending);
    EXPECT_FALSE(f.session.disconnectExpected);

    Fixture off;
    off.fillConnectionData();
    off.session.reconnectCountdown = 30;
    off.run(31);
    EXPECT_TRUE(off.chat.lines.isEmpty());
    EXPECT_EQ(off.session.reconnectAttempts, 1);
    EXPECT_FALSE(off.events.contains("connect"));
}

TEST(MainTick, FourthAttemptStillConnectsAndLeavesNoExpectedMark)
{
    Fixture f;
    f.settings.setChecked(Setting::AutoReconnect, true);
    f.fillConnectionData();
    f.session.reconnectAttempts = 3;
    f.session.reconnectCountdown = 1;
    f.run(1);
    EXPECT_EQ(f.session.reconnectAttempts, 4);
    EXPECT_TRUE(f.events.contains("connect"));
    f.connectDone(true, {});
    EXPECT_FALSE(f.session.disconnectExpected);
    EXPECT_TRUE(f.session.sessionUp);
    EXPECT_TRUE(f.session.postConnectPending);
}

TEST(MainTick, ConnectStep)
{
    Fixture f;
    f.session.connectRequested = true;
    f.session.signOnName = "Me";
    f.session.serverPortText = "1";
    f.session.mediaPortText = "2";
    f.run(1);
    EXPECT_EQ(f.events, (QList<QByteArray>{"disconnect", "box A User Name, Port, and Server are required to connect."}));
    EXPECT_FALSE(f.session.connectRequested);

    Fixture g;
    g.fillConnectionData();
    g.session.connectRequested = true;
    g.run(1);
    EXPECT_EQ(g.chat.lines, QList<QByteArray>{"Connecting to host:7000:7001"});
    EXPECT_EQ(g.session.mediaPort, 7001);
    g.connectDone(false, QStringLiteral("Connect timed out"));
    EXPECT_EQ(g.chat.lines.last(), "Connect timed out");
    EXPECT_FALSE(g.session.sessionUp);
}

TEST(MainTick, ArrivalMacro)
{
    struct Case {
        QByteArray macro;
        QList<QByteArray> events;
    };
    for (const Case &c : {Case{" f3 ", {"wear 3"}}, Case{"10", {"wear 10"}}, Case{"F11", {}}, Case{"0", {}}}) {
        Fixture f;
        f.settings.setText(Setting::ArrivalAVMacro, c.macro);
        f.run(5); // idle at -2: nothing fires before an arrival
        EXPECT_TRUE(f.events.isEmpty());
        f.requests.arrivalMacroCountdown = 30;
        f.run(30);
        EXPECT_TRUE(f.events.isEmpty()) << c.macro.constData();
        f.run(1);
        EXPECT_EQ(f.events, c.events) << c.macro.constData();
        EXPECT_EQ(f.requests.arrivalMacroCountdown, -2);
    }
}

TEST(MainTick, PropsPanelSlide)
{
    const std::pair<int, int> cases[] = {{590, 600}, {690, 700}, {700, -200}, {698, 688}, {608, 598},
                                         {598, 588}, {588, 578}, {578, 578}, {-200, -200}, {595, 595}};
    for (auto [from, to] : cases) {
        Fixture f;
        f.tick->state().propsPanelTop = from;
        f.run(1);
        EXPECT_EQ(f.tick->state().propsPanelTop, to) << from;
    }
}

TEST(MainTick, AutomaticTimingClampsAndOverrunAddsFifty)
{
    struct Case {
        int cost;      // ms each tick and each frame take
        int interval;  // after 60 ticks
    };
    for (auto c : {Case{15, 100}, Case{450, 750}, Case{60, 120}}) {
        Fixture f;
        f.tick->state().startupCounter = -1;
        f.session.sessionUp = true;
        f.frameCost = c.cost;
        f.run(60);
        EXPECT_EQ(f.tick->state().interval, c.interval) << c.cost;
        EXPECT_LE(f.tick->state().tickCount, 40u);
    }
}

TEST(MainTick, StartupSequenceAtTheFiftiethTick)
{
    Fixture f;
    f.run(49);
    EXPECT_TRUE(f.events.isEmpty());
    f.run(1);
    EXPECT_EQ(f.events, (QList<QByteArray>{"reader", "connect window"}));
    EXPECT_EQ(f.tick->state().startupCounter, -1);
    f.run(5);
    EXPECT_EQ(f.events.size(), 2);
}

TEST(MainTick, RoomScriptEventsRunInOrderAfterTheirPauses)
{
    Fixture f;
    f.roomScript = "program";
    f.session.signOnPending = true;
    f.session.myName = "Me";
    f.requests.roomName = "Lobby";
    f.requests.roomScriptLoadPending = true;
    f.run(1);
    EXPECT_EQ(f.scripts.calls, QList<QByteArray>{"compile"});
    EXPECT_FALSE(f.session.roomScriptReady);
    f.scripts.pendingCompile(true);
    EXPECT_TRUE(f.session.roomScriptReady);
    // The first event fires from the compile's completion, the others after their pauses.
    EXPECT_EQ(f.scripts.calls, (QList<QByteArray>{"compile", "room 11 Lobby"}));
    EXPECT_EQ(f.flushTimers(), (QList<int>{400, 400}));
    EXPECT_EQ(f.scripts.calls, (QList<QByteArray>{"compile", "room 11 Lobby", "room 5 Lobby", "client arrive Lobby"}));
    EXPECT_FALSE(f.session.signOnPending);

    Fixture later;
    later.roomScript = "program";
    later.requests.roomScriptLoadPending = true;
    later.run(1);
    EXPECT_TRUE(later.timers.empty()); // nothing runs before the compile ends
    later.scripts.pendingCompile(true);
    EXPECT_EQ(later.flushTimers(), (QList<int>{400}));
    EXPECT_EQ(later.scripts.calls.mid(1), (QList<QByteArray>{"room 5 ", "client arrive "}));

    // A failed compile runs no room event, only the arrival script.
    Fixture failed;
    failed.roomScript = "program";
    failed.session.signOnPending = true;
    failed.requests.roomScriptLoadPending = true;
    failed.run(1);
    failed.scripts.pendingCompile(false);
    EXPECT_TRUE(failed.flushTimers().isEmpty());
    EXPECT_EQ(failed.scripts.calls.mid(1), (QList<QByteArray>{"client arrive "}));
    EXPECT_FALSE(failed.session.signOnPending);

    Fixture missing;
    missing.requests.roomScriptName = "lobby";
    missing.requests.roomScriptLoadPending = true;
    missing.session.roomScriptReady = true;
    missing.run(1);
    EXPECT_FALSE(missing.session.roomScriptReady);
    EXPECT_EQ(missing.chat.lines, QList<QByteArray>{"Error: missing script(lobby.pas)."});
}

TEST(MainTick, ByeCountdownsAndJail)
{
    Fixture f;
    int closes = 0, signOffs = 0;
    TickHooks h;
    h.sender = &f.sender;
    h.closeMainWindow = [&] { ++closes; };
    h.clickSignOff = [&] { ++signOffs; };
    MainTick t(f.session, f.requests, f.settings, h);
    t.state().mainWindowUnlocked = true;
    t.state().startupCounter = -1;
    t.state().byeCloseCountdown = 50;
    t.state().byeDisconnectCountdown = 2;
    f.requests.pendingJailName = "Bad Guy";
    for (int i = 0; i < 49; ++i)
        t.tick();
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(signOffs, 1);
    t.tick();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[TIME OUT  ] Bad Guy"});
}
