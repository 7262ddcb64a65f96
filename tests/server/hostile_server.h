// SPDX-License-Identifier: GPL-3.0-or-later
// What the hostile-server tests measure and send: the main loop's largest gap between ticks, raw
// framed lines, whether a user stands in the room, and the process's peak resident memory.
#pragma once

#include "running_client.h"

#include "connection/room_users.h"
#include "shell/ui/main_window.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace qo::test {

// The window counts as responsive while no two ticks are further apart than this.
inline constexpr qint64 kMaxTickGapMs = 250;

// The largest gap between two ticks of the main window's timer, from construction on: the time
// to the first tick counts, and so does the time since the last one, so a loop that stops
// ticking altogether shows as one long gap.
class TickGaps {
public:
    explicit TickGaps(RunningClient &c)
    {
        m_clock.start();
        QObject::connect(c.windows->mainWindow(), &shell::ui::MainWindow::tick, c.windows->mainWindow(), [this] {
            const qint64 now = m_clock.elapsed();
            if (now - m_last > m_largest) {
                m_largest = now - m_last;
                m_largestEnd = now;
            }
            m_last = now;
            ++m_ticks;
        });
    }
    qint64 largestMs() const { return std::max(m_largest, m_clock.elapsed() - m_last); }
    int ticks() const { return m_ticks; }
    void print(const char *name) const
    {
        std::printf("[ figures  ] %s: %d ticks, largest tick gap %lld ms (ending %lld ms in)\n", name, m_ticks,
                    static_cast<long long>(largestMs()),
                    static_cast<long long>(largestMs() > m_largest ? m_clock.elapsed() : m_largestEnd));
    }

private:
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_largest = 0;
    qint64 m_largestEnd = 0;
    int m_ticks = 0;
};

inline QByteArray rawLine(const QByteArray &sender, const QByteArray &tag, const QByteArray &payload)
{
    return TestServer::frame(sender, tag, payload) + "\r\n";
}

// Whether `name` is in the client's room user table.
inline bool inRoom(RunningClient &c, QByteArrayView name)
{
    return c.client->users().at(connection::findUserByName(c.client->users(), name)) != nullptr;
}

// The process's peak resident memory in KiB (VmHWM of /proc/self/status); -1 when unknown.
inline long long peakResidentKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace qo::test
