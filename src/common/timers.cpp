// SPDX-License-Identifier: GPL-3.0-or-later
// Timers on the application's event loop.
#include "common/timers.h"

#include "common/clock.h"

#include <QTime>
#include <QTimer>

namespace qo {

EventLoopTimers::EventLoopTimers() = default;
EventLoopTimers::~EventLoopTimers() = default;

void EventLoopTimers::after(int ms, std::function<void()> fn)
{
    // Single shots with one context fire in due order, equal times in the order they were set.
    QTimer::singleShot(ms < 0 ? 0 : ms, Qt::PreciseTimer, &m_context, std::move(fn));
}

std::uint32_t EventLoopTimers::now() const
{
    return tickCount();
}

QByteArray EventLoopTimers::wallTime() const
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss")).toLatin1();
}

QDate EventLoopTimers::today() const
{
    return QDate::currentDate();
}

} // namespace qo
