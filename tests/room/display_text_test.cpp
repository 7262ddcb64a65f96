// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's server-name and number normalisers.
#include "room/display_text.h"

#include <gtest/gtest.h>

namespace qo::room {
namespace {

TEST(DisplayText, FolderNamesAndPadding)
{
    EXPECT_EQ(serverFolderName("My [Server]|\\ok~\x7f\xe9\t"), QByteArray("My _Server___ok~___"));
    EXPECT_EQ(serverFolderName(""), QByteArray(""));
    EXPECT_EQ(padNumber2(7), QByteArray("07"));
    EXPECT_EQ(padNumber2(123), QByteArray("123"));
    EXPECT_EQ(padNumber2(0), QByteArray("00"));
}

} // namespace
} // namespace qo::room
