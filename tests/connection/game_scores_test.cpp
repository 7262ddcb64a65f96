// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/game_scores.h"

#include "support/fakes/context_fixture.h"
#include "test_server.h"

#include <gtest/gtest.h>

using namespace qo::connection;

// Exercises the score table as text: a filled table must survive toText and parse unchanged, and
// parse must cope with short, overlong and malformed fields. The later tests bring a payload in
// through setScoresTag, first directly and then by way of a dispatcher row, and compare the table
// that results.
TEST(GameScores, TextFormRoundTrips)
{
    HighScores a;
    a.title = "Space Rocks";
    a.text20 = "weekly";
    a.numbers = {1, -2, 300};
    a.lines = {"l1", "", "l3", "l4", "l5"};
    for (int r = 0; r < kHighScoreRows; ++r) {
        auto &row = a.rows[static_cast<std::size_t>(r)];
        row.name = "Player" + QByteArray::number(r);
        row.text20 = "t" + QByteArray::number(r);
        row.numbers = {r * 10, r, 7};
        row.text12 = "x";
    }
    const QByteArray text = a.toText();
    // As many separators as fields means the last field is closed too, which parse relies on: a
    // number without its closing separator reads as 0.
    EXPECT_EQ(text.count('|'), kHighScoreFields);
    EXPECT_TRUE(text.startsWith("Space Rocks|weekly|1|-2|300|l1||l3|l4|l5|Player0|t0|0|0|7|x|"));
    HighScores b;
    b.parse(text);
    EXPECT_EQ(b, a);
    EXPECT_EQ(b.toText(), text);
}

TEST(GameScores, ParseReadings)
{
    HighScores s;
    // Short table, a name over 32, numbers by leading digits, a last field without its "|".
    s.parse("T|x|12abc|zz|-4|a|b|c|d|e|" + QByteArray(40, 'N') + "|row|5|6|7|twelve_chars_more|Second|r2|1|2");
    EXPECT_EQ(s.title, "T");
    // 12abc gives 12 from its leading digits, zz has none and gives 0, and -4 keeps its sign.
    EXPECT_EQ(s.numbers, (std::array<std::int32_t, 3>{12, 0, -4}));
    EXPECT_EQ(s.rows[0].name, QByteArray(32, 'N'));
    EXPECT_EQ(s.rows[0].text12, "twelve_chars");
    EXPECT_EQ(s.rows[1].name, "Second");
    EXPECT_EQ(s.rows[1].numbers, (std::array<std::int32_t, 3>{1, 0, 0})); // "2" has no "|" after it
    EXPECT_EQ(s.rows[19].name, "");
    EXPECT_EQ(s.rows[19].numbers[0], 0);
}

TEST(GameScores, NothingIsReadAfterRow20AndTheTagNeedsItsSeparator)
{
    HighScores full;
    full.title = "G";
    for (auto &r : full.rows)
        r.name = "n";
    HighScores s;
    // The split belongs at the first |||, since the table's own empty fields form such runs again
    // further on.
    setScoresTag(s, "game|||" + full.toText() + "extra|fields|");
    EXPECT_EQ(s, full);
    setScoresTag(s, "no separator here");
    // Without the separator the earlier table is cleared, not kept.
    EXPECT_EQ(s, HighScores());
}

TEST(GameScores, TheRowFillsTheTable)
{
    HighScores s;
    qo::test::ContextFixture f;
    LineDispatcher d{f.ctx};
    installScoresTag(d, s);
    d.processServerLine(qo::test::TestServer::frame(" ", "[SET SCORES]", "Rocks|||Best|x|5|"));
    EXPECT_EQ(s.title, "Best");
    EXPECT_EQ(s.numbers[0], 5);
}
