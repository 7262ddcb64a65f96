// SPDX-License-Identifier: GPL-3.0-or-later
// The connection's threads against the scripted server: a connector stuck in its name lookup
// holds up neither the next connect nor the end of the connection; the reader hands each line
// over and waits for its handling, timers included, until shutdown lets it go; prop requests are
// deduplicated and their names checked.
#include "connection/server_connection.h"
#include "connection/sign_on_ident.h"

#include "support/fakes/context_fixture.h"
#include "support/wait_until.h"
#include "test_server.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace qo::connection;
using qo::test::TestServer;
using qo::test::waitUntil;

namespace {

// A name lookup that does not return until the test opens the gate, as a resolver that takes
// seconds for a name does.
struct LookupGate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    bool openedByWatchdog = false;
    int waiting = 0;

    void release(bool byWatchdog)
    {
        {
            std::lock_guard lock(mutex);
            if (open)
                return;
            open = true;
            openedByWatchdog = byWatchdog;
        }
        cv.notify_all();
    }
    int waitingNow()
    {
        std::lock_guard lock(mutex);
        return waiting;
    }
};

SignOnData signOnTo(const QByteArray &host, int port)
{
    SignOnData d;
    d.host = host;
    d.port = port;
    d.userName = "Tester";
    d.password = "pw";
    d.ident = signOnIdent("1A2B3C4D", "DEADBEEF", "");
    return d;
}

class FakeUploader : public PropUploader {
public:
    void uploadProp(const QByteArray &id) override // the reader thread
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

// A connection over a context's state, its lines going to a dispatcher with no handlers but the
// test's own.
struct Connection : qo::test::ContextFixture {
    LineDispatcher dispatcher{ctx};
    FakeUploader uploader;
    std::unique_ptr<ServerConnection> connection;

    explicit Connection(ConnectionSettings settings = {})
        : connection(std::make_unique<ServerConnection>(session, chat, dispatcher, uploader, users, local, view,
                                                        std::move(settings)))
    {
    }
    // Signs on and starts reading, as the main tick does.
    bool signOn(const TestServer &server)
    {
        bool done = false, ok = false;
        connection->connectToServer(signOnTo("127.0.0.1", server.port()), [&](bool success, const QString &) {
            done = true;
            ok = success;
        });
        if (!waitUntil([&] { return done; }, 10000) || !ok)
            return false;
        session.sessionUp = true;
        connection->startReader();
        return waitUntil([&] { return chat.lines.contains("Connected, now logging in."); });
    }
};

} // namespace

TEST(ServerConnection, AConnectorStuckInItsLookupBlocksNeitherTheNextConnectNorTheEnd)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    server.setPassword("pw");

    auto gate = std::make_shared<LookupGate>();
    ConnectionSettings settings;
    settings.threadWaitMs = 50;
    settings.resolve = [gate](const QByteArray &host, int port, QString *error) {
        if (host != "slow.lookup.test")
            return resolveHost(host, port, error);
        std::unique_lock lock(gate->mutex);
        ++gate->waiting;
        gate->cv.wait(lock, [&] { return gate->open; });
        *error = QStringLiteral("lookup gave up");
        return std::vector<SocketAddress>{};
    };

    qo::test::ContextFixture f;
    LineDispatcher dispatcher{f.ctx};
    FakeUploader uploader;
    SessionState &session = f.session;
    auto connection = std::make_unique<ServerConnection>(session, f.chat, dispatcher, uploader, f.users, f.local,
                                                         f.view, settings);
    int staleOutcomes = 0;
    connection->connectToServer(signOnTo("slow.lookup.test", server.port()), [&](bool, const QString &) { ++staleOutcomes; });
    ASSERT_TRUE(waitUntil([&] { return gate->waitingNow() == 1; }));

    // A main thread that waited for the stuck connector would not come back from the calls
    // below until the watchdog opened the gate; the test would then fail instead of hanging.
    std::thread watchdog([gate] {
        std::unique_lock lock(gate->mutex);
        const bool opened = gate->cv.wait_for(lock, std::chrono::seconds(20), [&] { return gate->open; });
        lock.unlock();
        if (!opened)
            gate->release(true);
    });

    bool ok = false;
    bool answered = false;
    connection->connectToServer(signOnTo("127.0.0.1", server.port()), [&](bool success, const QString &) {
        answered = true;
        ok = success;
    });
    EXPECT_TRUE(waitUntil([&] { return answered; }, 10000));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(server.lastSignOn().ok) << server.lastSignOn().reason.constData();
    EXPECT_EQ(session.connectGeneration, 2u);

    connection.reset(); // the first connector is still in its lookup
    {
        std::lock_guard lock(gate->mutex);
        EXPECT_FALSE(gate->openedByWatchdog);
        EXPECT_FALSE(gate->open);
    }
    gate->release(false);
    watchdog.join();
    // The stale connector ends on its own (it lets go of the settings, and with them the gate);
    // its outcome reaches nobody.
    settings.resolve = nullptr;
    EXPECT_TRUE(waitUntil([&] { return gate.use_count() == 1; }));
    EXPECT_EQ(staleOutcomes, 0);
}

TEST(ServerConnection, TheReaderWaitsForHandlerTimersAndShutdownReleasesIt)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    auto c = std::make_unique<Connection>();
    QList<QByteArray> order;
    std::shared_ptr<void> held;
    c->dispatcher.setHandler(tagRow("[DEBUG     ]"), [&](LineContext &line) {
        order.append(line.payload.toByteArray());
        if (line.payload == QByteArrayView("slow")) {
            // The handler goes on in a timer; the next line waits for it.
            QTimer::singleShot(150, [&order, token = line.handOffToken()] { order.append("slow done"); });
        }
        if (line.payload == QByteArrayView("stuck"))
            held = line.handOffToken(); // never released by the handler
    });
    ASSERT_TRUE(c->signOn(server));
    server.inject(" ", "[DEBUG     ]", "slow");
    server.inject(" ", "[DEBUG     ]", "next");
    ASSERT_TRUE(waitUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (QList<QByteArray>{"slow", "slow done", "next"}));

    server.inject(" ", "[DEBUG     ]", "stuck");
    server.inject(" ", "[DEBUG     ]", "never");
    ASSERT_TRUE(waitUntil([&] { return order.size() == 4; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(order.size(), 4);
    // Shutdown returns at once and lets the waiting reader go; the connection then ends.
    c->connection->shutdown();
    c.reset();
    held.reset();
}

TEST(ServerConnection, PropRequestsAreDeduplicatedAndValidated)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    Connection c;
    int handled = 0;
    c.dispatcher.setHandler(tagRow("[SNDTHEPROP]"), [&](LineContext &) { ++handled; });
    ASSERT_TRUE(c.signOn(server));
    for (const char *id : {"AAAA", "AAAA", "BBBB", "AAAA", "../etc"})
        server.inject(" ", "[SNDTHEPROP]", id);
    ASSERT_TRUE(waitUntil([&] {
        return handled == 5 && c.chat.lines.contains("Prop request refused: the prop ID is not a valid file name.");
    }));
    EXPECT_EQ(c.uploader.taken(), (QList<QByteArray>{"AAAA", "BBBB", "AAAA"}));
    EXPECT_EQ(c.uploader.written, (QList<QByteArray>{"AAAA", "BBBB", "AAAA"}));
}

TEST(ServerConnection, TheEndOfASignedOnConnectionClearsTheRoomThenTheView)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    Connection c;
    ASSERT_TRUE(c.signOn(server));
    c.users.setLastUserIndex(0);
    c.users[0].name = "Bob";
    server.dropAll();
    ASSERT_TRUE(waitUntil([&] { return c.chat.lines.contains("You have been disconnected from the server."); }));
    EXPECT_TRUE(c.users[0].name.isEmpty());
    EXPECT_GE(c.session.reconnectCountdown, 0);
    // After the settle time the flags drop and the view goes black.
    ASSERT_TRUE(waitUntil([&] { return !c.session.connected.load(); }));
    EXPECT_EQ(c.view.calls, QByteArrayList{"clear view"});
    EXPECT_EQ(c.session.pingCountdown, 100);
}
