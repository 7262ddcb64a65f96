// SPDX-License-Identifier: GPL-3.0-or-later
// The first start in the running client: the name typed at the new user's prompt is the name the
// start link signs on with, and it is kept in the favourites file.
#include "running_client.h"

#include "shell/favourites_file.h"

using namespace qo;

TEST(FirstStart, TheNameTypedAtThePromptSignsOn)
{
    test::RunningClient c;
    c.userName = shell::kNewUserName;
    c.inputAnswer = QByteArray("Alice");
    ASSERT_NO_FATAL_FAILURE(c.start());
    EXPECT_EQ(c.server.lastSignOn().name, "Alice");
    EXPECT_EQ(c.session().myName, "Alice");
    shell::FavouritesFile favourites(c.dir.path() + '/');
    const auto first = favourites.read(0);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->userName(), "Alice");
}
