// SPDX-License-Identifier: GPL-3.0-or-later
// Millisecond clock on the steady clock, anchored at static initialisation.
#include "common/clock.h"

#include <chrono>

namespace qo {
namespace {
const auto kProcessStart = std::chrono::steady_clock::now();
}

std::uint32_t tickCount()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - kProcessStart);
    return static_cast<std::uint32_t>(ms.count());
}

} // namespace qo
