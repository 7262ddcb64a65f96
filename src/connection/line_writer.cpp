// SPDX-License-Identifier: GPL-3.0-or-later
// One whole line per write, serialised across threads.
#include "connection/line_writer.h"

#include "connection/wire_line.h"

#include <QDeadlineTimer>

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

// Called with m_mutex held. A stream socket may take a line in several pieces; the mutex keeps
// another thread's line from landing between them.
bool LineWriter::writeToDescriptor(QByteArrayView line, QString *error)
{
    const char *data = line.data();
    qsizetype left = line.size();
    QDeadlineTimer deadline(m_sendTimeoutMs);
    while (left > 0) {
        const ssize_t n = ::send(m_descriptor, data, static_cast<size_t>(left), MSG_NOSIGNAL);
        if (n >= 0) {
            data += n;
            left -= n;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (deadline.hasExpired()) {
                // Half a line on the wire would run into the next one: drop the connection then.
                if (left < line.size())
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
