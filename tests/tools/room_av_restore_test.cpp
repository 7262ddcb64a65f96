// SPDX-License-Identifier: GPL-3.0-or-later
// The room AV restore on an injected clock: its texts in order, its pauses, the frame count and a
// lost connection.
#include "tools/room_av_restore.h"

#include "avatars/prop_set_file.h"
#include "avatars/record_file.h"
#include "support/fakes/manual_timers.h"
#include "support/fakes/recording_sender.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qo::tools {
namespace {

// Drives RoomAvRestore with hand-moved timers, a recording chat log and a target that notes what
// is worn. The fixture puts one prop in the cache folder and three in a set file, so a slot's prop
// can come from either place or from neither. start() already prints and wears before the clock
// moves; after it, the tests advance the timers and compare chat lines, worn props and announced
// snapshots.
avatars::PropRec prop(const QByteArray &id)
{
    avatars::PropRec p = avatars::newSetBlankProp();
    p.setId(id);
    return p;
}

struct RecordingTarget : AvRestoreTarget {
    bool stillThere() const override { return there; }
    void wearProp(int position, const avatars::PropRec &p) override { worn[position] = p.id(); }
    void setFrameCount(int count) override { frames = count; }
    // Appends a copy of the whole map, so props worn later do not change what an earlier
    // announcement recorded.
    void announceAv() override { announced << worn; }
    bool there = true;
    std::map<int, QByteArray> worn;
    int frames = 0;
    QList<std::map<int, QByteArray>> announced;
};

struct RestoreFixture : ::testing::Test {
    QTemporaryDir dir;
    QString cache = dir.filePath(QStringLiteral("Cache"));
    QString set = dir.filePath(QStringLiteral("active.vps"));
    test::RecordingChatLog chat;
    test::ManualTimers timers;
    RecordingTarget target;
    RoomAvRestore restore{chat, timers, target};
    connection::RoomRec room;

    void SetUp() override
    {
        QDir().mkpath(cache);
        QString error;
        ASSERT_TRUE(avatars::writeCachedProp(prop("CACHED"), &error, cache));
        QFile f(set);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The set file is the props' bytes end to end. The lower-case inset2 is there so that a
        // lookup of INSET2 misses.
        for (const char *id : {"OTHER", "INSET", "inset2"})
            f.write(prop(id).bytes());
    }
};

using RoomAvRestoreTest = RestoreFixture;

TEST_F(RoomAvRestoreTest, SlotsAreWornInTurnWithTheirPausesAndTexts)
{
    // Position 2 stays unset on purpose: the frame count must then be 5, the highest filled
    // position, and not 4, the number of filled ones.
    room.setRoomAvPropId(1, 1, "CACHED");
    room.setRoomAvPropId(1, 3, "INSET");
    room.setRoomAvPropId(1, 4, "MISSING");
    room.setRoomAvPropId(1, 5, avatars::kBlankPropId);
    room.setRoomAvPropId(2, 2, "INSET2"); // the set holds "inset2": its IDs match case and all
    ASSERT_TRUE(restore.start(room, cache, set, "271226"));
    EXPECT_TRUE(restore.running());
    ASSERT_GE(chat.lines.size(), 4);
    EXPECT_EQ(chat.lines[0], "Wearing AVs for this room to restore them to the server.");
    EXPECT_EQ(chat.lines[3], "AV Slot #1 please stand by for a bit while the props are sent to the server.");
    // INSET: found, cached with today's date, 333 + 333 ms.
    timers.advance(665);
    // One millisecond short of INSET's two pauses, so position 4 must not have been worn yet.
    EXPECT_EQ(target.worn.count(4), 0u);
    timers.advance(1);
    QString error;
    const auto cached = avatars::readCachedProp("INSET", &error, cache);
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->date(), "271226");
    // MISSING: reported, worn blank, 333 ms; the blank ID: no message, 333 ms.
    timers.advance(666);
    EXPECT_TRUE(chat.lines.contains("Prop MISSING.prp not in cache or active prop set."));
    EXPECT_FALSE(chat.lines.contains(QByteArray("Prop ") + avatars::kBlankPropId + ".prp not in cache or active prop set."));
    // The announcement is due 1332 ms after start: two pauses of 333 ms for INSET and one each for
    // MISSING and the blank ID. CACHED adds none.
    ASSERT_EQ(target.announced.size(), 1);
    EXPECT_EQ(target.frames, 5);
    EXPECT_EQ(target.announced[0].at(1), "CACHED");
    EXPECT_EQ(target.announced[0].at(2), avatars::kBlankPropId) << "no stale prop between";
    EXPECT_EQ(target.announced[0].at(3), "INSET");
    // Then 4 × 1000 + 5000 ms before slot 2.
    const QByteArray slot2 = "AV Slot #2 please stand by for a bit while the props are sent to the server.";
    timers.advance(8999);
    EXPECT_FALSE(chat.lines.contains(slot2));
    timers.advance(1);
    EXPECT_TRUE(chat.lines.contains(slot2));
    timers.runAll();
    EXPECT_TRUE(chat.lines.contains("Prop INSET2.prp not in cache or active prop set."));
    // A missing prop alone does not earn an announcement: slot 1 was announced because other props
    // were found, while INSET2 was all that slot 2 had.
    EXPECT_EQ(target.announced.size(), 1) << "slot 2 wore nothing";
    EXPECT_TRUE(chat.lines.last().startsWith("This Room's Props are restored"));
    EXPECT_FALSE(restore.running());
}

TEST_F(RoomAvRestoreTest, ALostConnectionStopsTheRunWithALine)
{
    room.setRoomAvPropId(1, 1, "INSET");
    room.setRoomAvPropId(2, 1, "CACHED");
    ASSERT_TRUE(restore.start(room, cache, set, "271226"));
    // Cleared after start() has begun slot 1, so the loss is noticed at a later timer step and
    // slot 1 is never announced.
    target.there = false;
    timers.runAll();
    EXPECT_FALSE(restore.running());
    EXPECT_TRUE(chat.lines.last().startsWith("Restore AVs stopped"));
    EXPECT_TRUE(target.announced.isEmpty());
}

TEST_F(RoomAvRestoreTest, AnUnreadableSetStopsTheRun)
{
    // NOWHERE is not cached, so just the set could supply it, and the set is gone. start() still
    // returns true; the failure shows in running() and the chat, with no timer advanced.
    QFile::remove(set);
    room.setRoomAvPropId(1, 1, "NOWHERE");
    ASSERT_TRUE(restore.start(room, cache, set, "271226"));
    EXPECT_FALSE(restore.running());
    EXPECT_TRUE(chat.lines.last().startsWith("I/O error"));
}

} // namespace
} // namespace qo::tools
