// SPDX-License-Identifier: GPL-3.0-or-later
// The pure map from Qt key codes to the Windows virtual-key codes that scripts and the chat input
// compare (US layout). Shifted symbols map back to their unshifted key: "!" is the key of "1".
#pragma once

#include <cstdint>

namespace qo::room {

// The virtual-key code of `qtKey` (a Qt::Key value), or 0 when the key has none and is not
// captured. `keypad` is true when the event came from the numeric keypad.
std::uint16_t virtualKeyFor(int qtKey, bool keypad = false);

// Virtual-key codes the handlers test by name.
namespace vk {
inline constexpr std::uint16_t Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18,
                               Escape = 27, Space = 32, Prior = 33, Next = 34, End = 35, Home = 36,
                               Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45, Delete = 46,
                               F1 = 112, F10 = 121, F12 = 123;
} // namespace vk

} // namespace qo::room
