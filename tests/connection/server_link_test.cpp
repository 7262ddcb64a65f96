// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/server_link.h"

#include "support/fakes/context_fixture.h"
#include "support/fakes/recording_sign_on.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qo::connection;

namespace {

struct Fixture : qo::test::ContextFixture {
    qo::test::RecordingSignOn services;
    ServerLink link{ctx, media, view, services};
};

} // namespace

TEST(ServerLink, SplitsAddressAndPortsAndLeavesTheRoom)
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
        Fixture f;
        SessionState &s = f.session;
        s.serverName = "Old";
        s.reconnectAttempts = 4;
        s.mediaBaseUrl = "http://old";
        s.connectPassword = "typed for the old host";
        s.signOnName = "Alice";
        s.myName = "Lady Alice";
        s.connected = true;
        f.users.setLastUserIndex(0);
        f.users[0].name = "Bob";
        ASSERT_TRUE(f.link.follow(c.link)) << c.link.constData();
        EXPECT_EQ(s.serverAddress, c.address);
        EXPECT_EQ(s.serverPortText, c.port);
        EXPECT_EQ(s.mediaPortText, c.media);
        EXPECT_EQ(f.services.asked, QByteArrayList{c.address});
        EXPECT_TRUE(s.connectRequested);
        EXPECT_TRUE(s.disconnectExpected);
        EXPECT_FALSE(s.connected.load());
        EXPECT_EQ(s.reconnectAttempts, 0);
        EXPECT_EQ(s.lastServerName, "Old");
        EXPECT_EQ(s.pingCountdown, 100);
        EXPECT_TRUE(s.mediaBaseUrl.isEmpty());
        EXPECT_TRUE(s.connectPassword.isEmpty()); // never carried to another host
        // No favourite names the host: the sign-on name stays, never the name a server gave.
        EXPECT_EQ(s.signOnName, "Alice");
        EXPECT_EQ(f.media.calls, QStringList{"stop room media"});
        EXPECT_EQ(f.services.steps, QByteArrayList{"end tour"});
        EXPECT_TRUE(f.users[0].name.isEmpty());
    }
}

TEST(ServerLink, OtherLinksAreNotServerChanges)
{
    Fixture f;
    for (const char *link : {"", "rm:lobby", "http://qoc://x", "qoc:/x"})
        EXPECT_FALSE(f.link.follow(link)) << link;
    EXPECT_FALSE(f.session.connectRequested);
    EXPECT_TRUE(f.services.asked.isEmpty());
    EXPECT_TRUE(f.media.calls.isEmpty());
}

TEST(ServerLink, TheFavouriteOfThatHostSignsOn)
{
    Fixture f;
    f.session.signOnName = "Alice";
    f.services.saved.insert("mine", SavedSignOn{"Bob", "pw"});
    f.link.follow("qoc://mine:1:2");
    EXPECT_EQ(f.session.signOnName, "Bob");
    EXPECT_EQ(f.session.connectPassword, "pw");
    EXPECT_TRUE(f.session.connectRequested);
}

TEST(ServerLink, TheConnectWaitsForTheSavedSignOnAndTheLatestRequestWins)
{
    struct Case {
        const char *what;
        std::function<void(Fixture &)> meanwhile;
        QByteArray address, password; // what the first answer leaves
        bool requested;
    };
    const Case cases[] = {
        {"nothing", [](Fixture &) {}, "one", "pw one", true},
        // The second server change's answer comes first; the first one's, later, changes nothing.
        {"a second link", [](Fixture &f) {
             ASSERT_TRUE(f.link.follow("qoc://two:3:4"));
             f.services.release(1);
         }, "two", "pw two", true},
        // Its answer still pending: neither link connects with the other's password.
        {"a second link, unanswered", [](Fixture &f) { ASSERT_TRUE(f.link.follow("qoc://two:3:4")); }, "two", "",
         false},
        // A connect (the tick's reconnect) started meanwhile.
        {"a connect", [](Fixture &f) { ++f.session.connectGeneration; }, "one", "", false},
        // The connect window asked for another server meanwhile.
        {"a connect request", [](Fixture &f) {
             ++f.session.connectRequestGeneration;
             f.session.serverAddress = "typed";
             f.session.connectPassword = "typed pw";
             f.session.connectRequested = true;
         }, "typed", "typed pw", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.services.holdAnswers = true;
        f.services.saved.insert("one", SavedSignOn{{}, "pw one"});
        f.services.saved.insert("two", SavedSignOn{{}, "pw two"});
        f.session.connectPassword = "typed for the old host";
        f.session.connectRequested = true; // a request from before the link is superseded by it
        ASSERT_TRUE(f.link.follow("qoc://one:1:2"));
        ASSERT_EQ(f.services.asked, QByteArrayList{"one"});
        EXPECT_FALSE(f.session.connectRequested);
        EXPECT_TRUE(f.session.connectPassword.isEmpty());
        c.meanwhile(f);
        f.services.release(0);
        EXPECT_EQ(f.session.serverAddress, c.address);
        EXPECT_EQ(f.session.connectPassword, c.password);
        EXPECT_EQ(f.session.connectRequested, c.requested);
    }
}

TEST(ServerLink, AnAnswerAfterTheLinkWentChangesNothing)
{
    Fixture f;
    f.services.holdAnswers = true;
    f.services.saved.insert("one", SavedSignOn{"Bob", "pw"});
    auto link = std::make_unique<ServerLink>(f.ctx, f.media, f.view, f.services);
    ASSERT_TRUE(link->follow("qoc://one:1:2"));
    link.reset();
    f.services.release(0);
    EXPECT_FALSE(f.session.connectRequested);
    EXPECT_TRUE(f.session.connectPassword.isEmpty());
}
