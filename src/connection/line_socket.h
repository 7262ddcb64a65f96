// SPDX-License-Identifier: GPL-3.0-or-later
// One TCP connection that carries protocol lines: a POSIX socket with one input buffer, shared by
// the sign-on read and the reader thread, and a line writer that serialises whole-line writes.
// Any thread may shut it down; the descriptor is closed only when the last owner lets go.
#pragma once

#include "connection/line_writer.h"
#include "connection/wire_line.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include <sys/socket.h>

namespace qo::connection {

// One address a connect tries, as the name lookup gave it.
struct SocketAddress {
    int family = 0;
    int type = 0;
    int protocol = 0;
    sockaddr_storage address{};
    socklen_t length = 0;
};

// The name lookup (getaddrinfo). It blocks for as long as the resolver takes and cannot be
// interrupted, so only a connector thread calls it. Empty, with *error set, when nothing is found.
std::vector<SocketAddress> resolveHost(const QByteArray &host, int port, QString *error);
using HostResolver = std::function<std::vector<SocketAddress>(const QByteArray &host, int port, QString *error)>;

class LineSocket {
public:
    LineSocket() = default;
    ~LineSocket();
    LineSocket(const LineSocket &) = delete;
    LineSocket &operator=(const LineSocket &) = delete;

    // Connects to the first of `addresses` that answers within `timeoutMs` in all; gives up early
    // when `abort` becomes true. Blocking: call it off the main thread.
    bool open(const std::vector<SocketAddress> &addresses, int timeoutMs, const std::atomic<bool> &abort,
              QString *error);

    enum class Read { Line, Timeout, Closed, Error };
    // The next line (without LF and a CR before it) within `timeoutMs` (-1: no limit). Closed is
    // the end of the stream; Error sets *error (a line over 32767 bytes is one).
    // The view points into the socket's receive buffer and stays valid until the next readLine.
    Read readLine(QByteArrayView *line, int timeoutMs, const std::atomic<bool> &abort, QString *error);
    Read readLine(QByteArray *line, int timeoutMs, const std::atomic<bool> &abort, QString *error);

    // > 0: the send buffer (SO_SNDBUF) of the sockets open() makes; 0 leaves the system's.
    void setSendBufferBytes(int bytes) { m_sendBufferBytes = bytes; }

    LineWriter &writer() { return m_writer; }

    // Ends both directions; a blocked read returns. Safe from any thread, more than once.
    void shutdown();
    bool isShutDown() const { return m_shutDown.load(); }

private:
    int m_fd = -1;
    LineBuffer m_input;
    LineWriter m_writer;
    std::atomic<bool> m_shutDown{false};
    int m_sendBufferBytes = 0;
    std::mutex m_fdMutex;
};

} // namespace qo::connection
