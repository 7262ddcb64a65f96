// SPDX-License-Identifier: GPL-3.0-or-later
// Qt key → Windows virtual-key code.
#include "room/key_codes.h"

#include <Qt>

#include <array>
#include <utility>

namespace qo::room {

namespace {

// Punctuation keys of the US layout, each with its unshifted and shifted character.
struct PunctKey {
    // Both are Qt::Key values. Qt reports the shifted character as a key of its own, so either one
    // has to find the same code.
    int plain, shifted;
    std::uint16_t code;
};
constexpr std::array kPunct = std::to_array<PunctKey>({
    {Qt::Key_Semicolon, Qt::Key_Colon, 186},
    {Qt::Key_Equal, Qt::Key_Plus, 187},
    {Qt::Key_Comma, Qt::Key_Less, 188},
    {Qt::Key_Minus, Qt::Key_Underscore, 189},
    {Qt::Key_Period, Qt::Key_Greater, 190},
    {Qt::Key_Slash, Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, Qt::Key_AsciiTilde, 192},
    {Qt::Key_BracketLeft, Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, Qt::Key_QuoteDbl, 222},
});

// Shift + digit on the US layout: the symbol Qt reports, by digit 0..9.
constexpr std::array<int, 10> kShiftedDigits = {
    Qt::Key_ParenRight, Qt::Key_Exclam, Qt::Key_At, Qt::Key_NumberSign, Qt::Key_Dollar,
    Qt::Key_Percent, Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk, Qt::Key_ParenLeft,
};

// Several Qt keys may share one code: Return and the keypad's Enter both give 13, and Backtab,
// which Qt reports for Shift+Tab, gives 9 like Tab.
constexpr std::array kNamed = std::to_array<std::pair<int, std::uint16_t>>({
    {Qt::Key_Backspace, vk::Back}, {Qt::Key_Tab, vk::Tab}, {Qt::Key_Backtab, vk::Tab},
    {Qt::Key_Return, vk::Return}, {Qt::Key_Enter, vk::Return}, {Qt::Key_Shift, vk::Shift},
    {Qt::Key_Control, vk::Control}, {Qt::Key_Alt, vk::Menu}, {Qt::Key_Escape, vk::Escape},
    {Qt::Key_Space, vk::Space}, {Qt::Key_PageUp, vk::Prior}, {Qt::Key_PageDown, vk::Next},
    {Qt::Key_End, vk::End}, {Qt::Key_Home, vk::Home}, {Qt::Key_Left, vk::Left}, {Qt::Key_Up, vk::Up},
    {Qt::Key_Right, vk::Right}, {Qt::Key_Down, vk::Down}, {Qt::Key_Insert, vk::Insert},
    {Qt::Key_Delete, vk::Delete},
});

} // namespace

std::uint16_t virtualKeyFor(int qtKey, bool keypad)
{
    // The digit ranges are contiguous on both sides, so an offset is enough: Key_5 gives 48 + 5 =
    // 53, or 96 + 5 = 101 from the keypad.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<std::uint16_t>(keypad ? 96 + (qtKey - Qt::Key_0) : 48 + (qtKey - Qt::Key_0));
    // Qt uses the upper-case letter value whether or not Shift is held, so C gives 65 + 2 = 67 in
    // both cases.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<std::uint16_t>(65 + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return static_cast<std::uint16_t>(vk::F1 + (qtKey - Qt::Key_F1));
    for (const auto &[qt, code] : kNamed) {
        if (qt == qtKey)
            return code;
    }
    // The keypad has an asterisk key of its own. Without this test it would be taken for Shift+8
    // and give 56.
    if (!keypad) {
        for (std::size_t d = 0; d < kShiftedDigits.size(); ++d) {
            // The index is the digit itself: Key_Exclam stands at index 1 and gives 49, the code
            // of "1".
            if (kShiftedDigits[d] == qtKey)
                return static_cast<std::uint16_t>(48 + d);
        }
    }
    for (const auto &p : kPunct) {
        if (p.plain == qtKey || p.shifted == qtKey)
            return p.code;
    }
    // Zero is the "no code" answer that KeyboardInput checks for. A keypad asterisk ends here too.
    return 0;
}

} // namespace qo::room
