// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/server_link.h"

#include <gtest/gtest.h>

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
    hooks.passwordForHost = [](const QByteArray &host) { return host == "mine" ? QByteArray("pw") : QByteArray(); };
    applyServerLink(s, "qoc://mine:1:2", hooks);
    EXPECT_EQ(s.connectPassword, "pw");
}
