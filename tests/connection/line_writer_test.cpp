// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/line_writer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QThread>

#include <fcntl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qo::connection;

namespace {

struct SocketPair {
    int fds[2] = {-1, -1};
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
    ~SocketPair()
    {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    void closePeer()
    {
        ::close(fds[1]);
        fds[1] = -1;
    }
};

QByteArray readAll(int fd)
{
    QByteArray all;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            return all;
        all.append(chunk, n);
    }
}

} // namespace

TEST(LineWriter, RefusesWithoutAnOpenDevice)
{
    LineWriter writer;
    QString error;
    EXPECT_FALSE(writer.sendLine("[PING      ]", "", &error));
    EXPECT_EQ(error, QStringLiteral("not connected"));

    QBuffer closed;
    writer.attach(&closed);
    error.clear();
    EXPECT_FALSE(writer.isAttached());
    EXPECT_FALSE(writer.sendLine("[PING      ]", "", &error));
    EXPECT_EQ(error, QStringLiteral("not connected"));

    {
        QBuffer gone;
        gone.open(QIODevice::WriteOnly);
        writer.attach(&gone);
    }
    EXPECT_FALSE(writer.sendLine("[PING      ]", "", &error)); // the device was destroyed
    writer.detach();
    EXPECT_FALSE(writer.isAttached());
}

TEST(LineWriter, WritesWholeFramedLinesToADevice)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    LineWriter writer;
    writer.attach(&buffer);
    EXPECT_TRUE(writer.sendLine("", "1.0000"));
    EXPECT_TRUE(writer.sendLine("[PING      ]", ""));
    EXPECT_TRUE(writer.sendLine("[ROOMSPEACH]", "hello"));
    QString error;
    EXPECT_FALSE(writer.sendLine("[ROOMSPEACH]", "one\ntwo", &error));
    EXPECT_EQ(buffer.data(), QByteArray("1.0000\r\n[PING      ]\r\n[ROOMSPEACH]hello\r\n"));
}

TEST(LineWriter, LinesFromManyThreadsNeverInterleave)
{
    SocketPair pair;
    LineWriter writer;
    writer.attachDescriptor(pair.fds[0]);

    constexpr int kThreads = 4;
    constexpr int kLines = 50;
    // Lines larger than the socket buffer go out in several pieces.
    const QByteArray bodies[kThreads] = {QByteArray(300000, 'a'), QByteArray(7, 'b'),
                                         QByteArray(70000, 'c'), QByteArray(1000, 'd')};
    QByteArray received;
    std::thread reader([&] { received = readAll(pair.fds[1]); });
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i)
                EXPECT_TRUE(writer.sendLine("[PROPCHUNK ]", bodies[t]));
        });
    }
    for (auto &w : writers)
        w.join();
    ::shutdown(pair.fds[0], SHUT_WR);
    reader.join();

    const QList<QByteArray> lines = received.split('\n');
    ASSERT_EQ(lines.size(), kThreads * kLines + 1);
    EXPECT_TRUE(lines.last().isEmpty());
    int counts[kThreads] = {};
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        ASSERT_TRUE(line.startsWith("[PROPCHUNK ]") && line.endsWith('\r')) << i;
        const QByteArray body = line.sliced(12, line.size() - 13);
        const int t = body.isEmpty() ? -1 : body[0] - 'a';
        ASSERT_TRUE(t >= 0 && t < kThreads && body == bodies[t]) << "line " << i << " is mixed";
        ++counts[t];
    }
    for (int c : counts)
        EXPECT_EQ(c, kLines);
}

TEST(LineWriter, ReportsAClosedPeerWithoutDying)
{
    SocketPair pair;
    pair.closePeer();
    LineWriter writer;
    writer.attachDescriptor(pair.fds[0]);
    QString error;
    EXPECT_FALSE(writer.sendLine("[BYE       ]", "", &error)); // EPIPE, and no SIGPIPE
    EXPECT_FALSE(error.isEmpty());
}

// A server that stops reading fills the send buffer: the write gives up after its time-out
// instead of holding the calling thread, and the half line left behind drops the connection.
TEST(LineWriter, AFullSendBufferTimesOutAndDropsAHalfLine)
{
    SocketPair pair;
    ::fcntl(pair.fds[0], F_SETFL, ::fcntl(pair.fds[0], F_GETFL) | O_NONBLOCK);
    LineWriter writer;
    writer.attachDescriptor(pair.fds[0]);
    writer.setSendTimeout(50);
    const QByteArray body(8 * 1024 * 1024, 'x'); // far more than any socket buffer
    QString error;
    EXPECT_FALSE(writer.sendLine("[ROOMSPEACH]", body, &error));
    EXPECT_EQ(error, QStringLiteral("Send timed out: the server is not reading."));
    // The peer reads the part that arrived, then the end of the stream.
    const QByteArray arrived = readAll(pair.fds[1]);
    EXPECT_GT(arrived.size(), 0);
    EXPECT_LT(arrived.size(), body.size());
}

// The window's thread never waits in a write: what a full buffer does not take is queued, whole
// lines behind it, and goes out in order as the peer reads again (later writes and flushPending
// send it). A queue that makes no progress for the send time-out ends the connection.
TEST(LineWriter, TheWindowsLinesQueueBehindAFullBufferAndGoOutInOrder)
{
    SocketPair pair;
    ::fcntl(pair.fds[0], F_SETFL, ::fcntl(pair.fds[0], F_GETFL) | O_NONBLOCK);
    int small = 4096;
    ::setsockopt(pair.fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    LineWriter writer;
    writer.attachDescriptor(pair.fds[0]);
    writer.setSendTimeout(60000);
    QElapsedTimer took;
    took.start();
    QByteArray expected;
    for (int i = 0; i < 400; ++i) {
        const QByteArray body = QByteArray::number(i) + ' ' + QByteArray(300, char('a' + i % 26));
        ASSERT_TRUE(writer.sendLine("[ROOMSPEACH]", body)) << i;
        expected += "[ROOMSPEACH]" + body + "\r\n";
    }
    EXPECT_LT(took.elapsed(), 1000); // nothing waited for the peer
    EXPECT_TRUE(writer.mustWaitForRoom(1)); // the paced writers wait behind the queue
    QByteArray arrived;
    char chunk[65536];
    while (arrived.size() < expected.size() && took.elapsed() < 20000) {
        writer.flushPending();
        const ssize_t n = ::recv(pair.fds[1], chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0)
            arrived.append(chunk, n);
    }
    EXPECT_EQ(arrived, expected);
    EXPECT_FALSE(writer.mustWaitForRoom(1));

    // Nobody reads any more: past the time-out the queue gives up and shuts the connection.
    writer.setSendTimeout(50);
    for (int i = 0; i < 400; ++i)
        ASSERT_TRUE(writer.sendLine("[ROOMSPEACH]", QByteArray(300, 'z')));
    QThread::msleep(80);
    writer.flushPending();
    QString error;
    EXPECT_FALSE(writer.sendLine("[ROOMSPEACH]", "late", &error));
    EXPECT_FALSE(error.isEmpty());
    const QByteArray rest = readAll(pair.fds[1]); // what arrived, then the end of the stream
    EXPECT_FALSE(rest.contains("late"));
}
