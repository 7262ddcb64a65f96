// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/text_case.h"

#include <gtest/gtest.h>

namespace qo::text {
namespace {

// Checks byte-wise ASCII casing, where titleCaseWords raises the first letter of each word and
// lowers the rest, and capitalizeFirst touches only the first byte.
TEST(TextCase, TitleCaseWords)
{
    // Only blanks part words here. In the fourth row the word starts at E9, so the T after it is
    // lowered.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"hELLO  wORLD ", "Hello  World "},
        {"", ""},
        {" x", " X"},
        {"\xe9T\xc9 dONE", "\xe9t\xc9 Done"}, // bytes above 127 are not letters here
        {"a-b c_d", "A-b C_d"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(titleCaseWords(in), out) << in.toStdString();
}

TEST(TextCase, CapitalizeFirst)
{
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"alice bob", "Alice bob"}, {"", ""}, {"Zed", "Zed"}, {"\xe9t\xe9", "\xe9t\xe9"}, {"1a", "1a"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(capitalizeFirst(in), out) << in.toStdString();
}

} // namespace
} // namespace qo::text
