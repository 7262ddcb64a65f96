// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/spot_states.h"

#include "room_family.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qo::room;
using namespace qo::connection;

namespace {

struct Fixture : test::RoomFamily {
    Fixture() : RoomFamily("S") {}
    const QStringList &played = output.played;
    const QByteArrayList &links = routing.followed;
    int redraws() const { return view.redraws; }

    // State `s` of `spot` links to (target, value) with `delay`.
    void link(int spot, int s, int target, int value, int delay = 0)
    {
        room.setStateWord(spot, s, StateWord::Target, static_cast<std::uint16_t>(0x0100 | target));
        room.setStateByte(spot, s, StateByte::Value, static_cast<std::uint8_t>(value));
        room.setStateWord(spot, s, StateWord::Delay, static_cast<std::uint16_t>(delay));
    }
};

TEST(SpotStates, SelfLinkStopsAtTheDepthLimit)
{
    Fixture f;
    f.link(1, 1, 1, 1); // state 1 of spot 1 sets spot 1 to state 1 again, at once
    f.spots.setSpotState(1, 1);
    EXPECT_EQ(f.redraws(), 64); // the change and 63 linked ones
    EXPECT_EQ(f.spots.linkDepth(), 64);
}

TEST(SpotStates, ChainsKindsDelaysAndRanges)
{
    {
        Fixture f;
        f.link(1, 2, 3, 7);
        f.spots.setSpotState(1, 2);
        EXPECT_EQ(f.room.spotByte(3, SpotByte::State), 7);
    }
    {
        Fixture f; // kind 125 never follows
        f.room.setSpotByte(1, SpotByte::Kind, 125);
        f.link(1, 2, 3, 7);
        f.spots.setSpotState(1, 2);
        EXPECT_EQ(f.room.spotByte(3, SpotByte::State), 0);
    }
    {
        Fixture f; // a delay waits for the tick, and the timer restarts
        f.link(1, 2, 3, 7, 5);
        f.frame.animator().setTimer(1, 9);
        f.spots.setSpotState(1, 2);
        EXPECT_EQ(f.room.spotByte(3, SpotByte::State), 0);
        EXPECT_EQ(f.frame.animator().timer(1), 0);
    }
    {
        Fixture f; // state 0 follows nothing; out-of-range targets and values are ignored
        f.link(1, 0, 3, 7);
        f.link(2, 1, 65 & 0xFF, 1);
        f.link(4, 1, 5, 201);
        f.spots.setSpotState(1, 0);
        f.spots.setSpotState(2, 1);
        f.spots.setSpotState(4, 1);
        f.spots.setSpotState(4, 201);
        f.spots.setSpotState(65, 1);
        EXPECT_EQ(f.room.spotByte(3, SpotByte::State), 0);
        EXPECT_EQ(f.room.spotByte(5, SpotByte::State), 0);
        EXPECT_EQ(f.room.spotByte(4, SpotByte::State), 1);
    }
}

TEST(SpotStates, UrlRuleByOperation)
{
    struct Case {
        SpotChange how;
        int kind;
        bool follows;
    };
    for (const Case &c : {Case{SpotChange::Local, 0, true}, Case{SpotChange::FromServer, 0, false},
                          Case{SpotChange::FromServer, 124, true}, Case{SpotChange::Linked, 0, false},
                          Case{SpotChange::Linked, 124, true}}) {
        Fixture f;
        f.room.setSpotByte(1, SpotByte::Kind, static_cast<std::uint8_t>(c.kind));
        f.room.setStateByte(1, 3, StateByte::Url, 2);
        f.room.setUrl(2, "rm:Hall");
        if (c.how == SpotChange::Local)
            f.spots.setSpotState(1, 3);
        else if (c.how == SpotChange::FromServer)
            f.spots.setSpotStateFromServer(1, 3);
        else
            f.spots.setLinkedSpotState(1, 3);
        EXPECT_EQ(f.links.size(), c.follows ? 1 : 0) << int(c.how) << " kind " << c.kind;
    }
    Fixture f;
    f.windows.editorShowing = true;
    f.room.setStateByte(1, 3, StateByte::Url, 2);
    f.spots.setSpotState(1, 3);
    EXPECT_TRUE(f.links.isEmpty());
}

TEST(SpotStates, MediaExtensionCaseAndMissingFiles)
{
    Fixture f;
    f.dir.write("Media/S/Bell.WAV", "RIFF");
    f.dir.write("Media/S/tune.mid", "MThd");
    f.room.setMediaName(1, "Bell.WAV");
    f.room.setMediaName(2, "tune.mid");
    f.room.setMediaName(3, "gone.wav");
    f.room.setMediaName(4, "../x.wav");
    f.room.setStateByte(1, 1, StateByte::Media, 1);
    f.room.setStateByte(2, 1, StateByte::Media, 2);
    f.room.setStateByte(3, 1, StateByte::Media, 3);
    f.room.setStateByte(4, 1, StateByte::Media, 4);
    f.spots.setSpotState(1, 1);
    f.spots.setSpotStateFromServer(1, 1);
    EXPECT_TRUE(f.played.isEmpty()); // ".WAV" is no ".wav" as written
    f.spots.setLinkedSpotState(1, 1);
    f.spots.setSpotState(2, 1);
    EXPECT_EQ(f.played, (QStringList{"wav Bell.WAV", "mid tune.mid"}));
    EXPECT_TRUE(f.mediaState.currentMidiFile.endsWith("tune.mid"));
    f.spots.setSpotState(3, 1);
    ASSERT_FALSE(f.chat.lines.isEmpty());
    EXPECT_TRUE(f.chat.lines.back().startsWith("Spot Media "));
    EXPECT_TRUE(f.chat.lines.back().endsWith("gone.wav not found"));
    f.spots.setSpotState(4, 1);
    EXPECT_TRUE(f.chat.lines.back().startsWith("Refused"));

    // The settings' Play boxes keep a state's medium quiet.
    f.settings.setChecked(qo::Setting::PlayWavs, false);
    f.output.played.clear();
    f.spots.setSpotState(2, 1);
    f.spots.setLinkedSpotState(1, 1);
    EXPECT_EQ(f.output.played, (QStringList{"stop mid", "mid tune.mid"}));
}

// A state with a delay links once the frames have counted it: the frame's animation and the state
// change share one timer table, which a room load restarts.
TEST(SpotStates, DelayedLinkFiresAfterItsFramesAndAfterALoad)
{
    Fixture f;
    f.link(1, 2, 3, 7, 3); // spot 1 kind 0: state 2 sets spot 3 to 7 three frames later
    f.spots.setSpotState(1, 2);
    const qo::room::FrameSettings settings;
    for (int frame = 1; frame <= 3; ++frame) {
        EXPECT_EQ(f.room.spotByte(3, SpotByte::State), 0) << frame;
        f.frame.setFrameReady(true);
        f.frame.runFrame(settings);
    }
    EXPECT_EQ(f.room.spotByte(3, SpotByte::State), 7);

    // A room whose spot 1 starts in that state: the load's timer restart sets it going.
    f.room.setSpotByte(3, SpotByte::State, 0);
    f.room.setSpotByte(1, SpotByte::DefaultState, 2);
    f.frame.animator().setTimer(1, -1);
    f.loader.loadRoom();
    for (int frame = 1; frame <= 3; ++frame) {
        f.frame.setFrameReady(true);
        f.frame.runFrame(settings);
    }
    EXPECT_EQ(f.room.spotByte(3, SpotByte::State), 7);
}

} // namespace
