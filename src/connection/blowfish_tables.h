// SPDX-License-Identifier: GPL-3.0-or-later
// The published Blowfish initial tables, shared by the string cipher's key schedule.
#pragma once

#include <array>
#include <cstdint>

namespace qo::connection::blowfish {

inline constexpr int kPWords = 18;
inline constexpr int kSBoxes = 4;
inline constexpr int kSBoxWords = 256;

extern const std::array<std::uint32_t, kPWords> kInitialP;
extern const std::array<std::array<std::uint32_t, kSBoxWords>, kSBoxes> kInitialS;

} // namespace qo::connection::blowfish
