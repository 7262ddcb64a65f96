// SPDX-License-Identifier: GPL-3.0-or-later
// The line connection over a POSIX socket.
#include "connection/line_socket.h"

#include "common/clock.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qo::connection {

namespace {

// Waits are cut into slices so that an abort or a shutdown is seen within one slice.
constexpr int kSliceMs = 20;

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Length of the next wait, at most one slice; 0 means the time is up. With a limit of 50 ms, 10
// elapsed gives 20, 45 gives 5 and 50 gives 0. A negative limit never runs out.
int remainingMs(const QElapsedTimer &timer, int timeoutMs)
{
    if (timeoutMs < 0)
        return kSliceMs;
    const qint64 left = timeoutMs - timer.elapsed();
    return left <= 0 ? 0 : static_cast<int>(std::min<qint64>(left, kSliceMs));
}

} // namespace

LineSocket::~LineSocket()
{
    // The writer lets go first: once closed, the descriptor's number can be given to another file,
    // and a late write would land there.
    m_writer.detach();
    if (m_fd >= 0)
        ::close(m_fd);
}

std::vector<SocketAddress> resolveHost(const QByteArray &host, int port, QString *error)
{
    std::vector<SocketAddress> out;
    if (port <= 0 || port > 65535) {
        if (error)
            *error = QStringLiteral("Invalid port %1").arg(port);
        return out;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    // Passing the port as the service makes the lookup fill it into each address, ready for
    // connect.
    const QByteArray service = QByteArray::number(port);
    if (const int rc = ::getaddrinfo(host.constData(), service.constData(), &hints, &found); rc != 0) {
        if (error)
            *error = QStringLiteral("Cannot resolve %1: %2")
                         .arg(QString::fromLatin1(host), QString::fromLocal8Bit(gai_strerror(rc)));
        return out;
    }
    for (const addrinfo *ai = found; ai; ai = ai->ai_next) {
        // Keeps the copy below within `address`.
        if (ai->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        SocketAddress a{ai->ai_family, ai->ai_socktype, ai->ai_protocol, {}, ai->ai_addrlen};
        // Copied, as the list is released before the addresses are used.
        std::memcpy(&a.address, ai->ai_addr, ai->ai_addrlen);
        out.push_back(a);
    }
    ::freeaddrinfo(found);
    // Also covers a lookup that succeeded but whose entries were all skipped.
    if (out.empty() && error)
        *error = QStringLiteral("Cannot resolve %1").arg(QString::fromLatin1(host));
    return out;
}

bool LineSocket::open(const std::vector<SocketAddress> &addresses, int timeoutMs, const std::atomic<bool> &abort,
                      QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    QElapsedTimer timer;
    timer.start();
    // Stands as the error when the address list is empty; otherwise the last attempt's reason
    // replaces it.
    QString lastError = QStringLiteral("Connection refused");
    for (const SocketAddress &a : addresses) {
        if (abort.load() || m_shutDown.load())
            return fail(QStringLiteral("Connect aborted"));
        const int fd = ::socket(a.family, a.type | SOCK_CLOEXEC, a.protocol);
        if (fd < 0) {
            lastError = errnoText(errno);
            continue;
        }
        if (m_sendBufferBytes > 0)
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &m_sendBufferBytes, sizeof m_sendBufferBytes);
        // Non-blocking, so that connect returns at once and the wait can be sliced. The socket
        // stays this way, and the read loop and the writer count on EAGAIN instead of a blocked
        // call.
        const int flags = ::fcntl(fd, F_GETFL, 0);
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        int rc = ::connect(fd, reinterpret_cast<const sockaddr *>(&a.address), a.length);
        // EINPROGRESS means the attempt is under way; other errors move on to the next address.
        if (rc < 0 && errno != EINPROGRESS) {
            lastError = errnoText(errno);
            ::close(fd);
            continue;
        }
        bool up = rc == 0;
        while (!up) {
            if (abort.load() || m_shutDown.load()) {
                lastError = QStringLiteral("Connect aborted");
                break;
            }
            const int wait = remainingMs(timer, timeoutMs);
            if (wait == 0) {
                lastError = QStringLiteral("Connect timed out");
                break;
            }
            pollfd p{fd, POLLOUT, 0};
            const int n = ::poll(&p, 1, wait);
            if (n < 0 && errno != EINTR) {
                lastError = errnoText(errno);
                break;
            }
            if (n > 0) {
                // A failed connect makes the socket writable as well, so only SO_ERROR tells
                // whether it is up.
                int soError = 0;
                socklen_t len = sizeof soError;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
                if (soError != 0) {
                    lastError = errnoText(soError);
                    break;
                }
                up = true;
            }
        }
        if (!up) {
            ::close(fd);
            // One timer covers all addresses: of 5000 ms, a first attempt that fails after 3000
            // leaves 2000 for the rest. A refusal within the time goes on to the next address.
            if (abort.load() || timer.elapsed() >= timeoutMs)
                break;
            continue;
        }
        // Turns off Nagle's algorithm, so a short line is not held back until earlier data is
        // acknowledged.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        {
            // shutdown() sets its flag before it takes this mutex. Either it finds the descriptor
            // stored here, or the test below finds the flag, so a shutdown during the connect is
            // not lost.
            std::lock_guard lock(m_fdMutex);
            m_fd = fd;
            if (m_shutDown.load())
                ::shutdown(fd, SHUT_RDWR);
        }
        m_writer.attachDescriptor(fd);
        return true;
    }
    return fail(lastError);
}

// Copies the line, so it outlives the next read; `line` is left as it was unless the result is
// Line.
LineSocket::Read LineSocket::readLine(QByteArray *line, int timeoutMs, const std::atomic<bool> &abort, QString *error)
{
    QByteArrayView view;
    const Read r = readLine(&view, timeoutMs, abort, error);
    if (r == Read::Line)
        *line = view.toByteArray();
    return r;
}

LineSocket::Read LineSocket::readLine(QByteArrayView *line, int timeoutMs, const std::atomic<bool> &abort,
                                      QString *error)
{
    QElapsedTimer timer;
    timer.start();
    char chunk[16384];
    for (;;) {
        // The buffer is asked before anything else, so lines already received are still handed out
        // after a shutdown or an abort.
        switch (m_input.next(line)) {
        case LineBuffer::Result::Line:
            return Read::Line;
        case LineBuffer::Result::TooLong:
            if (error)
                *error = QString::fromLatin1(kLineTooLongError);
            return Read::Error;
        case LineBuffer::Result::NeedMore:
            break;
        }
        if (m_fd < 0 || m_shutDown.load())
            return Read::Closed;
        // An abort is reported as Timeout; the caller tells the two apart by its own flag.
        if (abort.load())
            return Read::Timeout;
        // A limit of 0 therefore hands out a buffered line or Timeout and never reads the socket.
        const int wait = remainingMs(timer, timeoutMs);
        if (wait == 0)
            return Read::Timeout;
        m_writer.flushPending(); // what the window's lines left queued, once a slice
        pollfd p{m_fd, POLLIN, 0};
        const int n = ::poll(&p, 1, wait);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (error)
                *error = errnoText(errno);
            return Read::Error;
        }
        if (n == 0)
            continue;
        const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
        // The server ended the stream. An unfinished line left in the buffer is not delivered.
        if (got == 0)
            return Read::Closed;
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            // After our own shutdown a receive error is the expected end, not a failure to report.
            if (m_shutDown.load())
                return Read::Closed;
            if (error)
                *error = errnoText(errno);
            return Read::Error;
        }
        // The next turn looks for a complete line. Several lines in one chunk are returned one per
        // call, without another receive.
        m_input.append(QByteArrayView(chunk, got));
    }
}

void LineSocket::shutdown()
{
    // The flag goes first, so that open() and the read loop see it whatever they are doing.
    // Detaching drops the writer's queued bytes. The descriptor is shut down but not closed,
    // because a reader may still be waiting on it; the destructor closes it.
    m_shutDown.store(true);
    m_writer.detach();
    std::lock_guard lock(m_fdMutex);
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

} // namespace qo::connection
