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
#include <mutex>

namespace qo::connection {

class LineSocket {
public:
    LineSocket() = default;
    ~LineSocket();
    LineSocket(const LineSocket &) = delete;
    LineSocket &operator=(const LineSocket &) = delete;

    // Connects within `timeoutMs`; gives up early when `abort` becomes true. Blocking: call it off
    // the main thread.
    bool open(const QByteArray &host, int port, int timeoutMs, const std::atomic<bool> &abort, QString *error);

    enum class Read { Line, Timeout, Closed, Error };
    // The next line (without LF and a CR before it) within `timeoutMs` (-1: no limit). Closed is
    // the end of the stream; Error sets *error (a line over 32767 bytes is one).
    Read readLine(QByteArray *line, int timeoutMs, const std::atomic<bool> &abort, QString *error);

    LineWriter &writer() { return m_writer; }

    // Ends both directions; a blocked read returns. Safe from any thread, more than once.
    void shutdown();
    bool isShutDown() const { return m_shutDown.load(); }

private:
    int m_fd = -1;
    LineBuffer m_input;
    LineWriter m_writer;
    std::atomic<bool> m_shutDown{false};
    std::mutex m_fdMutex;
};

} // namespace qo::connection
