// SPDX-License-Identifier: GPL-3.0-or-later
// Default values of the sign-on settings: the identification block's markers, coder tables and
// hash alphabet, the version line and the connect time-outs. Client and server must hold the same
// markers, tables and alphabet, so the test server includes this header too. The answer stays
// reversible by anyone holding these values: the protocol fixes that, not this client.
#pragma once

#include <array>
#include <string_view>

namespace qo::connection {

// The untagged first line of the sign-on: the client version 1.0 with 4 decimals (C locale).
inline constexpr std::string_view kSignOnVersionLine = "1.0000";

// Fixed texts mixed into the identification block.
inline constexpr std::string_view kDefaultIdentMarkerA = "QK7"; // 3 characters
inline constexpr std::string_view kDefaultIdentMarkerB = "V2";  // 2 characters

// Coder tables: one entry (at most one character) for each of "0".."9" then "A".."Z", in order.
// An empty entry codes to nothing.
using IdentCoderTable = std::array<std::string_view, 36>;
inline constexpr IdentCoderTable kDefaultIdentCoderA = {
    "7", "K", "2", "X", "9", "B", "Q", "4", "M", "E", // 0..9
    "T", "1", "W", "H", "0", "Z", "6", "C", "R", "8", // A..J
    "N", "D", "5", "Y", "G", "3", "U", "J", "A", "P", // K..T
    "F", "S", "L", "V", "I", "O"};                   // U..Z
inline constexpr IdentCoderTable kDefaultIdentCoderB = {
    "P", "3", "W", "0", "N", "8", "F", "Z", "1", "Q", // 0..9
    "6", "L", "D", "9", "A", "J", "4", "X", "M", "T", // A..J
    "2", "H", "V", "E", "7", "K", "B", "S", "5", "R", // K..T
    "C", "Y", "G", "O", "U", "I"};                   // U..Z

// The hash's 38-character alphabet; a character's index is its weight.
inline constexpr std::string_view kDefaultIdentHashAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-_";

// Time-outs of the connect call and of the wait for the server's challenge, milliseconds.
inline constexpr int kDefaultConnectTimeoutMs = 15000;
inline constexpr int kDefaultChallengeTimeoutMs = 20000;
// The pause after the answer before the connection counts as up, and the pause of a disconnect.
inline constexpr int kSignOnSettleMs = 350;

static_assert(kDefaultIdentMarkerA.size() == 3);
static_assert(kDefaultIdentMarkerB.size() == 2);
static_assert(kDefaultIdentHashAlphabet.size() == 38);

} // namespace qo::connection
