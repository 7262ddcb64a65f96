// SPDX-License-Identifier: GPL-3.0-or-later
// The running client against a server that misbehaves: silent after the accept, cut after some
// lines (FIN and RST), lines over the length limit with and without their end, garbage bytes and a
// flood of talk. Each case checks that the client lives on, says in the chat log what happened,
// and that the main loop keeps ticking: the largest gap between two ticks is measured and printed
// and stays under 250 ms. The server writes from a thread of its own, as a real one would, so that
// its blocking sends never hold up the client's event loop.
#include "hostile_server.h"
#include "running_client.h"

#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "shell/ui/main_window.h"

#include <QElapsedTimer>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace qo;
using qo::test::RunningClient;
using qo::test::TestServer;
using qo::test::waitUntil;

namespace {

using test::inRoom;
using test::kMaxTickGapMs;
using test::peakResidentKib;
using test::rawLine;
using test::TickGaps;

// The server sends `bytes` from a thread of its own; joined when the sender goes.
class ServerWrite {
public:
    ServerWrite(TestServer &server, QByteArray bytes)
        : m_thread([&server, bytes = std::move(bytes)] { server.injectRaw(bytes); })
    {
    }
    ~ServerWrite() { m_thread.join(); }

private:
    std::thread m_thread;
};

} // namespace

TEST(HostileServer, SilentAfterTheAcceptTimesOutWhileTheWindowTicks)
{
    RunningClient c;
    c.adjustOptions = [](app::ClientOptions &o) {
        connection::ConnectionSettings cs;
        cs.connectTimeoutMs = 3000;
        cs.challengeTimeoutMs = 1000;
        o.connection = cs;
    };
    c.awaitSignOn = false;
    c.server.setSilent(true);
    ASSERT_NO_FATAL_FAILURE(c.start());
    TickGaps gaps(c);
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("Timed out waiting for the server's sign-on reply.")); }));
    ASSERT_TRUE(waitUntil([&] { return gaps.ticks() >= 5; }));
    gaps.print("silent after accept");
    EXPECT_LT(gaps.largestMs(), kMaxTickGapMs);
    EXPECT_FALSE(c.session().connected.load());
}

TEST(HostileServer, ADropAfterSomeLinesKeepsThoseLinesAndSaysSo)
{
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "RST" : "FIN");
        RunningClient c;
        c.server.addScriptedUser("Bob", "b1||b2|||b3");
        ASSERT_NO_FATAL_FAILURE(c.start());
        ASSERT_TRUE(waitUntil([&] { return inRoom(c, "Bob"); }));
        TickGaps gaps(c);
        c.server.dropAfterLines(3, reset);
        QByteArray talk;
        for (int i = 1; i <= 6; ++i)
            talk += rawLine("Bob", "[ROOMSPEACH]", "line " + QByteArray::number(i));
        {
            ServerWrite write(c.server, talk);
        }
        ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("You have been disconnected from the server.")); }));
        EXPECT_TRUE(c.logged(QStringLiteral("Bob: line 3")));
        EXPECT_FALSE(c.logged(QStringLiteral("Bob: line 4")));
        ASSERT_TRUE(waitUntil([&] { return gaps.ticks() >= 5; }));
        gaps.print(reset ? "drop after 3 lines, RST" : "drop after 3 lines, FIN");
        EXPECT_LT(gaps.largestMs(), kMaxTickGapMs);
    }
}

TEST(HostileServer, ALineOverTheLimitEndsTheConnectionWithTheReadError)
{
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    for (const Case &k : {Case{"a 2 MB line", rawLine(" ", "[DEBUG     ]", QByteArray(2 << 20, 'x'))},
                          Case{"40 KB without an end of line", TestServer::frame(" ", "[DEBUG     ]", QByteArray(40 << 10, 'y'))}}) {
        SCOPED_TRACE(k.name);
        RunningClient c;
        ASSERT_NO_FATAL_FAILURE(c.start());
        TickGaps gaps(c);
        {
            ServerWrite write(c.server, k.bytes);
            ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("Main Read Routine Error: Max line length exceeded.")); }));
            c.server.dropAll(); // a write the client no longer reads ends
        }
        ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("You have been disconnected from the server.")); }));
        ASSERT_TRUE(waitUntil([&] { return gaps.ticks() >= 5; }));
        gaps.print(k.name);
        EXPECT_LT(gaps.largestMs(), kMaxTickGapMs);
    }
}

TEST(HostileServer, GarbageNulAndInvalidWindows1252LeaveTheSessionWorking)
{
    RunningClient c;
    c.server.addScriptedUser("Bob", "b1||b2|||b3");
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(waitUntil([&] { return inRoom(c, "Bob"); }));
    TickGaps gaps(c);
    QByteArray garbage;
    for (int i = 0; i < 2000; ++i)
        garbage += char((i * 7919) % 256 == '\n' ? 0 : (i * 7919) % 256);
    garbage += "\r\n";
    garbage += QByteArray("\0\0\0\r\n", 5);
    garbage += "[SERVER]\r\n*\r\n[\r\n\xff\xfe\r\n";
    static const char kInvalid[] = "undefined \x81\x8d\x8f\x90\x9d and \0NUL";
    garbage += rawLine("Bob", "[ROOMSPEACH]", QByteArray(kInvalid, sizeof kInvalid - 1));
    garbage += rawLine("Bob", "[ROOMSPEACH]", "after the garbage");
    {
        ServerWrite write(c.server, garbage);
    }
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_TRUE(c.logged(QStringLiteral("Bob: after the garbage")));
    EXPECT_TRUE(c.session().connected.load());
    ASSERT_TRUE(waitUntil([&] { return gaps.ticks() >= 5; }));
    gaps.print("garbage, NUL, invalid Windows-1252");
    EXPECT_LT(gaps.largestMs(), kMaxTickGapMs);
}

TEST(HostileServer, AFloodOfTalkFromTwentyFourUsersKeepsTheWindowTicking)
{
    constexpr int kUsers = 24;
    constexpr int kLines = 20000;
    RunningClient c;
    for (int u = 1; u <= kUsers; ++u) {
        const QByteArray name = "User" + QByteArray::number(u);
        c.server.addScriptedUser(name, name + "a||" + name + "b|||" + name + "c");
    }
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(waitUntil([&] { return inRoom(c, "User24"); }));
    TickGaps gaps(c);
    QByteArray flood;
    for (int i = 1; i <= kLines; ++i)
        flood += rawLine("User" + QByteArray::number(1 + i % kUsers), "[ROOMSPEACH]", "flood line " + QByteArray::number(i));
    // A profile request after the last line: its answer comes once every flood line was handled.
    flood += rawLine(" ", "[SNDPROFILE]", "afterflood");
    QElapsedTimer clock;
    clock.start();
    {
        ServerWrite write(c.server, flood);
        ASSERT_TRUE(test::sent(c.server, "afterflood", 120000));
    }
    const double seconds = std::max<qint64>(clock.elapsed(), 1) / 1000.0;
    std::printf("[ figures  ] flood: %d lines from %d users in %.2f s, %.0f lines/s\n", kLines, kUsers, seconds,
                kLines / seconds);
    EXPECT_TRUE(c.logged(QStringLiteral("flood line %1").arg(kLines)));
    ASSERT_TRUE(waitUntil([&] { return gaps.ticks() >= 5; }));
    gaps.print("flood of 20,000 talk lines");
    // The process's peak resident memory over the test run so far.
    std::printf("[ figures  ] flood: peak resident memory %lld kB\n", peakResidentKib());
    EXPECT_LT(gaps.largestMs(), kMaxTickGapMs);
}
