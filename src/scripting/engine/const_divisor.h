// SPDX-License-Identifier: GPL-3.0-or-later
// Division by a constant as a multiply and a shift (Granlund and Montgomery): for a divisor c with
// 2^(l-1) < c <= 2^l and magic m = ceil(2^(31+l) / c) <= 2^32, floor(n * m / 2^(31+l)) = floor(n / c)
// for every 0 <= n < 2^31, and n * m stays below 2^63. Dividends of larger magnitude (Int64 values,
// and -2^31) take the divide instruction.
#pragma once

#include <bit>
#include <cstdint>

namespace qo::script {

struct ConstDivisor
{
    int64_t divisor = 1; // 1 .. 2^31 - 1
    uint64_t magic = 0;  // at most 2^32
    uint32_t shift = 0;  // 31 + l

    static constexpr bool fits(int64_t c) { return c >= 1 && c <= INT32_MAX; }

    static constexpr ConstDivisor of(int64_t c)
    {
        ConstDivisor d;
        d.divisor = c;
        const uint32_t l = c == 1 ? 0 : uint32_t(64 - std::countl_zero(uint64_t(c - 1)));
        d.shift = 31 + l;
        d.magic = uint64_t(((unsigned __int128)1 << d.shift) + uint64_t(c) - 1) / uint64_t(c);
        return d;
    }

    // Truncating quotient, as the divide instruction gives it.
    int64_t quotient(int64_t x) const
    {
        const uint64_t n = x < 0 ? 0 - uint64_t(x) : uint64_t(x);
        if (n >> 31) return x / divisor;
        const int64_t q = int64_t((n * magic) >> shift);
        return x < 0 ? -q : q;
    }
    // Remainder with the sign of the dividend.
    int64_t remainder(int64_t x) const { return x - quotient(x) * divisor; }
};

} // namespace qo::script
