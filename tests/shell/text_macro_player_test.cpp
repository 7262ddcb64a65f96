// SPDX-License-Identifier: GPL-3.0-or-later
// Text macros on a clock the test turns: one line, a second as five 200 ms steps, the next line;
// a macro started meanwhile plays whole before the first goes on.
#include "shell/text_macro_player.h"
#include "support/fakes/manual_timers.h"
#include "support/fakes/recording_sender.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

using namespace qo;

namespace {

struct Fixture {
    test::TempAppDir dir;
    test::ManualTimers timers;
    test::RecordingSender sender;
    shell::TextMacroPlayer player{timers, sender};

    // What went out within the next `ms`.
    QList<QByteArray> within(int ms)
    {
        timers.advance(ms);
        return sender.taken();
    }
};

TEST(TextMacroPlayer, LinesGoOneSecondApartAndEmptyLinesKeepTheirPause)
{
    Fixture f;
    f.dir.write("greet.lst", "one\r\n\r\nthree\nfour\n");
    ASSERT_TRUE(f.player.play("greet"));
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[ROOMSPEACH]one"}); // no wait before the first
    EXPECT_TRUE(f.within(999).isEmpty());
    EXPECT_TRUE(f.within(1).isEmpty()); // the empty line: nothing said, its second kept
    EXPECT_TRUE(f.within(999).isEmpty());
    EXPECT_EQ(f.within(1), QList<QByteArray>{"[ROOMSPEACH]three"});
    EXPECT_EQ(f.within(1000), QList<QByteArray>{"[ROOMSPEACH]four"});
    EXPECT_EQ(f.player.playing(), 0); // no wait after the last
    EXPECT_EQ(f.timers.pending(), 0u);
}

TEST(TextMacroPlayer, TheCommandsPacingSendsTheSecondLineWithTheFirst)
{
    Fixture f;
    f.dir.write("greet.lst", "one\ntwo\nthree\n");
    ASSERT_TRUE(f.player.play("GREET", nullptr, shell::TextMacroPlayer::Pacing::AfterFirstLine));
    EXPECT_EQ(f.sender.taken(), (QList<QByteArray>{"[ROOMSPEACH]one", "[ROOMSPEACH]two"}));
    EXPECT_TRUE(f.within(999).isEmpty());
    EXPECT_EQ(f.within(1), QList<QByteArray>{"[ROOMSPEACH]three"});
    EXPECT_EQ(f.player.playing(), 0);
}

TEST(TextMacroPlayer, TheSecondIsFiveStepsOf200Ms)
{
    Fixture f;
    f.dir.write("two.lst", "a\nb\n");
    ASSERT_TRUE(f.player.play("two"));
    f.sender.taken();
    for (int step = 0; step < 4; ++step) {
        EXPECT_EQ(f.timers.pending(), 1u);
        EXPECT_TRUE(f.within(200).isEmpty()) << step;
    }
    EXPECT_EQ(f.within(200), QList<QByteArray>{"[ROOMSPEACH]b"});
}

TEST(TextMacroPlayer, AMacroStartedMeanwhilePlaysWholeThenTheFirstGoesOn)
{
    Fixture f;
    f.dir.write("first.lst", "f1\nf2\n");
    f.dir.write("Second.lst", "s1\ns2\n");
    ASSERT_TRUE(f.player.play("first"));
    f.timers.advance(400); // two of f1's five steps done
    ASSERT_TRUE(f.player.play("second")); // found without regard to case
    EXPECT_EQ(f.sender.taken(), (QList<QByteArray>{"[ROOMSPEACH]f1", "[ROOMSPEACH]s1"}));
    EXPECT_TRUE(f.within(999).isEmpty());
    EXPECT_EQ(f.within(1), QList<QByteArray>{"[ROOMSPEACH]s2"});
    EXPECT_EQ(f.player.playing(), 1);
    // the first takes up its wait again: its three steps left
    EXPECT_TRUE(f.within(599).isEmpty());
    EXPECT_EQ(f.within(1), QList<QByteArray>{"[ROOMSPEACH]f2"});
    EXPECT_EQ(f.player.playing(), 0);
}

TEST(TextMacroPlayer, WhileDisconnectedNothingIsSentButThePausesStay)
{
    Fixture f;
    f.dir.write("m.lst", "a\nb\nc\n");
    f.sender.connected = false;
    ASSERT_TRUE(f.player.play("m"));
    f.timers.advance(1000);
    f.sender.connected = true;
    EXPECT_TRUE(f.sender.taken().isEmpty());
    EXPECT_EQ(f.within(1000), QList<QByteArray>{"[ROOMSPEACH]c"});
}

TEST(TextMacroPlayer, RefusedAndMissingNamesPlayNothing)
{
    Fixture f;
    f.dir.write("ok.lst", "x\n");
    QString error;
    for (const QByteArray &name : {QByteArray("../ok"), QByteArray("a/b"), QByteArray("missing")}) {
        error.clear();
        EXPECT_FALSE(f.player.play(name, &error)) << name.constData();
        EXPECT_FALSE(error.isEmpty()) << name.constData();
    }
    EXPECT_TRUE(f.sender.taken().isEmpty());
    EXPECT_EQ(f.player.playing(), 0);
}

TEST(TextMacroPlayer, APendingStepAfterThePlayerIsGoneDoesNothing)
{
    test::TempAppDir dir;
    test::ManualTimers timers;
    test::RecordingSender sender;
    dir.write("m.lst", "a\nb\n");
    {
        shell::TextMacroPlayer player(timers, sender);
        ASSERT_TRUE(player.play("m"));
    }
    timers.runAll();
    EXPECT_EQ(sender.taken(), QList<QByteArray>{"[ROOMSPEACH]a"});
}

} // namespace
