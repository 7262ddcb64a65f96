// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/server_link.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace qo::connection;

TEST(ServerLink, SplitsAddressAndPorts)
{
    struct Case {
        QByteArray link, address, port, media;
    };
    const Case cases[] = {
        {"qoc://Host.Example:7000:7001", "host.example", "7000", "7001"},
        {"  KEL://h:5", "h", "5", "9999"},
        {"qoc://h", "h", "9998", "9999"},
        {"qoc://h:", "h", "9998", "9999"},
        {"qoc://127.0.0.1:1234:8090", "127.0.0.1", "1234", "8090"},
    };
    for (const Case &c : cases) {
        SessionState s;
        s.serverName = "Old";
        s.reconnectAttempts = 4;
        s.mediaBaseUrl = "http://old";
        s.connectPassword = "typed for the old host";
        int cleared = 0;
        ServerLinkHooks hooks;
        hooks.clearRoomUsers = [&] { ++cleared; };
        ASSERT_TRUE(applyServerLink(s, c.link, hooks)) << c.link.constData();
        EXPECT_EQ(s.serverAddress, c.address);
        EXPECT_EQ(s.serverPortText, c.port);
        EXPECT_EQ(s.mediaPortText, c.media);
        EXPECT_TRUE(s.connectRequested);
        EXPECT_TRUE(s.disconnectExpected);
        EXPECT_EQ(s.reconnectAttempts, 0);
        EXPECT_EQ(s.lastServerName, "Old");
        EXPECT_EQ(s.pingCountdown, 100);
        EXPECT_TRUE(s.mediaBaseUrl.isEmpty());
        EXPECT_TRUE(s.connectPassword.isEmpty()); // never carried to another host
        EXPECT_EQ(cleared, 1);
    }
}

TEST(ServerLink, OtherLinksAreNotServerChanges)
{
    SessionState s;
    for (const char *link : {"", "rm:lobby", "http://qoc://x", "qoc:/x"})
        EXPECT_FALSE(applyServerLink(s, link, {})) << link;
    EXPECT_FALSE(s.connectRequested);
}

TEST(ServerLink, SavedPasswordOfThatHost)
{
    SessionState s;
    ServerLinkHooks hooks;
    hooks.passwordForHost = [](const QByteArray &host, std::function<void(QByteArray)> answer) {
        answer(host == "mine" ? QByteArray("pw") : QByteArray());
    };
    applyServerLink(s, "qoc://mine:1:2", hooks);
    EXPECT_EQ(s.connectPassword, "pw");
    EXPECT_TRUE(s.connectRequested);
}

namespace {

// A secret store that answers later: each asked-for host waits here until the test answers it.
struct HeldPasswords {
    std::vector<std::pair<QByteArray, std::function<void(QByteArray)>>> asked;
    ServerLinkHooks hooks()
    {
        ServerLinkHooks h;
        h.passwordForHost = [this](const QByteArray &host, std::function<void(QByteArray)> answer) {
            asked.emplace_back(host, std::move(answer));
        };
        return h;
    }
};

} // namespace

TEST(ServerLink, TheConnectWaitsForTheSavedPasswordAndTheLatestRequestWins)
{
    struct Case {
        const char *what;
        std::function<void(SessionState &, HeldPasswords &)> meanwhile;
        QByteArray address, password; // what the first answer leaves
        bool requested;
    };
    const Case cases[] = {
        {"nothing", [](SessionState &, HeldPasswords &) {}, "one", "pw one", true},
        // The second server change's answer comes first; the first one's, later, changes nothing.
        {"a second link", [](SessionState &s, HeldPasswords &held) {
             ASSERT_TRUE(applyServerLink(s, "qoc://two:3:4", held.hooks()));
             held.asked.at(1).second("pw two");
         }, "two", "pw two", true},
        // Its answer still pending: neither link connects with the other's password.
        {"a second link, unanswered", [](SessionState &s, HeldPasswords &held) {
             ASSERT_TRUE(applyServerLink(s, "qoc://two:3:4", held.hooks()));
         }, "two", "", false},
        // A connect (the tick's reconnect) started meanwhile.
        {"a connect", [](SessionState &s, HeldPasswords &) { ++s.connectGeneration; }, "one", "", false},
        // The connect window asked for another server meanwhile.
        {"a connect request", [](SessionState &s, HeldPasswords &) {
             ++s.connectRequestGeneration;
             s.serverAddress = "typed";
             s.connectPassword = "typed pw";
             s.connectRequested = true;
         }, "typed", "typed pw", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SessionState s;
        s.connectPassword = "typed for the old host";
        s.connectRequested = true; // a request from before the link is superseded by it
        HeldPasswords held;
        ASSERT_TRUE(applyServerLink(s, "qoc://one:1:2", held.hooks()));
        ASSERT_EQ(held.asked.size(), 1u);
        EXPECT_EQ(held.asked[0].first, "one");
        EXPECT_FALSE(s.connectRequested);
        EXPECT_TRUE(s.connectPassword.isEmpty());
        c.meanwhile(s, held);
        held.asked[0].second("pw one");
        EXPECT_EQ(s.serverAddress, c.address);
        EXPECT_EQ(s.connectPassword, c.password);
        EXPECT_EQ(s.connectRequested, c.requested);
    }
}
