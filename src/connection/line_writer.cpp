// SPDX-License-Identifier: GPL-3.0-or-later
// One whole line per write, serialised across threads.
#include "connection/line_writer.h"

#include "connection/wire_line.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace qo::connection {

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool onWindowThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Bytes sent now without waiting (0 for a full buffer), or -1 with errno set.
ssize_t sendNow(int descriptor, QByteArrayView bytes)
{
    for (;;) {
        const ssize_t n = ::send(descriptor, bytes.data(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0)
            return n;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

} // namespace

void LineWriter::attach(QIODevice *device)
{
    std::lock_guard lock(m_mutex);
    m_device = device;
    m_descriptor = -1;
}

void LineWriter::attachDescriptor(int descriptor)
{
    std::lock_guard lock(m_mutex);
    m_device = nullptr;
    m_descriptor = descriptor;
}

void LineWriter::detach()
{
    std::lock_guard lock(m_mutex);
    m_device = nullptr;
    m_descriptor = -1;
    m_pending.clear();
    m_pendingSent = 0;
}

bool LineWriter::isAttached() const
{
    std::lock_guard lock(m_mutex);
    return m_descriptor >= 0 || (m_device && m_device->isOpen());
}

bool LineWriter::sendLine(QByteArrayView tag, QByteArrayView payload, QString *error)
{
    const std::optional<QByteArray> line = frameOutgoingLine(tag, payload, error);
    if (!line)
        return false;

    std::lock_guard lock(m_mutex);
    if (m_descriptor >= 0)
        return writeToDescriptor(*line, error);
    if (!m_device || !m_device->isOpen() || !m_device->isWritable())
        return fail(error, QStringLiteral("not connected"));
    const qint64 written = m_device->write(line->constData(), line->size());
    if (written != line->size())
        return fail(error, m_device->errorString());
    return true;
}

bool LineWriter::mustWaitForRoom(qsizetype bytes)
{
    std::lock_guard lock(m_mutex);
    if (m_descriptor < 0)
        return false;
    if (!flushPendingLocked())
        return false; // the write says what went wrong
    if (pendingBytes() > 0)
        return true;
    pollfd p{m_descriptor, POLLOUT, 0};
    if (::poll(&p, 1, 0) < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
        return false; // the write says what went wrong
    if (!(p.revents & POLLOUT))
        return true;
    int size = 0;
    socklen_t len = sizeof size;
    int queued = 0;
    if (::getsockopt(m_descriptor, SOL_SOCKET, SO_SNDBUF, &size, &len) != 0 || ::ioctl(m_descriptor, SIOCOUTQ, &queued) != 0)
        return false;
    return 2 * (qint64(queued) + bytes) > size;
}

void LineWriter::flushPending()
{
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (lock.owns_lock())
        flushPendingLocked();
}

bool LineWriter::flushPendingLocked()
{
    if (pendingBytes() == 0)
        return true;
    if (m_descriptor < 0)
        return false;
    const ssize_t n = sendNow(m_descriptor, QByteArrayView(m_pending).sliced(m_pendingSent));
    if (n > 0) {
        m_pendingSent += n;
        m_pendingDeadline.setRemainingTime(m_sendTimeoutMs);
    }
    if (n >= 0 && pendingBytes() == 0) {
        m_pending.clear();
        m_pendingSent = 0;
        return true;
    }
    if (n < 0 || m_pendingDeadline.hasExpired()) {
        // A line may be cut on the wire, and the lines behind it cannot follow it: the session ends.
        ::shutdown(m_descriptor, SHUT_RDWR);
        m_pending.clear();
        m_pendingSent = 0;
        return false;
    }
    if (m_pendingSent >= 65536) { // keep the queue from growing with what went out
        m_pending.remove(0, m_pendingSent);
        m_pendingSent = 0;
    }
    return true;
}

// Called with m_mutex held. A stream socket may take a line in several pieces; the mutex keeps
// another thread's line from landing between them.
bool LineWriter::writeToDescriptor(QByteArrayView line, QString *error)
{
    if (!flushPendingLocked())
        return fail(error, QString::fromLatin1(kSendTimedOutError));
    if (onWindowThread()) {
        qsizetype sent = 0;
        if (pendingBytes() == 0) {
            const ssize_t n = sendNow(m_descriptor, line);
            if (n < 0)
                return fail(error, qt_error_string(errno));
            sent = n;
            if (sent == line.size())
                return true;
        }
        if (pendingBytes() + line.size() - sent <= kSendQueueBytes) {
            if (pendingBytes() == 0)
                m_pendingDeadline.setRemainingTime(m_sendTimeoutMs);
            m_pending.append(line.sliced(sent));
            return true;
        }
        if (sent > 0 && !sendWaiting(line.sliced(sent), QDeadlineTimer(m_sendTimeoutMs), true, error))
            return false;
        if (sent > 0)
            return true;
    }
    // Another thread, or a line larger than the queue: wait for room, behind what is queued.
    QDeadlineTimer deadline(m_sendTimeoutMs);
    if (pendingBytes() > 0) {
        const bool sent = sendWaiting(QByteArrayView(m_pending).sliced(m_pendingSent), deadline, true, error);
        m_pending.clear();
        m_pendingSent = 0;
        if (!sent)
            return false;
    }
    return sendWaiting(line, deadline, false, error);
}

bool LineWriter::sendWaiting(QByteArrayView bytes, const QDeadlineTimer &deadline, bool partOfALineSent, QString *error)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::send(m_descriptor, data, static_cast<size_t>(left), MSG_NOSIGNAL);
        if (n >= 0) {
            data += n;
            left -= n;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (deadline.hasExpired()) {
                // Half a line on the wire would run into the next one: drop the connection then.
                if (partOfALineSent || left < bytes.size())
                    ::shutdown(m_descriptor, SHUT_RDWR);
                return fail(error, QString::fromLatin1(kSendTimedOutError));
            }
            pollfd waiter{m_descriptor, POLLOUT, 0};
            ::poll(&waiter, 1, static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        } else if (errno != EINTR) {
            return fail(error, qt_error_string(errno));
        }
    }
    return true;
}

} // namespace qo::connection
