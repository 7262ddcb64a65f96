// SPDX-License-Identifier: GPL-3.0-or-later
// Single-instance socket: the sender over POSIX calls, the listener over QLocalServer.
#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <functional>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qo::platform {

// Derives a socket path for an application folder, hands a text to the process listening there,
// and serves the receiving end. sendToRunningInstance connects, writes the text and a NUL, then
// waits for one byte. InstanceServer accepts the connection, compares the peer's uid with its own
// and creates a HandOffPeer, which reads up to the NUL, has textReceived emitted and only then
// writes the byte. Both ends must use the same path. An empty path turns the hand-off off, and it
// results unless the runtime folder is absolute, owned by this user and closed to group and
// others.
QString instanceSocketPath(const QString &appDir)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || runtime.front() != '/')
        return {};
    struct stat st{};
    if (::stat(runtime.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 0077) != 0)
        return {};
    const QByteArray hash = QCryptographicHash::hash(appDir.toUtf8(), QCryptographicHash::Sha256).toHex();
    QString path = QString::fromLocal8Bit(runtime) + QStringLiteral("/qo-") + QString::fromLatin1(hash.left(16)) +
                   QStringLiteral(".sock");
    // The size must stay below sun_path's, not equal it, because the path also needs its
    // terminating NUL there.
    if (path.toLocal8Bit().size() >= static_cast<qsizetype>(sizeof(sockaddr_un::sun_path)))
        return {};
    return path;
}

namespace {

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        // A failed socket() leaves -1 here, which is no descriptor to close.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Clamped to 0 because poll takes a negative timeout as "wait without limit"; once the deadline
// has passed, poll only checks and returns.
int remainingMs(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool connectTo(const QString &socketPath, const Fd &fd)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray path = socketPath.toLocal8Bit();
    if (fd.get() < 0 || path.size() >= static_cast<qsizetype>(sizeof addr.sun_path))
        return false;
    // addr was zeroed and the check above left at least one byte over, so the copied path stays
    // NUL-terminated.
    std::memcpy(addr.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return ::connect(fd.get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
}

// True when a process accepts connections on the socket file.
bool someoneListens(const QString &socketPath)
{
    // The probe sends nothing and closes on return; a live listener sees a connection that ends
    // without a text.
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return connectTo(socketPath, fd);
}

} // namespace

HandOff sendToRunningInstance(const QString &socketPath, const QByteArray &text, int timeoutMs)
{
    if (text.size() > kHandOffMaxText)
        return HandOff::TooLong;
    if (socketPath.isEmpty())
        return HandOff::NoInstance;
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!connectTo(socketPath, fd))
        return HandOff::NoInstance;

    // Computed once after connecting, so the poll waits of both loops draw on the same timeoutMs
    // instead of getting it anew each time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    QByteArray out = text;
    out.append('\0');
    qsizetype sent = 0;
    while (sent < out.size()) {
        pollfd p{fd.get(), POLLOUT, 0};
        if (::poll(&p, 1, remainingMs(deadline)) <= 0)
            return HandOff::NoAnswer;
        // MSG_NOSIGNAL turns a connection closed by the peer into an error return; otherwise
        // SIGPIPE would end the process. A short write only advances `sent`, and the loop sends
        // the rest.
        const ssize_t n = ::send(fd.get(), out.constData() + sent, static_cast<std::size_t>(out.size() - sent),
                                 MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return HandOff::NoAnswer;
        }
        sent += n;
    }
    for (;;) {
        pollfd p{fd.get(), POLLIN, 0};
        const int ready = ::poll(&p, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return HandOff::NoAnswer;
        char reply = 0;
        const ssize_t n = ::recv(fd.get(), &reply, 1, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // n is 0 when the peer closed without answering, which is how a dropped hand-off shows up
        // here.
        return n == 1 && reply == 1 ? HandOff::Delivered : HandOff::NoAnswer;
    }
}

InstanceServer::InstanceServer(QObject *parent) : QObject(parent) {}

InstanceServer::~InstanceServer()
{
    close();
}

bool InstanceServer::listen(const QString &socketPath)
{
    // Any earlier server goes first, so a call that returns false leaves this object not
    // listening.
    close();
    if (socketPath.isEmpty())
        return false;
    // A live client keeps its socket. (QLocalServer with access options binds in a temporary place
    // and renames over the path, so it must not be asked to listen on a live one.)
    if (someoneListens(socketPath))
        return false;
    QLocalServer::removeServer(socketPath); // stale: its client ended without closing
    m_server = new QLocalServer(this);
    // Must come before listen, which applies the access option when it creates the socket file.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    m_path = socketPath;
    connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::onNewConnection);
    return true;
}

bool InstanceServer::isListening() const
{
    return m_server && m_server->isListening();
}

void InstanceServer::close()
{
    if (m_server) {
        m_server->close(); // removes the socket file
        // Sockets from nextPendingConnection are children of the server, so this also ends
        // hand-offs still in progress.
        delete m_server;
        m_server = nullptr;
    }
    m_path.clear();
}

namespace {

// One hand-off connection: collects bytes up to the NUL, within the peer timeout.
class HandOffPeer : public QObject {
public:
    // The socket is the parent: when it is deleted, the peer goes with its timer and buffer.
    HandOffPeer(QLocalSocket *socket, std::function<void(const QByteArray &)> deliver)
        : QObject(socket), m_socket(socket), m_deliver(std::move(deliver))
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &HandOffPeer::drop);
        m_timer.start(kHandOffPeerTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, &HandOffPeer::read);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that came before readyRead was connected may not be signalled again, so they are
        // read now.
        if (socket->bytesAvailable() > 0)
            read();
    }

private:
    void read()
    {
        if (m_done)
            return;
        m_buffer += m_socket->readAll();
        const qsizetype nul = m_buffer.indexOf('\0');
        if (nul < 0) {
            // At exactly 4,095 bytes the NUL may still be on its way; one byte more without it
            // cannot be a valid text.
            if (m_buffer.size() > kHandOffMaxText)
                drop();
            return;
        }
        // Set before m_deliver, so that a readyRead raised while the receiver runs cannot deliver
        // the text twice.
        m_done = true;
        m_timer.stop();
        // Dispatch before answering, so one hand-off is complete when the sender ends.
        m_deliver(m_buffer.left(nul));
        const char ok = 1;
        m_socket->write(&ok, 1);
        m_socket->flush();
        m_socket->disconnectFromServer();
    }
    void drop()
    {
        // abort closes at once without writing a byte, which the sender reports as NoAnswer.
        m_done = true;
        m_socket->abort();
        m_socket->deleteLater();
    }

    QLocalSocket *m_socket;
    std::function<void(const QByteArray &)> m_deliver;
    QByteArray m_buffer;
    QTimer m_timer;
    bool m_done = false;
};

} // namespace

void InstanceServer::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        ucred cred{};
        socklen_t len = sizeof cred;
        // The kernel supplies these credentials, not the peer. A failed query counts as a refusal.
        if (::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
            cred.uid != ::getuid()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        new HandOffPeer(socket, [this](const QByteArray &text) { emit textReceived(text); });
    }
}

} // namespace qo::platform
