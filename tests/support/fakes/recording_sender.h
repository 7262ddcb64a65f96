// SPDX-License-Identifier: GPL-3.0-or-later
// Fakes of the two interfaces every subsystem reports through: they record what was sent and logged.
#pragma once

#include "common/chat_log.h"
#include "common/line_sender.h"

#include <QByteArray>
#include <QList>
#include <mutex>

namespace qo::test {

class RecordingSender : public LineSender {
public:
    bool sendLine(QByteArrayView tag, QByteArrayView payload, QString *error = nullptr) override
    {
        std::lock_guard lock(m_mutex);
        if (!connected) {
            if (error)
                *error = QStringLiteral("not connected");
            return false;
        }
        lines.append(tag.toByteArray() + payload.toByteArray());
        tags.append(tag.toByteArray());
        return true;
    }
    QList<QByteArray> taken()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(lines, {});
    }

    bool connected = true;
    QList<QByteArray> lines; // tag + payload, without the line end
    QList<QByteArray> tags;  // the tags alone, in the same order

private:
    std::mutex m_mutex;
};

class RecordingChatLog : public ChatLog {
public:
    void addChatLine(QByteArrayView text) override { lines.append(text.toByteArray()); }
    QList<QByteArray> lines;
};

} // namespace qo::test
