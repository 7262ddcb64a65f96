// SPDX-License-Identifier: GPL-3.0-or-later
// The connect call's threads: a connector stuck in its name lookup holds up neither the next
// connect nor the end of the connection.
#include "connection/server_connection.h"
#include "connection/sign_on_ident.h"

#include "support/wait_until.h"
#include "test_server.h"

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

    SessionState session;
    auto connection = std::make_unique<ServerConnection>(session, ServerConnection::Hooks{}, settings);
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
