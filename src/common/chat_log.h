// SPDX-License-Identifier: GPL-3.0-or-later
// The one writer of messages for the user: every subsystem reports through it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qo {

class ChatLog {
public:
    virtual ~ChatLog() = default;
    // Appends one line (Windows-1252 bytes) to the chat log. Main thread only.
    virtual void addChatLine(QByteArrayView text) = 0;
};

} // namespace qo
