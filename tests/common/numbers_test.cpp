// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/numbers.h"

#include <gtest/gtest.h>

// Checks two integer readers that share leading blanks, signs and the hex prefixes $ and 0x:
// wholeNumber needs the number to reach the end of the text and otherwise gives -1, while
// leadingDigits stops at the first misfit and gives 0 if it found no digits.
TEST(Numbers, WholeNumberReading)
{
    struct Case { const char *text; int value; };
    // Blanks may lead but not trail, and one past the int range is refused, not clamped.
    const Case cases[] = {
        {"0", 0}, {"42", 42}, {"-7", -7}, {"+8", 8}, {"  12", 12}, {"$1F", 31}, {"0x10", 16},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"", -1}, {" ", -1}, {"-", -1}, {"12a", -1}, {"12 ", -1}, {"a12", -1}, {"1.5", -1},
        {"2147483648", -1}, {"$", -1}, {"0x", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qo::wholeNumber(QByteArrayView(c.text)), c.value) << '"' << c.text << '"';
}

TEST(Numbers, LeadingDigitsReading)
{
    struct Case { const char *text; int value; };
    // Decimals clamp to the int range, but $FFFFFFFF keeps its 32 bits and reads as -1.
    const Case cases[] = {
        {"", 0}, {"abc", 0}, {"12abc", 12}, {"  -3,4", -3}, {"007|", 7}, {"$ff.", 255}, {"0x1g", 1},
        {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}, {"$FFFFFFFF", -1}, {"+5", 5},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qo::leadingDigits(QByteArrayView(c.text)), c.value) << '"' << c.text << '"';
}

TEST(Numbers, StringOverloadsAgree)
{
    EXPECT_EQ(qo::wholeNumber(u"15"), 15);
    EXPECT_EQ(qo::wholeNumber(u"1\u00e95"), -1);
    EXPECT_EQ(qo::leadingDigits(u"15x"), 15);
}
