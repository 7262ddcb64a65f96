// SPDX-License-Identifier: GPL-3.0-or-later
// Sending one protocol line to the server: every subsystem writes through this interface.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace qo {

class LineSender {
public:
    virtual ~LineSender() = default;
    // Writes tag + payload + CR LF as one whole line; `tag` is the 12-character bracketed tag,
    // such as "[PING      ]", or empty for the two untagged sign-on lines. Safe from any thread;
    // lines never interleave. Returns false, with `error` set (for example "not connected"),
    // when the line could not be written.
    virtual bool sendLine(QByteArrayView tag, QByteArrayView payload, QString *error = nullptr) = 0;
    // Whether a line of `bytes` would now have to wait for room in the send buffer (a server that
    // stopped reading fills it). An upload on the main thread asks before each line and waits on a
    // timer instead of in the write, so the window keeps running. False when the sender cannot
    // tell, as for senders without a socket.
    virtual bool mustWaitForRoom(qsizetype bytes)
    {
        (void)bytes;
        return false;
    }
};

} // namespace qo
