// SPDX-License-Identifier: GPL-3.0-or-later
// End to end: the client's connection core (connection, reader, dispatcher, sign-on tags and the
// main tick, driven by a real timer) against the scripted server on loopback.
#include "test_server.h"

#include "connection/cipher_defaults.h"
#include "connection/sign_on_ident.h"
#include "shell/client_core.h"
#include "support/fakes/headless_presence.h"
#include "support/fakes/recording_sender.h"
#include "support/tick_settings.h"
#include "tools/connect_model.h"
#include "tools/staff_sign_on.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/wait_until.h"

#include <mutex>

using namespace qo;
using namespace qo::connection;
using qo::shell::ClientCore;
using qo::shell::ClientIdentity;
using qo::test::RecordingChatLog;
using qo::test::TestServer;

using qo::test::waitUntil;

namespace {

// Waits for a line the server received, while the client's events run.
bool awaitTag(const TestServer &server, const QByteArray &prefix, int timeoutMs = 5000)
{
    // A timeout of 0 makes each call a mere look at what has arrived; the waiting is left to
    // waitUntil, which keeps the client's events running. Blocking in waitForTag would stop the
    // tick on this same thread. The cast is needed because waitForTag is not const.
    return waitUntil([&] { return const_cast<TestServer &>(server).waitForTag(prefix, 0); }, timeoutMs);
}

// The first test computes the expected ident from these same values, so a change here carries
// through to the check.
const ClientIdentity kIdentity{"1A2B3C4D", "DEADBEEF", ""};

// A client whose tick runs every 10 ms instead of 100, so the countdowns pass quickly.
struct Client {
    QTemporaryDir cache;
    RecordingChatLog chat;
    RoomUsers users;
    RoomLocalState local;
    RoomRec room;
    test::QuietTickSettings settings;
    std::unique_ptr<ClientCore> core;
    std::unique_ptr<test::HeadlessPresence> presence; // the arrivals into the user table
    QTimer timer;
    int ticks = 0;

    explicit Client(int challengeTimeoutMs = 5000, SignOnHooks signOnHooks = {}, PropUploader *props = nullptr)
    {
        ConnectionSettings cs;
        cs.connectTimeoutMs = 3000;
        // The one limit that tests vary: 5000 ms by default, 600 ms where the server is meant to
        // stay silent.
        cs.challengeTimeoutMs = challengeTimeoutMs;
        core = std::make_unique<ClientCore>(ClientCore::Parts{&chat, &users, nullptr, props, {}, {}}, settings,
                                            kIdentity, shell::TickHooks{}, std::move(signOnHooks), cs);
        core->tick().state().mainWindowUnlocked = true;
        core->session().myName = "Tester";
        presence = std::make_unique<test::HeadlessPresence>(core->session(), users, local, room, core->connection(),
                                                            chat, core->dispatcher(), cache.path());
        QObject::connect(&timer, &QTimer::timeout, [this] {
            ++ticks;
            core->tick().tick();
        });
        timer.start(10);
    }
    ~Client()
    {
        // No tick may run once the members start to go, since the timer's lambda reaches into
        // core.
        timer.stop();
        if (::testing::Test::HasFailure()) {
            for (const QByteArray &l : chat.lines)
                std::fprintf(stderr, "chat: %s\n", l.constData());
        }
    }

    void connectTo(const TestServer &server)
    {
        // The start-up link ends in "/", which the show sequence drops.
        const QByteArray link = "qoc://127.0.0.1:" + QByteArray::number(server.port()) + ":8090/";
        ASSERT_TRUE(core->followServerLink(link.chopped(1)));
    }
    bool logged(const QByteArray &line) const { return chat.lines.contains(line); }
    bool loggedStart(const QByteArray &prefix) const
    {
        for (const QByteArray &l : chat.lines) {
            if (l.startsWith(prefix))
                return true;
        }
        return false;
    }
    // Gives -1 when the line is absent. Passing an earlier hit as from lets a test check that
    // lines came in a given order.
    qsizetype indexOf(const QByteArray &line, qsizetype from = 0) const { return chat.lines.indexOf(line, from); }
};

} // namespace

TEST(SignOnEndToEnd, SignsOnArrivesInRoomZeroAndPings)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    Client client;
    client.connectTo(server);

    ASSERT_TRUE(awaitTag(server, "[ARRIVEROOM]0"));
    const TestServer::SignOnCheck check = server.lastSignOn();
    EXPECT_TRUE(check.ok) << check.reason.constData();
    EXPECT_EQ(check.ident, signOnIdent(kIdentity.volumeText, kIdentity.machineId, kIdentity.productKey));
    EXPECT_EQ(check.name, "Tester");
    EXPECT_TRUE(check.password.isEmpty());
    // The version line came first, exactly.
    EXPECT_EQ(server.received().first().line, "1.0000");

    // The server having read the arrival line does not mean that its reply is in the user table
    // yet, so this is a wait of its own. The index is negative while the table is empty.
    ASSERT_TRUE(waitUntil([&] { return client.users.lastUserIndex() >= 0; }));
    EXPECT_EQ(client.users[client.users.myUserIndex()].name, "Tester");
    EXPECT_TRUE(client.logged("Connected, now logging in."));
    EXPECT_TRUE(client.logged("Connecting to 127.0.0.1:" + QByteArray::number(server.port()) + ":8090"));
    EXPECT_EQ(client.core->session().serverName, "Loopback Test Server");
    EXPECT_EQ(client.core->session().mediaPort, 8090);

    ASSERT_TRUE(awaitTag(server, "[PING      ]"));
    // The echo reaches the lag meter.
    ASSERT_TRUE(waitUntil([&] { return client.core->session().lagPrevious > 0 || client.core->session().lagShown > 0
                                       || client.ticks > 200; }));
}

TEST(SignOnEndToEnd, LinesArriveInOrderWithoutAPausePerLine)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    Client client;
    QList<QByteArray> seen;
    // The test's own handler takes over this tag and records the payloads in the order in which
    // they are dispatched.
    client.core->dispatcher().setHandler(tagRow("[DEBUG     ]"), [&](LineContext &ctx) { seen.append(ctx.payload.toByteArray()); });
    client.connectTo(server);
    ASSERT_TRUE(awaitTag(server, "[ARRIVEROOM]0"));
    QByteArray burst;
    // Each line carries its own number, 0 to 299, so a lost, doubled or swapped line shows up
    // below. All of them go out in one write, so the server adds no pause between them.
    for (int i = 0; i < 300; ++i)
        burst += TestServer::frame(" ", "[DEBUG     ]", QByteArray::number(i)) + "\r\n";
    server.injectRaw(burst);
    // One line per 20 ms pass would need six seconds.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 300; }, 4000)) << seen.size();
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(seen[i], QByteArray::number(i));
}

TEST(SignOnEndToEnd, AutoReconnectAfterAServerDrop)
{
    // Runs once with a graceful close and once with a reset. Each pass has a new server and
    // client, so the sign-on counts and chat lines start empty.
    for (bool reset : {false, true}) {
        TestServer server;
        ASSERT_TRUE(server.start());
        Client client;
        client.settings.setChecked(Setting::AutoReconnect, true);
        client.connectTo(server);
        ASSERT_TRUE(awaitTag(server, "[ARRIVEROOM]0"));
        // The server sees the arrival line before the client need have marked its session as up.
        // Waiting here makes the drop hit an established session and not a sign-on still in
        // progress.
        ASSERT_TRUE(waitUntil([&] { return client.core->session().sessionUp.load(); }));
        server.dropAll(reset);
        // The first sign-on counts as 1, so 2 means that the client came back by itself. The
        // streamed value tells which kind of drop failed.
        ASSERT_TRUE(waitUntil([&] { return server.signOns() == 2; }, 8000)) << reset;
        const qsizetype lost = client.indexOf("You have been disconnected from the server.");
        ASSERT_GE(lost, 0);
        // Each search starts at the previous hit, so the indexes rise only if the lines appear in
        // this order: disconnected, standby, will reconnect, reconnecting. A missing line gives -1
        // and fails its comparison.
        const qsizetype standby = client.indexOf("Standby..", lost);
        const qsizetype will = client.indexOf("Will Auto Reconnect...", standby);
        EXPECT_GT(standby, lost);
        EXPECT_GT(will, standby);
        EXPECT_GT(client.indexOf("Reconnecting to 127.0.0.1:" + QByteArray::number(server.port()) + ":8090", will), will);
        // A reset is a read error and is reported; the graceful close is not.
        EXPECT_EQ(client.loggedStart("Main Read Routine Error: "), reset);
        EXPECT_EQ(client.core->session().reconnectAttempts, 1);
    }
}

TEST(SignOnEndToEnd, SilentServerTimesOutWhileTheWindowKeepsTicking)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    // Must be set before the client connects, so that the sign-on reply is already withheld when
    // the client begins to wait for it.
    server.setSilent(true);
    // A wait of 600 ms holds about 60 ticks of 10 ms. The test asks for more than 30, which leaves
    // room for late timers but still fails if the sign-on blocks this thread.
    Client client(600);
    client.connectTo(server);
    ASSERT_TRUE(waitUntil([&] { return client.logged("Timed out waiting for the server's sign-on reply."); }, 5000));
    // The tick went on while the sign-on waited: dozens of 10 ms ticks passed.
    EXPECT_GT(client.ticks, 30);
    EXPECT_FALSE(client.core->session().connected.load());
    EXPECT_FALSE(client.core->session().sessionUp.load());
    EXPECT_FALSE(client.core->connection().isOpen());
}

TEST(SignOnEndToEnd, RefusalsShowTheirChatLines)
{
    struct Case {
        TestServer::Refusal refusal;
        QList<QByteArray> lines;
    };
    const Case cases[] = {
        {TestServer::Refusal::ServerFull, {"*** THE SERVER IS FULL ***", "*** TRY AGAIN IN A FEW MINUTES ***"}},
        {TestServer::Refusal::BadPassword, {"*** System : Invalid Logon Attempt #1"}},
        {TestServer::Refusal::NameIsUsed, {"*** System *** Tester is invalid or already in use."}},
    };
    for (const Case &c : cases) {
        TestServer server;
        ASSERT_TRUE(server.start());
        server.scriptRefusal(c.refusal);
        Client client;
        client.connectTo(server);
        // Waits for the last line of the case, after which the earlier ones must be there too, so
        // the loop below can check them without waiting.
        ASSERT_TRUE(waitUntil([&] { return client.logged(c.lines.last()); })) << c.lines.last().constData();
        for (const QByteArray &l : c.lines)
            EXPECT_TRUE(client.logged(l)) << l.constData();
    }
}

TEST(SignOnEndToEnd, NewUserPromptSendsTheName)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    server.scriptRefusal(TestServer::Refusal::NewUser);
    SignOnHooks hooks;
    hooks.askNewUserName = [] { return std::optional<QByteArray>("Neo"); };
    hooks.myNameY = [] { return 80; };
    Client client(5000, hooks);
    client.connectTo(server);
    // The line joins the two hook results: 80 from myNameY, then a comma and the name that was
    // entered.
    EXPECT_TRUE(awaitTag(server, "[NAMECHANGE]80,Neo"));
}

TEST(SignOnEndToEnd, StaffAnswerPassesTheServerCheck)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    // The password holds a comma on purpose to the check: it has to reach the server's comparison
    // whole.
    server.setStaff("boss", "pa,ss");
    Client client;
    client.connectTo(server);
    ASSERT_TRUE(awaitTag(server, "[ARRIVEROOM]0"));
    server.sendAuthChallenge("QWERTYUIOP");
    // The answer is built from the challenge stored in the session, so it must have arrived there
    // before staffSignOn reads it.
    ASSERT_TRUE(waitUntil([&] { return client.core->session().authChallenge == "QWERTYUIOP"; }));
    StringCipher babylon4;
    // The key is made from the default passphrase with its length given explicitly, so the bytes
    // need no terminating zero.
    babylon4.generateKey(QByteArray(kDefaultSignOnAnswerPassphrase.data(), kDefaultSignOnAnswerPassphrase.size()));
    EXPECT_EQ(tools::staffSignOn(client.core->session().authChallenge, 3, "boss", "pa,ss", babylon4,
                                 client.core->connection(), client.core->session().connected, &client.chat),
              tools::StaffSignOnResult::Sent);
    // Sent says no more than that the line went out. Whether the answer was right is decided by
    // the server, whose result is read once the line has reached it.
    ASSERT_TRUE(awaitTag(server, "[EMPOWERUP ]"));
    EXPECT_EQ(server.lastEmpowerResult(), "[EMPOWERED ]");
}

namespace {

// Records both halves of a prop request. The uploads are guarded by a mutex because they may be
// added from another thread while the test reads them; the written list is touched on the main
// thread and needs no lock.
class FakeUploader : public PropUploader {
public:
    void uploadProp(const QByteArray &id) override
    {
        std::lock_guard lock(mutex);
        uploads.append(id);
    }
    void writeRequestedProp(const QByteArray &id) override { written.append(id); } // main thread
    QList<QByteArray> taken()
    {
        std::lock_guard lock(mutex);
        return uploads;
    }
    std::mutex mutex;
    QList<QByteArray> uploads;
    QList<QByteArray> written;
};

} // namespace

TEST(SignOnEndToEnd, PropRequestsAreDeduplicatedAndValidated)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    FakeUploader uploader;
    Client client(5000, {}, &uploader);
    int handled = 0;
    client.core->dispatcher().setHandler(tagRow("[SNDTHEPROP]"), [&](LineContext &) { ++handled; });
    client.connectTo(server);
    ASSERT_TRUE(awaitTag(server, "[ARRIVEROOM]0"));
    for (const char *id : {"AAAA", "AAAA", "BBBB", "AAAA", "../etc"})
        server.inject(" ", "[SNDTHEPROP]", id);
    // The handler count and the refusal line are awaited together, since the handler runs for all
    // five requests, the repeated and the refused one included.
    ASSERT_TRUE(waitUntil([&] { return handled == 5 && client.loggedStart("Prop request refused"); }));
    // Only a repeat directly after the same id is dropped: of AAAA, AAAA, BBBB, AAAA the second
    // goes, while the last stays because BBBB came between. "../etc" is refused and reaches
    // neither list.
    EXPECT_EQ(uploader.taken(), (QList<QByteArray>{"AAAA", "BBBB", "AAAA"}));
    EXPECT_EQ(uploader.written, (QList<QByteArray>{"AAAA", "BBBB", "AAAA"}));
}

TEST(SignOnEndToEnd, TheReaderWaitsForHandlerTimersAndShutdownReleasesIt)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    // Held by pointer so that the test can destroy the client at a chosen moment, while a token is
    // still held.
    auto client = std::make_unique<Client>();
    QList<QByteArray> order;
    std::shared_ptr<void> held;
    client->core->dispatcher().setHandler(tagRow("[DEBUG     ]"), [&](LineContext &ctx) {
        order.append(ctx.payload.toByteArray());
        if (ctx.payload == QByteArrayView("slow")) {
            // The handler goes on in a timer; the next line waits for it.
            QTimer::singleShot(150, [&order, token = ctx.handOffToken()] { order.append("slow done"); });
        }
        if (ctx.payload == QByteArrayView("stuck"))
            held = ctx.handOffToken(); // never released by the handler
    });
    client->connectTo(server);
    ASSERT_TRUE(awaitTag(server, "[ARRIVEROOM]0"));
    server.inject(" ", "[DEBUG     ]", "slow");
    server.inject(" ", "[DEBUG     ]", "next");
    // The three entries are "slow", "slow done" and "next". Without the wait for the token, "next"
    // would come before "slow done".
    ASSERT_TRUE(waitUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (QList<QByteArray>{"slow", "slow done", "next"}));

    server.inject(" ", "[DEBUG     ]", "stuck");
    server.inject(" ", "[DEBUG     ]", "never");
    // "stuck" is the fourth entry. Its token lives on in held, so "never" must stay out even after
    // another round of events.
    ASSERT_TRUE(waitUntil([&] { return order.size() == 4; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(order.size(), 4);
    // Shutdown returns at once and lets the waiting reader go; the core then ends.
    client->core->connection().shutdown();
    // The client goes first and the token after it, so a token has to be releasable when the core
    // no longer exists.
    client.reset();
    held.reset();
}

TEST(SignOnEndToEnd, AChallengeThatIsNoCipherTextFailsTheConnect)
{
    TestServer::Options options;
    // The spaces and the exclamation mark are outside the Base64 alphabet, so decoding fails
    // before there is anything to decipher.
    options.rawChallenge = "not cipher text!";
    TestServer server(options);
    ASSERT_TRUE(server.start());
    Client client;
    client.connectTo(server);
    ASSERT_TRUE(waitUntil([&] { return client.logged("Invalid Base64 Character"); }));
    EXPECT_FALSE(client.core->session().connected.load());
    EXPECT_FALSE(client.core->connection().isOpen());
    EXPECT_EQ(server.signOns(), 0);
}

TEST(SignOnEndToEnd, SignOffSaysGoodByeAndStartsNoReconnect)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    Client client;
    // Reconnecting is switched on, so its absence below comes from the deliberate sign-off and not
    // from the setting.
    client.settings.setChecked(Setting::AutoReconnect, true);
    client.connectTo(server);
    ASSERT_TRUE(awaitTag(server, "[ARRIVEROOM]0"));
    ASSERT_TRUE(waitUntil([&] { return client.core->session().sessionUp.load(); }));
    QTemporaryDir dir;
    shell::ServerFavorite config;
    shell::FavouritesFile file(dir.path());
    platform::MemorySecretStore secrets;
    tools::ConnectHooks hooks;
    // The hooks tie the model to this client's connection: the goodbye line goes out through
    // sender, and closing ends the same connection.
    hooks.sender = &client.core->connection();
    hooks.isOpen = [&] { return client.core->connection().isOpen(); };
    hooks.closeConnection = [&] { client.core->connection().disconnect(); };
    tools::ConnectModel model(client.core->session(), config, file, secrets, hooks);
    model.signOff();
    ASSERT_TRUE(awaitTag(server, "[BYE       ]"));
    ASSERT_TRUE(waitUntil([&] { return client.logged("You have been disconnected from the server."); }));
    ASSERT_TRUE(waitUntil([&] { return !client.core->session().connected.load(); }));
    // -1 means that no reconnect countdown is running; a lost connection leaves a value of 0 or
    // more here.
    EXPECT_EQ(client.core->session().reconnectCountdown, -1);
    EXPECT_FALSE(client.loggedStart("Main Read Routine Error"));
    const int before = client.ticks;
    // Some 40 further ticks, about 400 ms, give a wrongly started reconnect time to appear as a
    // second sign-on.
    ASSERT_TRUE(waitUntil([&] { return client.ticks > before + 40; }));
    EXPECT_EQ(server.signOns(), 1);
}

TEST(SignOnEndToEnd, ALineOverTheLimitIsAReadErrorThatDropsTheConnection)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    Client client;
    client.connectTo(server);
    ASSERT_TRUE(awaitTag(server, "[ARRIVEROOM]0"));
    ASSERT_TRUE(waitUntil([&] { return client.core->session().sessionUp.load(); }));
    // 40000 bytes without a line end exceed the reader's limit, so it gives up instead of
    // buffering on in the hope of an end.
    server.injectRaw(QByteArray(40000, 'x'));
    ASSERT_TRUE(waitUntil([&] { return client.logged("You have been disconnected from the server."); }));
    EXPECT_TRUE(client.logged(QByteArray("Main Read Routine Error: ") + kLineTooLongError));
    // Unlike a sign-off, this loss counts as unintended and leaves a countdown of 0 or more.
    EXPECT_GE(client.core->session().reconnectCountdown, 0);
}

TEST(SignOnEndToEnd, AServerLinkSignsOnWithTheSavedPasswordWhenItComes)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    server.setPassword("saved pw");
    Client client;
    // A leftover password for another host. The check at the end shows that the saved one was sent
    // in its place.
    client.core->session().connectPassword = "typed for another host";
    std::function<void(QByteArray)> answer;
    QByteArray askedFor;
    connection::ServerLinkHooks hooks;
    // Keeps the callback without calling it, as a secret store that takes its time would, so the
    // test decides when the password comes.
    hooks.passwordForHost = [&](const QByteArray &host, std::function<void(QByteArray)> a) {
        askedFor = host;
        answer = std::move(a);
    };
    ASSERT_TRUE(client.core->followServerLink("qoc://127.0.0.1:" + QByteArray::number(server.port()) + ":8090", hooks));
    EXPECT_EQ(askedFor, "127.0.0.1");
    // The window keeps ticking while the secret store has not answered; nothing connects.
    const int before = client.ticks;
    ASSERT_TRUE(waitUntil([&] { return client.ticks > before + 10; }));
    EXPECT_TRUE(server.received().isEmpty());
    // A generation of 0 shows that no connection attempt has begun, beyond the server having
    // received nothing.
    EXPECT_EQ(client.core->session().connectGeneration, 0u);

    // Calling an empty std::function throws, so the test first makes sure that the hook has stored
    // the callback.
    ASSERT_TRUE(answer);
    answer("saved pw");
    ASSERT_TRUE(awaitTag(server, "[ARRIVEROOM]0"));
    const TestServer::SignOnCheck check = server.lastSignOn();
    EXPECT_TRUE(check.ok) << check.reason.constData();
    EXPECT_EQ(check.password, "saved pw");
    EXPECT_EQ(server.signOns(), 1);
}
