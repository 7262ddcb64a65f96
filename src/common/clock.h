// SPDX-License-Identifier: GPL-3.0-or-later
// The millisecond clock: an unsigned 32-bit count from process start.
#pragma once

#include <cstdint>

namespace qo {

// Milliseconds since the process started, wrapping after about 49.7 days.
std::uint32_t tickCount();

// Milliseconds from `start` to `now`; correct across one wrap of the counter.
constexpr std::uint32_t ticksBetween(std::uint32_t start, std::uint32_t now)
{
    return now - start;
}

} // namespace qo
