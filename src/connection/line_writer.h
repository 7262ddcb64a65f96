// SPDX-License-Identifier: GPL-3.0-or-later
// Writes whole protocol lines to the connection, one line per write, from any thread.
#pragma once

#include "common/line_sender.h"

#include <QPointer>
#include <QIODevice>

#include <mutex>

namespace qo::connection {

// How long one line may wait for room in a full send buffer before its write fails, ms.
inline constexpr int kSendTimeoutMs = 10000;
inline constexpr char kSendTimedOutError[] = "Send timed out: the server is not reading.";

// Sends each line as one buffer (tag + payload + CR LF) under one mutex, so lines written from the
// main, reader and script threads never interleave. It writes either to a QIODevice or to a socket
// descriptor; it owns neither. A QIODevice must be one that may be written from the calling threads
// (a QTcpSocket only from its own thread); a descriptor may be written from any thread.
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

private:
    bool writeToDescriptor(QByteArrayView line, QString *error);

    mutable std::mutex m_mutex;
    QPointer<QIODevice> m_device;
    int m_descriptor = -1;
    int m_sendTimeoutMs = kSendTimeoutMs;
};

} // namespace qo::connection
