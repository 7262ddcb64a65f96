// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/paced_schedule.h"

#include "support/fakes/manual_timers.h"
#include "support/fakes/recording_sender.h"

#include <gtest/gtest.h>

using namespace qo::connection;
using qo::test::ManualTimers;
using qo::test::RecordingSender;

namespace {

// Records each line with the clock time it was written at.
class TimedSender : public qo::LineSender {
public:
    explicit TimedSender(ManualTimers &c) : m_clock(c) {}
    bool sendLine(QByteArrayView tag, QByteArrayView payload, QString *error) override
    {
        if (failOn == tag) {
            if (error)
                *error = "broken pipe";
            // A refused line is not recorded, so the list holds just what went out; the error text
            // is what the run's failure callback receives.
            return false;
        }
        // With the time in front, one comparison covers both order and pacing: "100 [B]2" is tag
        // "[B]" with payload "2", written at 100 ms.
        lines.append(QByteArray::number(m_clock.now()) + " " + tag.toByteArray() + payload.toByteArray());
        return true;
    }
    QByteArray failOn;
    QList<QByteArray> lines;

private:
    ManualTimers &m_clock;
};

// Turns the calls into text in one shared list, so the order between gauge and status steps can be
// compared too. The sign after a gauge number is the bool argument.
class RecordingDisplay : public TransferDisplay {
public:
    void setGauge(int p, bool v) override { events.append("gauge " + QByteArray::number(p) + (v ? "+" : "-")); }
    void setGaugeMaximum(int m) override { events.append("max " + QByteArray::number(m)); }
    void setStatus(const QByteArray &t) override { events.append("status " + t); }
    QList<QByteArray> events;
};

PacedSchedule sample()
{
    PacedSchedule s;
    s.gauge(0, true);
    s.send("[A]", "1");
    s.wait(100);
    s.label("half");
    s.send("[B]", "2");
    s.wait(500);
    // The third argument lets the run go on when this write fails. On the clock the waits put
    // "[A]" at 0, "[B]" at 100 and both "[C]" and "[D]" at 600.
    s.send("[C]", "3", true);
    s.send("[D]", "4");
    return s;
}

} // namespace

TEST(PacedSchedule, MainThreadRunKeepsTheTokenAndPacesOnTheClock)
{
    ManualTimers clock;
    clock.setNow(0);
    TimedSender sender(clock);
    RecordingDisplay display;
    auto released = std::make_shared<int>(0);
    // A shared_ptr built from nullptr and a deleter still calls that deleter when its last owner
    // goes, so the counter shows the end of the token's life without a real object.
    std::shared_ptr<void> token(nullptr, [released](void *) { ++*released; });
    bool result = false;
    // The token is moved in, not copied: a copy left here would keep the counter at 0 even after
    // the run had ended.
    runOnMainThread(std::make_shared<const PacedSchedule>(sample()), {&sender, &display, {}, {}},
                    clock, std::move(token),
                    [&result](bool ok) { result = ok; });
    // The first line goes out at once; the rest waits on the clock while the token is held.
    EXPECT_EQ(sender.lines, QList<QByteArray>{"0 [A]1"});
    EXPECT_EQ(*released, 0);
    clock.runAll();
    EXPECT_EQ(sender.lines, (QList<QByteArray>{"0 [A]1", "100 [B]2", "600 [C]3", "600 [D]4"}));
    EXPECT_EQ(display.events, (QList<QByteArray>{"gauge 0+", "status half"}));
    EXPECT_EQ(*released, 1);
    EXPECT_TRUE(result);
}

TEST(PacedSchedule, StopsAtTheFirstFailedWriteUnlessIgnored)
{
    ManualTimers clock;
    clock.setNow(0);
    TimedSender sender(clock);
    sender.failOn = "[C]";
    QList<QByteArray> failures;
    // There is no display in this run, so the gauge and label steps of the schedule must pass
    // without one.
    PacedRun run{&sender, nullptr, [&failures](const QByteArray &tag, const QString &e) { failures.append(tag + e.toUtf8()); }, {}};
    bool result = true;
    runOnMainThread(std::make_shared<const PacedSchedule>(sample()), run,
                    clock, {},
                    [&result](bool ok) { result = ok; });
    clock.runAll();
    // "[C]" ignores failures, so "[D]" still goes.
    EXPECT_EQ(sender.lines.size(), 3);
    EXPECT_TRUE(failures.isEmpty());

    sender.lines.clear();
    sender.failOn = "[B]";
    runOnMainThread(std::make_shared<const PacedSchedule>(sample()), run,
                    clock, {},
                    [&result](bool ok) { result = ok; });
    clock.runAll();
    // The second run starts where the first left the clock. "[A]" goes out at once, the 100 ms
    // wait passes and "[B]" fails, so the end time less 100 is the time of "[A]".
    EXPECT_EQ(sender.lines, QList<QByteArray>{QByteArray::number(clock.now() - 100) + " [A]1"});
    EXPECT_EQ(failures, QList<QByteArray>{"[B]broken pipe"});
    EXPECT_FALSE(result);
}

TEST(PacedSchedule, CancelledRunStopsAtItsNextStep)
{
    ManualTimers clock;
    clock.setNow(0);
    TimedSender sender(clock);
    bool cancelled = false;
    runOnMainThread(std::make_shared<const PacedSchedule>(sample()), {&sender, nullptr, {}, [&] { return cancelled; }},
                    clock, {});
    // "[A]" was written before runOnMainThread returned, while the flag was still false. The run
    // asks again after its first wait, sees true and writes nothing more.
    cancelled = true;
    clock.runAll();
    EXPECT_EQ(sender.lines.size(), 1);
}

TEST(PacedSchedule, BlockingRunSleepsAndHandsDisplayStepsOver)
{
    ManualTimers clock;
    clock.setNow(0);
    TimedSender sender(clock);
    RecordingDisplay display;
    QList<std::function<void()>> handed;
    // The sleep function moves the clock itself, so the waits pass inside the call and no timer
    // has to be run. Display steps go to the second function, which only stores them here.
    const bool ok = runBlocking(sample(), {&sender, &display, {}, {}}, [&clock](int ms) { clock.setNow(clock.now() + std::uint32_t(ms)); },
                                [&handed](std::function<void()> fn) { handed.append(std::move(fn)); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(sender.lines, (QList<QByteArray>{"0 [A]1", "100 [B]2", "600 [C]3", "600 [D]4"}));
    // Nothing touched the display on this thread; the handed steps do it later.
    EXPECT_TRUE(display.events.isEmpty());
    for (auto &fn : handed)
        fn();
    EXPECT_EQ(display.events, (QList<QByteArray>{"gauge 0+", "status half"}));
}
