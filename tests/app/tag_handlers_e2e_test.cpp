// SPDX-License-Identifier: GPL-3.0-or-later
// Every row of the tag table has a handler in the running client: a family whose rows are not set
// would drop its lines without a word.
#include "running_client.h"

#include "connection/tag_table.h"
#include "shell/client_core.h"

#include <set>
#include <string_view>

using namespace qo;

TEST(TagHandlers, EveryRowOfTheTagTableIsHandledInTheRunningClient)
{
    // "[SERVER PMT]" has no effect of its own in the client.
    const std::set<std::string_view> unhandled = {"[SERVER PMT]"};
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    const connection::LineDispatcher &dispatcher = c.client->core().dispatcher();
    for (std::size_t row = 0; row < connection::kTagRowCount; ++row) {
        const std::string_view tag = connection::kTagRows[row].tag;
        const std::string_view shown = tag.empty() ? "(every line)" : tag;
        EXPECT_EQ(dispatcher.hasHandler(row), !unhandled.contains(tag))
            << "row " << row << " " << shown;
    }
}
