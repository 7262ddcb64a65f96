// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/key_codes.h"

#include <QtCore/qnamespace.h>
#include <gtest/gtest.h>

using qo::room::virtualKeyFor;

// Checks virtualKeyFor() against a table of Qt keys and the Windows virtual-key codes they must
// give. A shifted symbol gives the code of the key it is typed with on a US keyboard, so ) gives
// 48 like 0, and : gives 186 like the semicolon. The keypad flag tells equal Qt digits apart:
// Key_0 is 48 on the main row and 96 on the keypad.
TEST(KeyCodes, TableOfKeys)
{
    struct Case {
        int qt;
        bool keypad;
        int vk;
    };
    // A code of 0 means the key has no mapping; function keys end at F12, so F13 gives 0.
    const Case cases[] = {
        {Qt::Key_A, false, 65}, {Qt::Key_Z, false, 90}, {Qt::Key_0, false, 48}, {Qt::Key_9, false, 57},
        {Qt::Key_Exclam, false, 49}, {Qt::Key_ParenRight, false, 48}, {Qt::Key_At, false, 50},
        {Qt::Key_0, true, 96}, {Qt::Key_9, true, 105}, {Qt::Key_F1, false, 112}, {Qt::Key_F12, false, 123},
        {Qt::Key_Left, false, 37}, {Qt::Key_Up, false, 38}, {Qt::Key_Right, false, 39}, {Qt::Key_Down, false, 40},
        {Qt::Key_Escape, false, 27}, {Qt::Key_Return, false, 13}, {Qt::Key_Enter, true, 13},
        {Qt::Key_Space, false, 32}, {Qt::Key_Tab, false, 9}, {Qt::Key_Backspace, false, 8},
        {Qt::Key_Shift, false, 16}, {Qt::Key_Control, false, 17}, {Qt::Key_Alt, false, 18},
        {Qt::Key_PageUp, false, 33}, {Qt::Key_PageDown, false, 34}, {Qt::Key_End, false, 35},
        {Qt::Key_Home, false, 36}, {Qt::Key_Insert, false, 45}, {Qt::Key_Delete, false, 46},
        {Qt::Key_Semicolon, false, 186}, {Qt::Key_Colon, false, 186}, {Qt::Key_Plus, false, 187},
        {Qt::Key_Comma, false, 188}, {Qt::Key_Underscore, false, 189}, {Qt::Key_Period, false, 190},
        {Qt::Key_Question, false, 191}, {Qt::Key_AsciiTilde, false, 192}, {Qt::Key_BraceLeft, false, 219},
        {Qt::Key_Bar, false, 220}, {Qt::Key_BracketRight, false, 221}, {Qt::Key_QuoteDbl, false, 222},
        {Qt::Key_CapsLock, false, 0}, {Qt::Key_F13, false, 0}, {Qt::Key_Meta, false, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(virtualKeyFor(c.qt, c.keypad), c.vk) << std::hex << c.qt;
}
