// SPDX-License-Identifier: GPL-3.0-or-later
// Spot animation: the kind table, frame by frame.
#include "room/spot_animation.h"

#include "support/fakes/recording_spot_target.h"

#include <gtest/gtest.h>

namespace qo::room {
namespace {

using connection::RoomRec;
using connection::SpotByte;
using connection::StateByte;
using connection::StateWord;

// Spot 1 of `kind` whose states 1..3 have pictures, state 4 none, delay d in every state.
RoomRec animatedRoom(int kind, int d, int state = 1)
{
    RoomRec room;
    room.setSpotByte(1, SpotByte::Kind, static_cast<std::uint8_t>(kind));
    room.setSpotByte(1, SpotByte::State, static_cast<std::uint8_t>(state));
    for (int s = 0; s <= 4; ++s) {
        room.setStateWord(1, s, StateWord::Delay, static_cast<std::uint16_t>(d));
        // The picture number equals the state. States 0 and 4 keep none, and that is where the
        // sequences turn back or start again.
        if (s >= 1 && s <= 3)
            room.setStateByte(1, s, StateByte::Image, static_cast<std::uint8_t>(s));
    }
    return room;
}

// Steps the animator once per frame and notes the state after the step, so the first entry is the
// result of frame 1, not the starting state. Room and animator are passed by reference: state and
// timers carry on from one call to the next.
std::vector<int> run(RoomRec &room, SpotAnimator &a, int frames, SpotAnimationInputs in = {})
{
    std::vector<int> shown;
    for (int f = 0; f < frames; ++f) {
        a.step(room, in);
        shown.push_back(room.spotByte(1, SpotByte::State));
    }
    return shown;
}

TEST(SpotAnimation, LoopAndSlideSequences)
{
    // The list `want` also sets how many frames are run.
    struct Case {
        int kind, delay, state;
        std::vector<int> want;
    };
    // Kind 10 goes round 1, 2, 3, 1, while kind 11 goes back down from 3. Kinds 12 and 13 stand
    // still at state 0 but move once started from another state. With delay 2 the first frame
    // still shows state 1 and the second moves on, then every second frame does.
    const Case cases[] = {
        {10, 0, 1, {2, 3, 1, 2, 3, 1}},
        {11, 0, 1, {2, 3, 2, 1, 2, 3, 2, 1}}, // the turning states 4 and 0 never show
        {10, 2, 1, {1, 2, 2, 3, 3, 1}},       // the timer from 0 (a load), then every d frames
        {12, 0, 0, {0, 0, 0}},                // delayed loop at state 0 stands
        {12, 0, 1, {2, 3, 1}},
        {13, 0, 0, {0, 0}},
        {13, 0, 2, {3, 2, 1, 2}},
    };
    for (const Case &c : cases) {
        // Kind 10 with delay 2 is traced as 1002. The starting state is not part of the number, so
        // cases that differ in it alone look the same in a failure.
        SCOPED_TRACE(c.kind * 100 + c.delay);
        // Each case gets its own room and animator, so no timer is left over from the case before.
        RoomRec room = animatedRoom(c.kind, c.delay, c.state);
        test::RecordingSpotTarget target(room);
        SpotAnimator a(target);
        EXPECT_EQ(run(room, a, static_cast<int>(c.want.size())), c.want);
    }
    RoomRec room = animatedRoom(10, 0);
    test::RecordingSpotTarget target(room);
    SpotAnimator a(target);
    SpotAnimationInputs off;
    // The same room would run 2, 3, 1 without this flag.
    off.suppressAnimation = true;
    EXPECT_EQ(run(room, a, 3, off), (std::vector<int>{1, 1, 1}));
}

TEST(SpotAnimation, TimedSpotFiresOnceAndStaysStopped)
{
    RoomRec room;
    room.setSpotByte(1, SpotByte::Kind, 0);
    room.setSpotByte(1, SpotByte::State, 0);
    room.setStateWord(1, 0, StateWord::Delay, 3);
    room.setStateWord(1, 0, StateWord::Target, 0x0105); // low byte: spot 5
    room.setStateByte(1, 0, StateByte::Value, 7);
    test::RecordingSpotTarget target(room);
    // A reference to the target's own list, so calls made by later steps show up in it.
    const std::vector<std::pair<int, int>> &sets = target.sets;
    SpotAnimator a(target);
    // The count starts at 0; -1 stands for a stopped timer.
    a.setTimer(1, 0);
    // Ten frames cover the delay of 3 three times over, so a timer that started again after firing
    // would show as further entries.
    for (int f = 0; f < 10; ++f)
        a.step(room, {});
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0], std::make_pair(5, 7));
    EXPECT_EQ(a.timer(1), -1);

    // A target outside 1..64 changes nothing; kind 124 pauses while the editor shows.
    room.setStateWord(1, 0, StateWord::Target, 0x0041); // 65
    // The timer stopped at -1 after firing and has to be set again, or the bad target would never
    // be tried.
    a.setTimer(1, 0);
    for (int f = 0; f < 5; ++f)
        a.step(room, {});
    EXPECT_EQ(sets.size(), 1u);
    // The target is now a valid spot, so during the next five frames the editor flag alone holds
    // the change back.
    room.setSpotByte(1, SpotByte::Kind, 124);
    room.setStateWord(1, 0, StateWord::Target, 2);
    a.setTimer(1, 0);
    SpotAnimationInputs editing;
    editing.roomEditorShowing = true;
    for (int f = 0; f < 5; ++f)
        a.step(room, editing);
    EXPECT_EQ(sets.size(), 1u);
    // The timer is not set again here: once the editor is gone the spot fires by itself, and once
    // within these five frames.
    for (int f = 0; f < 5; ++f)
        a.step(room, {});
    EXPECT_EQ(sets.size(), 2u);
}

TEST(SpotAnimation, WebRefreshEveryNineDelays)
{
    RoomRec room;
    room.setSpotByte(1, SpotByte::Kind, 231);
    room.setSpotByte(1, SpotByte::State, 1);
    room.setSpotByte(1, SpotByte::Target, 2);
    room.setStateWord(1, 1, StateWord::Delay, 2);
    // Spot 2 has the same kind, state and delay as spot 1, so both come round on the same frame
    // and differ in their target alone.
    room.setSpotByte(2, SpotByte::Kind, 231);
    room.setSpotByte(2, SpotByte::State, 1);
    room.setSpotByte(2, SpotByte::Target, 9); // no such web spot
    room.setStateWord(2, 1, StateWord::Delay, 2);
    test::RecordingSpotTarget target(room);
    const std::vector<int> &refreshed = target.refreshed;
    SpotAnimator a(target);
    for (int f = 0; f < 17; ++f)
        a.step(room, {});
    EXPECT_TRUE(refreshed.empty()); // t runs from 0: it reaches 9 * d = 18 on the 18th frame
    // Taken just before the 18th frame, so the check below counts that frame's redraws and none
    // from earlier ones.
    const int redraws = target.redraws;
    a.step(room, {});
    EXPECT_EQ(refreshed, std::vector<int>{2});
    EXPECT_EQ(target.redraws, redraws + 2); // each spot that comes round redraws, spot 2 too
    EXPECT_EQ(a.timer(1), -1);
    // From -1 the next refresh is 19 frames away; web spots past 4 are never asked for.
    for (int f = 0; f < 19; ++f)
        a.step(room, {});
    EXPECT_EQ(refreshed, (std::vector<int>{2, 2}));
}

TEST(SpotAnimation, LabelsFromCountNameAndDirectory)
{
    RoomRec room;
    // The three kinds write the room count, the user's name and the directory into labels; the
    // spot's Target gives the label number, for the directory the first one.
    room.setSpotByte(1, SpotByte::Kind, 202);
    room.setSpotByte(1, SpotByte::Target, 3);
    room.setSpotByte(2, SpotByte::Kind, 203);
    room.setSpotByte(2, SpotByte::Target, 4);
    room.setSpotByte(3, SpotByte::Kind, 204);
    room.setSpotByte(3, SpotByte::Target, 50);
    // The corner of this rectangle is the origin of the directory's text: label 51 stands at y
    // 220, one row of 20 below 200, and label 60 at x 135, 35 to the right of 100.
    room.setSpotRect(3, {100, 200, 10, 10});
    test::RecordingSpotTarget target(room);
    for (int r = 0; r <= 1; ++r) // rows past these read empty
        target.rows.push_back(DirectoryRow{"S" + QByteArray::number(r), "users", "desc", "host:" + QByteArray::number(r),
                                           r == 1 ? "Yes" : "No"});
    SpotAnimator a(target);
    SpotAnimationInputs in;
    in.roomCount = 17;
    in.myName = "Me";
    a.step(room, in);
    EXPECT_EQ(room.labelText(3), QByteArray("17"));
    EXPECT_EQ(room.labelText(4), QByteArray("Me"));
    using connection::LabelByte;
    // Row r puts its name in label 50 + r and its description in label 60 + r.
    EXPECT_EQ(room.labelText(50), QByteArray("S0"));
    EXPECT_EQ(room.labelText(60), QByteArray("desc"));
    EXPECT_EQ(room.labelText(51), QByteArray("S1"));
    EXPECT_EQ(room.labelY(51), 220);
    EXPECT_EQ(room.labelX(60), 135);
    EXPECT_EQ(room.labelByte(51, LabelByte::R), 255);
    EXPECT_EQ(room.labelByte(50, LabelByte::G), 255);
    EXPECT_EQ(room.labelByte(64, LabelByte::Visible), 1); // 60 + 4
    // The address of row r goes to url r + 1, so url 3 belongs to row 2, which is past the two
    // rows given and reads empty.
    EXPECT_EQ(room.url(1), QByteArray("host:0"));
    EXPECT_EQ(room.url(3), QByteArray(""));
    // The label just before the first directory label must stay untouched.
    EXPECT_EQ(room.labelByte(49, LabelByte::Visible), 0);
}

} // namespace
} // namespace qo::room
