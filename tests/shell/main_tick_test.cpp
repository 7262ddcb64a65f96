// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/main_tick.h"

#include "support/fakes/context_fixture.h"
#include "support/fakes/recording_own_avatar.h"
#include "support/fakes/scripted_prompts.h"
#include "support/tick_settings.h"

#include <gtest/gtest.h>

using namespace qo;
using namespace qo::shell;

namespace {

// The tick's windows and connection, noted as "events"; a frame costs `frameCost` ms of the clock.
struct Host : TickHost, TickConnection {
    // The host shares the clock with the tick and keeps just a reference, so the timers have to
    // outlive it.
    explicit Host(test::ManualTimers &t) : timers(t) {}
    void startupLog(const QByteArray &text) override { startup << text; }
    void debugLog(const QByteArray &) override {}
    void closeMainWindow() override { events << "close"; }
    void clickSignOff() override { events << "sign off"; }
    void haltProcess() override { events << "halt"; }
    void rerequestDownload(const QByteArray &file) override { events << "rerequest " + file; }
    void showWhispering(bool) override {}
    void playRoomVideo() override { events << "play video"; }
    void stopRoomVideo() override { events << "stop video"; }
    void showDirStatus(const QByteArray &) override {}
    void showStopwatch() override {}
    void addTimeStamp(const QByteArray &line) override { events << line; }
    void startUpdateCheck() override { events << "update check"; }
    void showStartupWindows() override {}
    void showConnectWindow() override { events << "connect window"; }
    void refreshImporterPreview() override {}
    void offerMp3List() override { events << "mp3 list"; }
    void setLogCaption(const QByteArray &) override {}
    void resetForConnect() override {}
    // Moving the clock is what makes a frame seem slow to the tick; with a cost of 0 time stands
    // still unless the test moves it.
    bool runFrame() override
    {
        timers.setNow(timers.now() + static_cast<std::uint32_t>(frameCost));
        return true;
    }
    void setTimerInterval(int) override {}
    void showTickStatus(const QByteArray &) override {}
    // An empty roomScript plays the part of a missing file, which the tick must tell apart from a
    // script it can compile.
    std::optional<QByteArray> loadRoomScript() override
    {
        if (roomScript.isEmpty())
            return std::nullopt;
        return roomScript;
    }

    void startReader() override { events << "reader"; }
    bool isOpen() const override { return false; }
    void disconnect() override { events << "disconnect"; }
    // The attempt stays open: the callback is stored, and the test ends it later through
    // connectDone with success or an error text. Before a connect has happened connectDone is
    // empty, and calling it would throw.
    void connect(std::function<void(bool, const QString &)> done) override
    {
        events << "connect";
        connectDone = std::move(done);
    }

    test::ManualTimers &timers;
    int frameCost = 0;
    QByteArray roomScript;
    QByteArrayList events, startup;
    std::function<void(bool, const QString &)> connectDone;
};

struct Fixture {
    // The references below point into this context and the tick is built from it, so it must stay
    // the first member.
    test::ContextFixture c;
    connection::SessionState &session = c.session;
    connection::TickRequests &requests = c.tick;
    SettingsStore &settings = c.settings;
    test::RecordingChatLog &chat = c.chat;
    test::RecordingSender &sender = c.sender;
    test::RecordingScripts &scripts = c.scripts;
    test::ManualTimers &timers = c.timers;
    test::RecordingOwnAvatar own;
    test::ScriptedPrompts prompts;
    Host host{c.timers};
    QByteArrayList &events = host.events;
    // The one host serves twice, as the tick's windows and as its connection, so calls to both
    // land in a single list in the order they came.
    MainTick tick{c.ctx, host, host, own, prompts};

    Fixture()
    {
        test::quietTickSettings(settings);
        // A locked window lets just the first steps of a tick run, so the other tests would see
        // nothing happen without this.
        tick.state().mainWindowUnlocked = true;
    }
    void run(int n)
    {
        for (int i = 0; i < n; ++i)
            tick.tick();
    }
    void fillConnectionData()
    {
        session.signOnName = "Me";
        session.serverAddress = "host";
        session.serverPortText = "7000";
        session.mediaPortText = "7001";
    }
};

QList<int> pingTicks(Fixture &f, int ticks)
{
    QList<int> at;
    for (int i = 1; i <= ticks; ++i) {
        f.run(1);
        // Emptying the sender after each tick ties a ping to the tick that sent it. If old lines
        // were kept, the ping of tick 41 would be counted again at 42.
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
    // 41 + 101 = 142 and 142 + 101 = 243; the next one would be due at 344, past the end of the
    // run.
    EXPECT_EQ(pingTicks(f, 250), (QList<int>{41, 142, 243}));
    // The ping carries the mark of step 21.
    Fixture g;
    g.session.connected = true;
    g.session.pingCountdown = 0;
    // The value is above 2147483647, so a mark printed as a signed 32-bit number would come out
    // negative.
    g.timers.setNow(4000000000u);
    g.run(1);
    EXPECT_EQ(g.sender.taken(), QList<QByteArray>{"[PING      ]4000000000"});
}

TEST(MainTick, NoPingWhileOfflineShuttingDownOrClosing)
{
    // One condition is broken at a time: 0 is offline, 1 is shutting down and 2 has a closing
    // link. Sixty ticks are enough, as the first ping would be due at tick 41.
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
    // The countdown loses one per tick. The first notice is there by tick 10 and the second by
    // tick 20, nothing connects at tick 29, and the attempt comes at tick 30.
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

    // With the setting off the countdown still runs out and the attempt is still counted, but no
    // notice is written and no connection is opened.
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
    // Three attempts are already counted and the countdown is at 1, so the very next tick makes
    // the fourth. The test guards against a limit that would stop it.
    f.session.reconnectAttempts = 3;
    f.session.reconnectCountdown = 1;
    f.run(1);
    EXPECT_EQ(f.session.reconnectAttempts, 4);
    EXPECT_TRUE(f.events.contains("connect"));
    f.host.connectDone(true, {});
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
    // The server address is missing. The exact list shows that the old link was dropped and that
    // no connect followed.
    EXPECT_EQ(f.events, QByteArrayList{"disconnect"});
    EXPECT_EQ(f.prompts.messages, QStringList{"A User Name, Port, and Server are required to connect."});
    // The request is cleared even when it is turned down, or the message would come back on the
    // next tick.
    EXPECT_FALSE(f.session.connectRequested);

    Fixture g;
    g.fillConnectionData();
    g.session.connectRequested = true;
    g.run(1);
    EXPECT_EQ(g.chat.lines, QList<QByteArray>{"Connecting to host:7000:7001"});
    EXPECT_EQ(g.session.mediaPort, 7001);
    // The failure arrives through the callback after the tick has ended; its text goes to the chat
    // and the session stays down.
    g.host.connectDone(false, QStringLiteral("Connect timed out"));
    EXPECT_EQ(g.chat.lines.last(), "Connect timed out");
    EXPECT_FALSE(g.session.sessionUp);
}

TEST(MainTick, ArrivalMacro)
{
    struct Case {
        QByteArray macro;
        QList<QByteArray> events;
    };
    // Spaces and case are ignored, so " f3 " wears set 3, and a bare number works too. "F11" and
    // "0" lie outside the range and wear nothing.
    for (const Case &c : {Case{" f3 ", {"wear 3"}}, Case{"10", {"wear 10"}}, Case{"F11", {}}, Case{"0", {}}}) {
        Fixture f;
        f.settings.setText(Setting::ArrivalAVMacro, c.macro);
        f.run(5); // idle at -2: nothing fires before an arrival
        EXPECT_TRUE(f.own.calls.isEmpty());
        // Thirty ticks bring the countdown to 0 and the macro fires on the one after. The count
        // then rests at -2 even if the macro was unusable, so it can't fire twice.
        f.requests.arrivalMacroCountdown = 30;
        f.run(30);
        EXPECT_TRUE(f.own.calls.isEmpty()) << c.macro.constData();
        f.run(1);
        EXPECT_EQ(f.own.calls, c.events) << c.macro.constData();
        EXPECT_EQ(f.requests.arrivalMacroCountdown, -2);
    }
}

TEST(MainTick, PropsPanelSlide)
{
    // The position itself carries the direction. 590 and 690 move on by ten, and 700 jumps to the
    // parked place at -200. Those ending in 8 go back by ten until they rest at 578, and 595
    // belongs to neither path and stays.
    const std::pair<int, int> cases[] = {{590, 600}, {690, 700}, {700, -200}, {698, 688}, {608, 598},
                                         {598, 588}, {588, 578}, {578, 578}, {-200, -200}, {595, 595}};
    for (auto [from, to] : cases) {
        Fixture f;
        f.tick.state().propsPanelTop = from;
        f.run(1);
        EXPECT_EQ(f.tick.state().propsPanelTop, to) << from;
    }
}

TEST(MainTick, AutomaticTimingClampsAndOverrunAddsFifty)
{
    struct Case {
        int cost;      // ms each tick and each frame take
        int interval;  // after 60 ticks
    };
    // A cost of 60 ends at twice its value, 120. Doubling 15 would give 30 and doubling 450 would
    // give 900, but the results are 100 and 750, which shows the limits at work.
    for (auto c : {Case{15, 100}, Case{450, 750}, Case{60, 120}}) {
        Fixture f;
        // -1 is the value the startup sequence ends on, so setting it here keeps that sequence out
        // of the 60 ticks.
        f.tick.state().startupCounter = -1;
        f.session.sessionUp = true;
        f.host.frameCost = c.cost;
        f.run(60);
        EXPECT_EQ(f.tick.state().interval, c.interval) << c.cost;
        // After 60 ticks a plain count would be above 40, so this shows that the counter starts
        // over.
        EXPECT_LE(f.tick.state().tickCount, 40u);
    }
}

TEST(MainTick, StartupSequenceAtTheFiftiethTick)
{
    Fixture f;
    f.run(49);
    EXPECT_EQ(f.events, QByteArrayList{"mp3 list"}); // the MP3 offer comes at the tenth tick
    f.run(1);
    // Order matters here: the reader is started before the connect window opens, so it is there
    // before the user can connect.
    EXPECT_EQ(f.events, (QByteArrayList{"mp3 list", "reader", "connect window"}));
    EXPECT_EQ(f.host.startup, (QByteArrayList{" Starting TCP Read Thread...", " Started TCP Read Thread...",
                                              " Loading Initial Directory..."}));
    EXPECT_EQ(f.tick.state().startupCounter, -1);
    // Five more ticks add no event, which shows that the sequence runs once and the counter stays
    // at its end value.
    f.run(5);
    EXPECT_EQ(f.events.size(), 3);
}

TEST(MainTick, RoomScriptEventsRunInOrderAfterTheirPauses)
{
    Fixture f;
    f.host.roomScript = "program";
    // A pending sign-on puts room event 11 in front. The second case below leaves it off and
    // starts with event 5.
    f.session.signOnPending = true;
    f.session.myName = "Me";
    f.requests.roomName = "Lobby";
    f.requests.roomScriptLoadPending = true;
    f.run(1);
    EXPECT_EQ(f.scripts.calls, QByteArrayList{"compile"});
    EXPECT_FALSE(f.session.roomScriptReady);
    // Compiling ends outside the tick, when the test calls the stored completion. Until then the
    // room script must not count as ready.
    f.scripts.pendingCompile(true);
    EXPECT_TRUE(f.session.roomScriptReady);
    // The first event fires from the compile's completion, the others each 400 ms later.
    EXPECT_EQ(f.scripts.calls, (QByteArrayList{"compile", "room 11 Lobby Me"}));
    // Stopping 1 ms short of the pause and then adding it pins the wait to exactly 400 ms.
    f.timers.advance(399);
    EXPECT_EQ(f.scripts.calls.size(), 2);
    f.timers.advance(1);
    EXPECT_EQ(f.scripts.calls.last(), "room 5 Lobby Me");
    f.timers.advance(400);
    EXPECT_EQ(f.scripts.calls.last(), "file ArriveRoom.pas Lobby Me");
    // Nothing is left on the timers, so the chain ends with the arrival script.
    EXPECT_EQ(f.timers.pending(), 0u);
    EXPECT_FALSE(f.session.signOnPending);

    Fixture later;
    later.host.roomScript = "program";
    later.requests.roomScriptLoadPending = true;
    later.run(1);
    EXPECT_EQ(later.timers.pending(), 0u); // nothing runs before the compile ends
    later.scripts.pendingCompile(true);
    later.timers.advance(400);
    // mid(1) skips the "compile" entry. The two spaces at the end of these texts are the gaps
    // before the room name and my name, both empty here.
    EXPECT_EQ(later.scripts.calls.mid(1), (QByteArrayList{"room 5  ", "file ArriveRoom.pas  "}));

    // A failed compile runs no room event, only the arrival script.
    Fixture failed;
    failed.host.roomScript = "program";
    failed.session.signOnPending = true;
    failed.requests.roomScriptLoadPending = true;
    failed.run(1);
    failed.scripts.pendingCompile(false);
    // With no room events to space out, the arrival script runs straight from the completion and
    // needs no timer.
    EXPECT_EQ(failed.timers.pending(), 0u);
    EXPECT_EQ(failed.scripts.calls.mid(1), QByteArrayList{"file ArriveRoom.pas  "});
    EXPECT_FALSE(failed.session.signOnPending);

    Fixture missing;
    missing.requests.roomScriptName = "lobby";
    missing.requests.roomScriptLoadPending = true;
    // The flag starts as true, as if left from the previous room; a script that isn't found has to
    // clear it, or events would run against the old program.
    missing.session.roomScriptReady = true;
    missing.run(1);
    EXPECT_FALSE(missing.session.roomScriptReady);
    EXPECT_EQ(missing.chat.lines, QByteArrayList{"Error: missing script(lobby.pas)."});
}

TEST(MainTick, ByeCountdownsJailAndTheParentalLocksHalt)
{
    Fixture f;
    f.tick.state().startupCounter = -1;
    f.tick.state().byeCloseCountdown = 50;
    f.tick.state().byeDisconnectCountdown = 2;
    // -1 keeps the MP3 offer away, which would otherwise join the events at the tenth tick.
    f.tick.state().mp3PromptCountdown = -1;
    f.requests.pendingJailName = "Bad Guy";
    f.run(49);
    // The sign-off was due at tick 2 and the close at tick 50, so after 49 ticks just the first
    // has happened, and once only.
    EXPECT_EQ(f.events, QByteArrayList{"sign off"});
    f.run(1);
    EXPECT_EQ(f.events, (QByteArrayList{"sign off", "close"}));
    // One line after 50 ticks shows that the pending name is used up when it is sent.
    EXPECT_EQ(f.sender.taken(), QByteArrayList{"[TIME OUT  ] Bad Guy"});

    // Locked: only the first steps run, and the halt comes ten ticks after the third wrong answer.
    Fixture locked;
    locked.tick.state().mainWindowUnlocked = false;
    locked.tick.state().parentalLockFailed = true;
    locked.tick.state().parentalExitCountdown = 10;
    // This request would add a "disconnect" or "connect" event if the tick got that far, so the
    // empty list shows that the lock stops it earlier.
    locked.session.connectRequested = true;
    locked.run(9);
    EXPECT_TRUE(locked.events.isEmpty());
    locked.run(1);
    EXPECT_EQ(locked.events, QByteArrayList{"halt"});
}

TEST(MainTick, ArrivalPopInTimeStampsScanAndTheMp3Offer)
{
    Fixture f;
    f.tick.state().startupCounter = -1;
    f.settings.setChecked(Setting::PopInEffect, true);
    f.settings.setChecked(Setting::TimeStampLog, true);
    // A countdown already at 0 is due on the next tick, so the pop-in script runs without a wait.
    f.requests.arrivalMacroCountdown = 0;
    f.requests.pendingPropScan = "P1 P2";
    f.timers.time = "12:35:07";
    f.run(1);
    // The script text is compared in full; the two spaces at its end separate two empty arguments.
    EXPECT_EQ(f.scripts.calls, QByteArrayList{"client var S : String; begin S:=ScriptArgString; popin; end.  "});
    EXPECT_EQ(f.own.calls, QByteArrayList{"scan"});
    // The request must be emptied once the scan has started, or the next tick would scan the same
    // props again.
    EXPECT_TRUE(f.requests.pendingPropScan.isEmpty());
    EXPECT_EQ(f.events, QByteArrayList{"TIME STAMP: 12:35:07"});
    f.timers.time = "12:35:59";
    f.run(8); // the same five minutes: no second stamp; the MP3 offer at the tenth tick
    EXPECT_EQ(f.events, QByteArrayList{"TIME STAMP: 12:35:07"});
    f.timers.time = "12:40:00";
    // This is tick 1 + 8 + 1 = 10, so the new stamp and the MP3 offer fall on the same tick, with
    // the stamp first.
    f.run(1);
    EXPECT_EQ(f.events, (QByteArrayList{"TIME STAMP: 12:35:07", "TIME STAMP: 12:40:00", "mp3 list"}));
}
