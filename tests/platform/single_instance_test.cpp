// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-off socket: delivery with the answer, stale sockets, limits and the socket's place.
#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace qo::platform;

namespace {

// A private runtime folder for one test.
class RuntimeDir {
public:
    // The old value is read before the body replaces it. Tests create this object before asking
    // for a socket path, because the path is built from the variable.
    RuntimeDir() : m_old(qgetenv("XDG_RUNTIME_DIR"))
    {
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    }
    ~RuntimeDir()
    {
        // An empty old value is treated as unset. The body runs before the members are destroyed,
        // so the variable stops naming the folder before the folder is deleted.
        if (m_old.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", m_old);
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

// Runs the blocking sender on a thread while this thread serves the listener's events.
HandOff sendWhileServing(const QString &path, const QByteArray &text, int timeoutMs = 5000)
{
    // The launch policy matters: a deferred task would never become ready and the loop below would
    // not end. The references stay valid because get() waits for the thread.
    auto result = std::async(std::launch::async, [&] { return sendToRunningInstance(path, text, timeoutMs); });
    // The server lives on this thread and can answer only while events are processed. Calling the
    // sender directly would block both sides until its timeout.
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return result.get();
}

} // namespace

TEST(SingleInstance, SocketPathIsPrivatePerAppDir)
{
    RuntimeDir runtime;
    const QString a = instanceSocketPath(QStringLiteral("/home/u/.local/share/Qo"));
    const QString b = instanceSocketPath(QStringLiteral("/tmp/other"));
    EXPECT_TRUE(a.startsWith(runtime.path() + QStringLiteral("/qo-")));
    EXPECT_TRUE(a.endsWith(QStringLiteral(".sock")));
    EXPECT_NE(a, b);
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0755); // readable by others: refused
    EXPECT_TRUE(instanceSocketPath(QStringLiteral("/x")).isEmpty());
    qunsetenv("XDG_RUNTIME_DIR");
    // Without a runtime folder there is no path at all, rather than one in some shared place.
    EXPECT_TRUE(instanceSocketPath(QStringLiteral("/x")).isEmpty());
}

TEST(SingleInstance, DeliversTheTextAndAnswersOne)
{
    RuntimeDir runtime;
    const QString path = instanceSocketPath(QStringLiteral("/app"));
    InstanceServer server;
    ASSERT_TRUE(server.listen(path));
    QList<QByteArray> got;
    QObject::connect(&server, &InstanceServer::textReceived, [&](const QByteArray &t) { got << t; });
    EXPECT_EQ(sendWhileServing(path, "qoc://host:9998:9999/"), HandOff::Delivered);
    // A text of exactly the maximum length still passes; one byte more is refused below.
    EXPECT_EQ(sendWhileServing(path, QByteArray(kHandOffMaxText, 'x')), HandOff::Delivered);
    EXPECT_EQ(got, (QList<QByteArray>{"qoc://host:9998:9999/", QByteArray(kHandOffMaxText, 'x')}));
    // Nobody serves events during this call, so the refusal has to come from the sender's side and
    // not from an answer of the server.
    EXPECT_EQ(sendToRunningInstance(path, QByteArray(kHandOffMaxText + 1, 'x')), HandOff::TooLong);

    // A second client does not take a live socket over.
    InstanceServer second;
    EXPECT_FALSE(second.listen(path));
    server.close();
    // Once closed, the server must no longer be reachable, so a next start would find no instance.
    EXPECT_EQ(sendToRunningInstance(path, "x", 200), HandOff::NoInstance);
}

TEST(SingleInstance, StaleSocketIsTakenOver)
{
    RuntimeDir runtime;
    const QString path = instanceSocketPath(QStringLiteral("/stale"));
    // A socket file nobody listens on, as a crashed client leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zero-filled, so the path copied in below is followed by a NUL. The path has to be shorter
    // than sun_path.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    std::memcpy(addr.sun_path, p.constData(), static_cast<std::size_t>(p.size()));
    // bind creates the socket file and close leaves it behind. As listen was never called, a
    // connection to it is refused, which marks it as stale.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));
    InstanceServer server;
    EXPECT_TRUE(server.listen(path));
    EXPECT_EQ(sendWhileServing(path, "hello"), HandOff::Delivered);
}

TEST(SingleInstance, PeerWithoutNulIsDropped)
{
    RuntimeDir runtime;
    const QString path = instanceSocketPath(QStringLiteral("/slow"));
    InstanceServer server;
    ASSERT_TRUE(server.listen(path));
    int received = 0;
    QObject::connect(&server, &InstanceServer::textReceived, [&](const QByteArray &) { ++received; });
    // A raw socket is used so that the test decides which bytes are sent and can leave the text
    // unfinished.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    std::memcpy(addr.sun_path, p.constData(), static_cast<std::size_t>(p.size()));
    // The kernel completes the connection from the listen queue, so no events need to be processed
    // first.
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    // Six bytes are the letters and the blank without the literal's closing NUL.
    ASSERT_EQ(::write(fd, "no end", 6), 6);
    QElapsedTimer clock;
    clock.start();
    char c = 0;
    ssize_t n = -1;
    while (clock.elapsed() < 4000) {
        QCoreApplication::processEvents();
        // A blocking call would stop the event loop, and with it the server's timer. While the
        // connection is open and silent this gives -1; 0 means that the server closed it.
        n = ::recv(fd, &c, 1, MSG_DONTWAIT);
        if (n == 0)
            break; // closed by the client
        ::usleep(5000);
    }
    ::close(fd);
    EXPECT_EQ(n, 0);
    // Coarse timers may fire up to 5% early; the point is that the peer gets its grace time.
    EXPECT_GE(clock.elapsed(), kHandOffPeerTimeoutMs / 2);
    // The unfinished text must be thrown away, not passed on when the connection ends.
    EXPECT_EQ(received, 0);
}
