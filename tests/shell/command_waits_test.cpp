// SPDX-License-Identifier: GPL-3.0-or-later
// A command's wait holds the rest of its line and the lines typed after it, on a fake clock: the
// room change's entering line and SPOOF's pause come before a line typed meanwhile.
#include "shell/chat_input.h"
#include "shell/commands/misc_commands.h"

#include "connection/room_change.h"
#include "room/step_sequencer.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/generations_of.h"
#include "support/fakes/idle_command_families.h"
#include "support/fakes/recording_input_windows.h"
#include "support/fakes/scripted_prompts.h"

#include <gtest/gtest.h>

using namespace qo;

namespace {

// Types lines into a real ChatInput and checks what is sent, and when. Each line passes through
// TextCommands to the command families, with MiscCommands first and a recorder behind it. A
// command that must pause holds the shared CommandWaits, which keeps back both the later families
// and the next typed lines. Time moves only when a test advances the manual timers, so the order
// and the exact delay can be read from the sender's lines.
class NoDesktop : public shell::CommandDesktop {
public:
    void openUrl(const QByteArray &) override {}
};

// The waits run on a step sequencer over the manual timers, as in the running client.
class SequencerClock : public scripting::CommandClock {
public:
    explicit SequencerClock(room::StepSequencer &steps) : m_steps(steps) {}
    // Each wait is a run of one step. Passing on the dropped callback matters: without it, a wait
    // the sequencer gives up would leave the lines behind it held.
    void after(int ms, std::function<void()> fire, std::function<void()> dropped) override
    {
        m_steps.run({room::StepSequencer::Step{ms, std::move(fire), std::move(dropped)}});
    }

private:
    room::StepSequencer &m_steps;
};

class QuietMiscHost : public shell::MiscCommandHost {
public:
    void registerDesktop() override {}
    void clearDownloads() override {}
    QByteArray appDir() override { return "/"; }
    void setTrustedServer(bool) override {}
    void hideWebSpots() override {}
    bool playTextMacro(const QByteArray &) override { return false; }
    void setChecked(Setting, bool) override {}
    QByteArray hardwareId() override { return {}; }
    void dimRoom(int) override {}
    void whisperingOff() override {}
    void openOwnAvMenu(int, int) override {}
    void reloadDirectory() override {}
    void clearUpgradeOffer() override {}
    void downloadUpgrade() override {}
    QByteArray siteName() override { return {}; }
    void openTutorial(Tutorial) override {}
    void playRoomVideo() override {}
    void stopVideo() override {}
    void stopWav() override {}
    void stopMidi() override {}
    void sendRandomMp3(const QByteArray &) override {}
    void findMp3(const QByteArray &) override {}
    QByteArray lastLogLink() override { return {}; }
    void setLastLogLink(const QByteArray &) override {}
    void copyText(const QByteArray &) override {}
    // This position and the one below turn up in the SPOOF test as the "@3,4@" before its text.
    int roomMouseX() override { return 3; }
    int roomMouseY() override { return 4; }
    void setUserName(const QByteArray &, bool) override {}
    void clearDrawing() override {}
};

// A family after misc that records the lines it is given, to show the later steps wait too.
struct Fixture {
    test::ContextFixture c;
    test::ScriptedPrompts prompts;
    NoDesktop desktop;
    shell::CommandContext context{c.ctx, prompts, desktop};
    QuietMiscHost host;
    connection::RoomChange change{c.ctx, c.media, c.view};
    room::Generations generations;
    test::GenerationsOf source{generations};
    // The sequencer gets the generations through the source above it and its time from the
    // context's manual timers, so both must be declared earlier. A test changes the generations
    // directly to make a pending step stale.
    room::StepSequencer steps{source,
                              [this](int ms, std::function<void()> fire) { c.timers.after(ms, std::move(fire)); }};
    SequencerClock clock{steps};
    // One object serves both MiscCommands and TextCommands. That sharing is what lets a hold taken
    // inside a command stop the dispatch of everything after it.
    scripting::CommandWaits waits{clock};
    shell::MiscCommands misc{context, host, change, waits};
    test::IdleCommandFamilies idle;
    scripting::TextCommands commands{{misc, idle.misc, idle.idle, idle.idle, idle.idle, idle.idle, idle.idle, idle.idle},
                                     waits};
    test::RecordingInputWindows windows;
    shell::ChatInput input{c.ctx, commands, windows, windows};

    Fixture()
    {
        c.session.myName = "Alice";
        c.users.setLastUserIndex(0);
        c.users.setMyUserIndex(0);
        windows.room = &c.room;
    }
    void type(const QByteArray &line)
    {
        // keyPress takes the text of the input field, so each typed line gets a local copy of its
        // own to work on.
        QByteArray text = line;
        input.keyPress(shell::kEnterKey, text);
    }
};

TEST(CommandWaits, RoomChangeEntersBeforeALineTypedDuringItsWait)
{
    Fixture f;
    f.type("'ROOM# 5");
    f.type("hi");
    // Leaving is sent at once, and only the entering line waits. If "hi" went out now, it would be
    // spoken between the two rooms.
    EXPECT_EQ(f.c.sender.lines, QByteArrayList{"[LEFT ROOM ]"});
    // The script family (the recorder here) waits behind the room change too.
    EXPECT_TRUE(f.idle.misc.seen.isEmpty());
    EXPECT_TRUE(f.input.busy());
    f.c.timers.advance(200);
    // One step of 200 ms frees the whole queue: first the entering line, then the rest of the
    // command's own line, then "hi".
    EXPECT_EQ(f.c.sender.lines, (QByteArrayList{"[LEFT ROOM ]", "[ENTER ROOM] 5", "[ROOMSPEACH]hi"}));
    EXPECT_EQ(f.idle.misc.seen, QByteArrayList{"'ROOM# 5"});
    EXPECT_FALSE(f.input.busy());
}

TEST(CommandWaits, SpoofHoldsTheNextLineForItsPause)
{
    Fixture f;
    f.type("'SPOOF boo");
    f.type("'BRB");
    f.type("hi");
    EXPECT_EQ(f.c.sender.lines, QByteArrayList{"[ROOMSPEACH]@3,4@boo"});
    // One millisecond short of the pause nothing more may go out. The next step reaches 250 ms,
    // which pins the length exactly.
    f.c.timers.advance(249);
    EXPECT_EQ(f.c.sender.lines.size(), 1);
    f.c.timers.advance(1);
    EXPECT_EQ(f.c.sender.lines, (QByteArrayList{"[ROOMSPEACH]@3,4@boo", "[BRB       ]", "[ROOMSPEACH]hi"}));
}

TEST(CommandWaits, ADroppedWaitEndsItsLineAndLetsTheNextOneGo)
{
    Fixture f;
    f.type("'ROOM# 5");
    f.type("hi");
    ++f.generations.connection; // a new connection meanwhile: the entering line is not sent
    f.c.timers.advance(200);
    // The stale step must neither enter the room nor let the recorder see the command, yet it
    // still has to release the queue, or "hi" would stay held for good.
    EXPECT_EQ(f.c.sender.lines, (QByteArrayList{"[LEFT ROOM ]", "[ROOMSPEACH]hi"}));
    EXPECT_TRUE(f.idle.misc.seen.isEmpty());
    EXPECT_FALSE(f.input.busy());
}

TEST(CommandWaits, WaitsInARowKeepTheirOrder)
{
    test::ManualTimers timers;
    struct Clock : scripting::CommandClock {
        test::ManualTimers &t;
        explicit Clock(test::ManualTimers &timers) : t(timers) {}
        // Nothing goes stale in this test, so the dropped callback is ignored and each wait simply
        // fires when its time is up.
        void after(int ms, std::function<void()> fire, std::function<void()>) override { t.after(ms, std::move(fire)); }
    } clock(timers);
    scripting::CommandWaits waits(clock);
    QByteArrayList done;
    waits.runSteps({[&] {
                        done << "a";
                        waits.hold(100, [&] { done << "a waited"; });
                        // Waits taken in a row add up: this one starts when the first ends, so it
                        // fires at 150 ms. Were both started together, it would fire at 50 ms,
                        // ahead of the 100 ms one.
                        waits.hold(50, [&] { done << "a waited again"; });
                        // With waits pending, this work joins the queue behind them, and step "b"
                        // stays back until it has run.
                        waits.andThen([&] { done << "a's later rows"; });
                    },
                    [&] { done << "b"; }},
                   [&] { done << "finished"; });
    EXPECT_EQ(done, QByteArrayList{"a"});
    timers.advance(100);
    EXPECT_EQ(done, (QByteArrayList{"a", "a waited"}));
    timers.advance(50);
    EXPECT_EQ(done, (QByteArrayList{"a", "a waited", "a waited again", "a's later rows", "b", "finished"}));
}

} // namespace
