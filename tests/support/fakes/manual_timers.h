// SPDX-License-Identifier: GPL-3.0-or-later
// Timers that fire only when the test advances the clock, in due order (equal times in the order
// they were set).
#pragma once

#include "common/timers.h"

#include <map>
#include <utility>

namespace qo::test {

class ManualTimers : public Timers {
public:
    void after(int ms, std::function<void()> fn) override { m_due.emplace(m_now + std::max(ms, 0), std::move(fn)); }
    std::uint32_t now() const override { return m_now; }
    QByteArray wallTime() const override { return time; }
    QDate today() const override { return date; }

    // Runs every task due within `ms`, the clock standing at each task's time while it runs.
    void advance(int ms)
    {
        const std::uint32_t end = m_now + static_cast<std::uint32_t>(ms);
        while (!m_due.empty() && m_due.begin()->first <= end) {
            auto it = m_due.begin();
            m_now = it->first;
            auto fn = std::move(it->second);
            m_due.erase(it);
            fn();
        }
        m_now = end;
    }
    // Runs everything pending, however far ahead.
    void runAll()
    {
        while (!m_due.empty())
            advance(static_cast<int>(m_due.begin()->first - m_now));
    }
    std::size_t pending() const { return m_due.size(); }
    void setNow(std::uint32_t ms) { m_now = ms; }

    QByteArray time = "12:00:00";
    QDate date{2026, 1, 2};

private:
    std::uint32_t m_now = 1000;
    std::multimap<std::uint32_t, std::function<void()>> m_due;
};

} // namespace qo::test
