// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/spot_nudge_band.h"

#include <QList>
#include <gtest/gtest.h>

#include <map>

using namespace qo::tools;

namespace {

using Edit = SpotNudgeEditor::Edit;

// Tests the strip of nudge arrows in three layers: which part lies at an x position, how a part
// changes a rectangle, and how a press carries that through an editor. The fake editor keeps the
// four edits as text, as real edit fields would, so a press has to convert them and can fail.
// Button calls and error messages go into one list, which makes their order, and a missing test
// call, visible.
struct FakeEditor : SpotNudgeEditor {
    std::map<Edit, QByteArray> edits;
    QList<QByteArray> calls;
    // at() throws for an edit that is not in the map, so the constructor fills in all four.
    QByteArray editText(Edit e) const override { return edits.at(e); }
    void setEditValue(Edit e, int v) override { edits[e] = QByteArray::number(v); }
    void previousSpot() override { calls.append("dec"); }
    void nextSpot() override { calls.append("inc"); }
    void testRoom() override { calls.append("test"); }
    void conversionFailed(const QByteArray &m) override { calls.append(m); }
    FakeEditor(int x, int y, int w, int h)
    {
        edits = {{Edit::X, QByteArray::number(x)}, {Edit::Y, QByteArray::number(y)},
                 {Edit::Width, QByteArray::number(w)}, {Edit::Height, QByteArray::number(h)}};
    }
    // toInt() turns text that is no number into 0, so compare rectangles only while the edits hold
    // numbers.
    SpotRect rect() const
    {
        return {edits.at(Edit::X).toInt(), edits.at(Edit::Y).toInt(), edits.at(Edit::Width).toInt(),
                edits.at(Edit::Height).toInt()};
    }
};

} // namespace

TEST(SpotNudgeBand, PartsByX)
{
    // The pairs are the two ends of each part, both inclusive. The parts differ in width: Left
    // takes 10 positions, Wider 15 and Narrower 14, so the part cannot be had by dividing x.
    const std::pair<int, SpotNudge> cases[] = {
        {0, SpotNudge::Left},      {9, SpotNudge::Left},          {10, SpotNudge::Down},
        {20, SpotNudge::Down},     {21, SpotNudge::Up},           {31, SpotNudge::Up},
        {32, SpotNudge::Right},    {40, SpotNudge::Right},        {41, SpotNudge::Taller},
        {51, SpotNudge::Taller},   {52, SpotNudge::Wider},        {66, SpotNudge::Wider},
        {67, SpotNudge::Narrower}, {80, SpotNudge::Narrower},     {81, SpotNudge::Shorter},
        {91, SpotNudge::Shorter},  {92, SpotNudge::PreviousSpot}, {102, SpotNudge::PreviousSpot},
        {103, SpotNudge::NextSpot}, {113, SpotNudge::NextSpot},
    };
    for (const auto &[x, part] : cases)
        EXPECT_EQ(spotNudgeAt(x), part) << x;
}

// The limits at 0, 694 and 1014, by 1 and by 10.
TEST(SpotNudgeBand, StepsStopAtTheRoomsEdges)
{
    struct Case {
        SpotRect before;
        SpotNudge part;
        int step;
        SpotRect after;
    };
    // The limits apply to Y + height (694) and X + width (1014). A step of 10 that would pass one
    // stops a unit short of it: height 10 gives Y 683, and at Y 680 the height becomes 13, both
    // ending at 693. Steps of 1 then reach 694 exactly. A spot already too low is pulled back by
    // Down, 690 to 683.
    const Case cases[] = {
        {{7, 0, 5, 5}, SpotNudge::Left, 10, {0, 0, 5, 5}},
        {{0, 0, 5, 5}, SpotNudge::Left, 1, {0, 0, 5, 5}},
        {{3, 0, 5, 5}, SpotNudge::Left, 1, {2, 0, 5, 5}},
        {{0, 690, 5, 10}, SpotNudge::Down, 10, {0, 683, 5, 10}},
        {{0, 683, 5, 10}, SpotNudge::Down, 1, {0, 684, 5, 10}},
        {{0, 684, 5, 10}, SpotNudge::Down, 1, {0, 684, 5, 10}},
        {{0, 100, 5, 10}, SpotNudge::Taller, 10, {0, 100, 5, 20}},
        {{0, 680, 5, 10}, SpotNudge::Taller, 10, {0, 680, 5, 13}},
        {{1000, 0, 10, 5}, SpotNudge::Right, 10, {1003, 0, 10, 5}},
        {{1003, 0, 10, 5}, SpotNudge::Wider, 1, {1003, 0, 11, 5}},
        {{1003, 0, 11, 5}, SpotNudge::Wider, 1, {1003, 0, 11, 5}},
        {{0, 0, 4, 5}, SpotNudge::Narrower, 10, {0, 0, 0, 5}},
        {{0, 4, 0, 0}, SpotNudge::Up, 1, {0, 3, 0, 0}},
        {{0, 0, 0, 0}, SpotNudge::Shorter, 1, {0, 0, 0, 0}},
    };
    for (const Case &k : cases)
        EXPECT_EQ(nudgeSpot(k.before, k.part, k.step), k.after) << int(k.part) << " by " << k.step;
}

// Every press ends with the test button; the spot arrows step the spot; an edit without a number
// says so and changes nothing.
TEST(SpotNudgeBand, PressesWriteTheEditsAndTryTheRoom)
{
    FakeEditor e(7, 690, 5, 10);
    // The true flag means steps of 10: X goes from 7 to 0 at the left edge, then Down takes Y from
    // 690 to 683. Steps of 1 would have given X 6.
    pressSpotNudgeBand(e, 5, true);
    pressSpotNudgeBand(e, 15, true);
    EXPECT_EQ(e.rect(), (SpotRect{0, 683, 5, 10}));
    pressSpotNudgeBand(e, 95, false);
    pressSpotNudgeBand(e, 110, false);
    EXPECT_EQ(e.calls, (QList<QByteArray>{"test", "test", "dec", "test", "inc", "test"}));

    FakeEditor bad(1, 2, 3, 4);
    bad.edits[Edit::Width] = "wide";
    // Position 55 is Wider, which has to read the width. The message is the sole call recorded, so
    // a failed conversion also skips the test button.
    pressSpotNudgeBand(bad, 55, false);
    EXPECT_EQ(bad.calls, (QList<QByteArray>{"'wide' is not a valid integer value"}));
    EXPECT_EQ(bad.edits[Edit::X], "1");
    pressSpotNudgeBand(bad, 15, false); // Y and height only: the bad width is not read
    // With the flag false the step is 1, so Y goes from 2 to 3.
    EXPECT_EQ(bad.edits[Edit::Y], "3");
}
