// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/step_sequencer.h"
#include "support/fakes/generations_of.h"

#include <gtest/gtest.h>

#include <map>

using namespace qo::room;

namespace {

// A fake clock: timers fire when the test advances time.
struct FakeTimers {
    int now = 0;
    // Keyed by absolute due time. A multimap keeps equal keys in the order they were inserted, so
    // timers due together fire in the order they were scheduled.
    std::multimap<int, std::function<void()>> due;
    void schedule(int ms, std::function<void()> fire) { due.emplace(now + ms, std::move(fire)); }
    void advance(int ms)
    {
        const int end = now + ms;
        // The front is looked up afresh each round, because a fired action may schedule another
        // that also falls due before `end`.
        while (!due.empty() && due.begin()->first <= end) {
            auto it = due.begin();
            // The clock stands at the timer's own due time while it fires, so a delay scheduled
            // from inside counts from there and not from `end`.
            now = it->first;
            auto fire = std::move(it->second);
            // Removed before it fires, so the action never finds itself still in the table.
            due.erase(it);
            fire();
        }
        now = end;
    }
};

struct Fixture {
    FakeTimers timers;
    Generations gens;
    QStringList log;
    qo::test::GenerationsOf source{gens};
    // Declared after `timers` and `source`, which it uses.
    StepSequencer seq{source, [this](int ms, std::function<void()> f) { timers.schedule(ms, std::move(f)); }};
    StepSequencer::Action note(const char *s) { return [this, s] { log << QString::fromLatin1(s); }; }
};

} // namespace

TEST(StepSequencer, KeepsOrderAndLetsInputWaitBehindAPause)
{
    Fixture f;
    // The step with delay 0 runs inside this call; the 200 ms pause starts after it.
    f.seq.run({{0, f.note("event 3")}, {200, f.note("spots")}});
    EXPECT_EQ(f.log, QStringList{"event 3"});
    EXPECT_TRUE(f.seq.busy());
    f.seq.run(f.note("key")); // input queued during the pause
    f.timers.advance(199);
    EXPECT_EQ(f.log, QStringList{"event 3"});
    f.timers.advance(1);
    EXPECT_EQ(f.log, (QStringList{"event 3", "spots", "key"}));
    EXPECT_FALSE(f.seq.busy());
}

TEST(StepSequencer, ShareBlobTimingCountsFromTheStepBefore)
{
    Fixture f;
    f.seq.run({{0, f.note("sprite")}, {750, f.note("chat")}, {750, f.note("send")}});
    f.timers.advance(750);
    // "send" is due 750 ms after "chat", at 1500, and not together with it.
    EXPECT_EQ(f.log, (QStringList{"sprite", "chat"}));
    f.timers.advance(749);
    EXPECT_EQ(f.log.size(), 2);
    f.timers.advance(1);
    EXPECT_EQ(f.log.last(), "send");
}

TEST(StepSequencer, DropsTheRestWhenTheRoomOrConnectionChanges)
{
    for (bool roomChange : {true, false}) {
        Fixture f;
        f.seq.run({{0, f.note("a")}, {200, f.note("b")}, {200, f.note("c")}});
        f.seq.run({{10, f.note("later")}}); // queued before the change: dropped too
        if (roomChange)
            ++f.gens.room;
        else
            ++f.gens.connection;
        f.seq.run(f.note("after")); // queued after the change: runs
        // Long enough for every queued step, so what is missing from the log was dropped and not
        // just late.
        f.timers.advance(1000);
        EXPECT_EQ(f.log, (QStringList{"a", "after"}));
        EXPECT_FALSE(f.seq.busy());
    }
}

TEST(StepSequencer, StepsMayQueueMoreSteps)
{
    Fixture f;
    f.seq.run({{5, [&f] {
                    f.log << "outer";
                    f.seq.run({{5, f.note("inner")}});
                }},
               {5, f.note("second")}});
    // "outer" runs at 5 and "second" at 10; "inner", queued behind them, has its 5 ms counted from
    // there and runs at 15.
    f.timers.advance(100);
    EXPECT_EQ(f.log, (QStringList{"outer", "second", "inner"}));
}
