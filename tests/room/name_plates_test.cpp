// SPDX-License-Identifier: GPL-3.0-or-later
// A name plate's colour by the time since the user was last heard from and the whisper list, and
// when what a composition drew of the names has gone stale.
#include "room/name_plates.h"

#include <gtest/gtest.h>

namespace qo::room {
namespace {

TEST(NamePlates, ThePlateFollowsTheQuietTimeAndTheWhisperList)
{
    connection::RoomUserRec u;
    u.setName("Bob");
    u.entryTime = 0xFFFFF000u; // the clock wraps between the ping and now
    connection::WhisperList whispers;
    struct Case {
        std::uint32_t quiet;
        Plate plate;
    };
    for (const Case &k : {Case{0, Plate::Heard}, Case{30000, Plate::Heard}, Case{30001, Plate::Quiet},
                          Case{60000, Plate::Quiet}, Case{60001, Plate::Silent}}) {
        SCOPED_TRACE(k.quiet);
        EXPECT_EQ(plateOf(u, whispers, u.entryTime + k.quiet), k.plate);
    }
    whispers.names[1] = "Bob";
    whispers.count = 1;
    EXPECT_EQ(plateOf(u, whispers, u.entryTime + 90000), Plate::Whispered);
    EXPECT_EQ(plateColour(Plate::Whispered), qRgb(162, 162, 196));
    EXPECT_EQ(plateColour(Plate::Quiet), qRgb(128, 128, 72));
}

TEST(NamePlates, StaleWhenAPlateOrADisplayBoxChangedSinceTheComposition)
{
    connection::RoomUsers users;
    users.setLastUserIndex(0);
    users[0].setName("Bob");
    users[0].entryTime = 1000;
    connection::WhisperList whispers;
    FrameSettings s;
    NamePlates plates;
    plates.record(users, whispers, s, 1000);
    EXPECT_FALSE(plates.stale(users, whispers, s, 1000 + 30000));
    EXPECT_TRUE(plates.stale(users, whispers, s, 1000 + 30001)); // the clock
    users[0].entryTime = 1000 + 30001;                            // a ping
    EXPECT_FALSE(plates.stale(users, whispers, s, 1000 + 30001));
    whispers.names[1] = "Bob";
    whispers.count = 1;
    EXPECT_TRUE(plates.stale(users, whispers, s, 1000 + 30001));
    whispers.clear();
    for (bool FrameSettings::*box : {&FrameSettings::showNames, &FrameSettings::showWhispers,
                                     &FrameSettings::showUsersSendingAvs, &FrameSettings::showUsersByeByeing}) {
        FrameSettings changed = s;
        changed.*box = !(s.*box);
        EXPECT_TRUE(plates.stale(users, whispers, changed, 1000 + 30001));
    }
    // Slots above the last user hold stale data and are not looked at.
    users[5].entryTime = 900000;
    EXPECT_FALSE(plates.stale(users, whispers, s, 1000 + 30001));
}

} // namespace
} // namespace qo::room
