// SPDX-License-Identifier: GPL-3.0-or-later
// Main-thread timers and the clocks every subsystem reads. Waits that the protocol puts between
// sends are timers, never sleeps: the main thread must not block.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QObject>

#include <cstdint>
#include <functional>

namespace qo {

class Timers {
public:
    virtual ~Timers() = default;
    // Runs `fn` once on the main thread, `ms` milliseconds from now (0: at the next turn of the
    // event loop). Tasks due at the same time run in the order they were set.
    virtual void after(int ms, std::function<void()> fn) = 0;
    // Milliseconds since the process started, wrapping as qo::tickCount does.
    virtual std::uint32_t now() const = 0;
    // The local time of day as "hh:mm:ss".
    virtual QByteArray wallTime() const = 0;
    // Today's local date.
    virtual QDate today() const = 0;
};

// The real timers on the application's event loop. Tasks still pending when this object goes
// never run.
class EventLoopTimers final : public Timers {
public:
    EventLoopTimers();
    ~EventLoopTimers() override;
    void after(int ms, std::function<void()> fn) override;
    std::uint32_t now() const override;
    QByteArray wallTime() const override;
    QDate today() const override;

private:
    QObject m_context; // owns the pending single-shot timers
};

} // namespace qo
