// SPDX-License-Identifier: GPL-3.0-or-later
// The room list's find.
#include "tools/room_list_change.h"

#include <gtest/gtest.h>

using namespace qo::tools;

// Runs findRooms over three fixed rows and compares the names it returns, in list order.
TEST(RoomListFind, FindTable)
{
    const std::vector<RoomRow> rooms = {{"3", "Lobby", "1"}, {"0", "Attic Loft", "2"}, {"5", "lobby east", "3"}};
    struct Case {
        QByteArray find;
        std::vector<QByteArray> names;
    };
    // The text matches anywhere in a name, in either case: "c l" spans the blank in Attic Loft,
    // and * takes every row.
    const Case cases[] = {
        {"*", {"Lobby", "Attic Loft", "lobby east"}},
        {"LOBBY", {"Lobby", "lobby east"}},
        {"c l", {"Attic Loft"}},
        {"cellar", {}},
    };
    for (const Case &c : cases) {
        std::vector<QByteArray> names;
        for (const RoomRow &row : findRooms(rooms, c.find))
            names.push_back(row[1]);
        EXPECT_EQ(names, c.names) << c.find.constData();
    }
}
