// SPDX-License-Identifier: GPL-3.0-or-later
// Writes whole protocol lines to the connection, one line per write, from any thread.
#pragma once

#include "common/line_sender.h"

#include <QDeadlineTimer>
#include <QIODevice>
#include <QPointer>

#include <mutex>

namespace qo::connection {

// How long one line may wait for room in a full send buffer before its write fails, ms.
inline constexpr int kSendTimeoutMs = 10000;
inline constexpr char kSendTimedOutError[] = "Send timed out: the server is not reading.";
// How many bytes of whole lines the main thread may leave queued behind a full send buffer.
inline constexpr qsizetype kSendQueueBytes = qsizetype(1) << 20;

// Sends each line as one buffer (tag + payload + CR LF) under one mutex, so lines written from the
// main, reader and script threads never interleave. It writes either to a QIODevice or to a socket
// descriptor; it owns neither. A QIODevice must be one that may be written from the calling threads
// (a QTcpSocket only from its own thread); a descriptor may be written from any thread.
//
// The window's thread never waits in a write: what a full send buffer does not take of its line is
// queued (up to kSendQueueBytes) and sent by later writes and by flushPending, which the reader
// calls between reads. Queued bytes that make no progress for the send time-out shut the
// connection down, so the reader ends the session. Other threads wait for room as before, behind
// whatever the queue holds.
class LineWriter : public LineSender {
public:
    void attach(QIODevice *device);
    void attachDescriptor(int descriptor);
    void detach();
    bool isAttached() const;

    bool sendLine(QByteArrayView tag, QByteArrayView payload, QString *error = nullptr) override;
    // A line of `bytes` fits only once the send buffer's queue is down to half the buffer less the
    // line: the kernel counts the buffer with its bookkeeping, more than the bytes queued, and half
    // is the margin that keeps a line that is let through from waiting in the write.
    bool mustWaitForRoom(qsizetype bytes) override;

    // How long one line may wait for room in a full send buffer (a server that stopped reading)
    // before the write fails; the caller's thread is never held longer.
    void setSendTimeout(int ms) { m_sendTimeoutMs = ms; }

    // Sends what the queue holds as far as the socket takes it now, never waiting; a no-op while
    // another thread writes.
    void flushPending();

private:
    bool writeToDescriptor(QByteArrayView line, QString *error);
    // Called with m_mutex held: sends queued bytes without waiting; false once the queue has waited
    // past the send time-out (the connection is then shut down).
    bool flushPendingLocked();
    // Called with m_mutex held: sends `bytes`, waiting for room until `deadline`.
    bool sendWaiting(QByteArrayView bytes, const QDeadlineTimer &deadline, bool partOfALineSent, QString *error);
    qsizetype pendingBytes() const { return m_pending.size() - m_pendingSent; }

    mutable std::mutex m_mutex;
    QPointer<QIODevice> m_device;
    int m_descriptor = -1;
    int m_sendTimeoutMs = kSendTimeoutMs;
    QByteArray m_pending;             // bytes the socket has not taken yet, oldest first
    qsizetype m_pendingSent = 0;      // of m_pending, sent already
    QDeadlineTimer m_pendingDeadline; // the queue's last progress plus the send time-out
};

} // namespace qo::connection
