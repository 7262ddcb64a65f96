// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting in end-to-end tests: runs the event loop until a condition holds or the time is up.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace qo::test {

// True once `done` holds; false after `timeoutMs` milliseconds. Events keep running meanwhile, so
// the client's timers, sockets and queued hand-offs make progress.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

} // namespace qo::test
