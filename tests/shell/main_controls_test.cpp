// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/main_controls.h"

#include <gtest/gtest.h>

namespace qo::shell {
namespace {

// Checks how pixel positions map to tool band zones and room AV cells, and which lines are built
// for a room AV's props and for a name change. The expected values sit mostly on the edges, where
// a zone, a count or a length runs out.
TEST(MainControls, ToolBandZones)
{
    // The edges fit zones 16 pixels wide: 63 / 16 = 3 is still UsersList and 64 starts RoomsList.
    // The last zone has no right edge here, so 5000 is PropSets too.
    const std::pair<int, ToolBandZone> cases[] = {
        {0, ToolBandZone::Connect},    {15, ToolBandZone::Connect},   {16, ToolBandZone::Setup},
        {32, ToolBandZone::LogToggle}, {63, ToolBandZone::UsersList}, {64, ToolBandZone::RoomsList},
        {79, ToolBandZone::RoomsList}, {80, ToolBandZone::PropSets},  {5000, ToolBandZone::PropSets},
    };
    for (const auto &[x, zone] : cases)
        EXPECT_EQ(toolBandZone(x), zone) << x;
    EXPECT_STREQ(toolBandHint(ToolBandZone::Connect).defaultText, "Connect To Other Qo Servers.");
    EXPECT_STREQ(toolBandHint(ToolBandZone::PropSets).languageKey, "PROPSSETHINT=");
}

TEST(MainControls, RoomAvStrip)
{
    // The values fit x / 56 + 16 * (y / 56) + 1, so (60, 60) gives 1 + 16 + 1 = 18. Columns past
    // the sixteenth run on into the next row's numbers: (896, 0) gives 17, as (0, 56) does.
    const std::tuple<int, int, int> cells[] = {{60, 10, 2}, {60, 60, 18}, {0, 0, 1}, {55, 55, 1}, {0, 56, 17},
                                               {895, 111, 32}, {896, 0, 17}};
    for (const auto &[x, y, index] : cells)
        EXPECT_EQ(roomAvStripIndex(x, y), index) << x << "," << y;

    connection::RoomRec room;
    room.setAvCount(2);
    room.setRoomAvPropId(2, 1, "PROPA");
    room.setRoomAvPropId(2, 3, "PROPC");
    // AV 3 gets a prop although the count is 2, so its empty result below comes from the count and
    // not from a lack of data.
    room.setRoomAvPropId(3, 1, "BEYOND");
    // Slot 2 was left empty and is skipped, while slot 3 keeps its own number.
    EXPECT_EQ(roomAvFrameLines(room, 2), (QList<QByteArray>{"[RMAVFRAME#]1,PROPA", "[RMAVFRAME#]3,PROPC"}));
    EXPECT_TRUE(roomAvFrameLines(room, 3).isEmpty()); // past AVCount
    EXPECT_TRUE(roomAvFrameLines(room, 0).isEmpty());
    room.setAvCount(32);
    room.setRoomAvPropId(32, 16, "LAST");
    EXPECT_EQ(roomAvFrameLines(room, 32), QList<QByteArray>{"[RMAVFRAME#]16,LAST"});
    EXPECT_TRUE(roomAvFrameLines(room, 33).isEmpty());
}

TEST(MainControls, ChangeName)
{
    EXPECT_EQ(changeNameCaption("Bob"), "Set Bob's name to another name.");
    // No separator follows the old name, so the leading digit tells where it ends: 3 for Bob, and
    // A for the ten bytes below.
    EXPECT_EQ(changeNameLine("Bob", 12, "Robert"), "[CHANGENAME]3Bob12,Robert");
    EXPECT_EQ(changeNameLine(QByteArray(10, 'x'), -4, "y"), "[CHANGENAME]A" + QByteArray(10, 'x') + "-4,y");
    EXPECT_FALSE(changeNameLine("Bob", 12, "").has_value());
    EXPECT_FALSE(changeNameLine(QByteArray(101, 'x'), 0, "y").has_value());
}

} // namespace
} // namespace qo::shell
