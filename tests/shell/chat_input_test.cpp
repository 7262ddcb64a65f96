// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/chat_input.h"
#include "shell/commands/help_commands.h"

#include "room/frame_composer.h"
#include "scripting/host_services.h"
#include "support/fakes/command_fixture.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/idle_command_families.h"
#include "support/fakes/manual_timers.h"
#include "support/fakes/recording_frame_host.h"
#include "support/fakes/recording_input_windows.h"
#include "support/fakes/recording_own_avatar.h"
#include "support/fakes/recording_spot_target.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

using namespace qo::shell;
using qo::connection::RoomRec;
using qo::connection::SpotByte;

namespace {

// The dispatch whose misc family records the command lines it is given.
class RecordingCommands : private qo::test::IdleCommandFamilies, public qo::scripting::TextCommands {
public:
    // The private base comes first in the base list, so the families exist before TextCommands is
    // built from them.
    RecordingCommands() : TextCommands(families()), seen(misc.seen) {}
    QList<QByteArray> &seen;
};

// The input keeps using the context, commands and windows, so they are declared before it. The one
// windows fake serves both of its window parameters.
struct Fixture {
    qo::test::ContextFixture c;
    qo::test::RecordingInputWindows windows;
    RecordingCommands commands;
    ChatInput input{c.ctx, commands, windows, windows};
    qo::test::RecordingSender &sender = c.sender;
    qo::connection::RoomRec &room = c.room;
    qo::connection::WhisperList &whispers = c.local.whispers;

    Fixture()
    {
        c.session.myName = "Alice";
        windows.room = &room;
    }
    // Types a line and presses Enter. Each line must be used up: the key comes back as 0 and the
    // text is emptied, even when the line is held back for a script.
    void type(const QByteArray &line)
    {
        QByteArray text = line;
        EXPECT_EQ(input.keyPress(kEnterKey, text), 0);
        EXPECT_TRUE(text.isEmpty());
    }
    // The script runs, each as the recording host writes it.
    const QByteArrayList &runs() const { return c.scripts.calls; }
};

TEST(ChatInput, RewritesBeforeSending)
{
    struct Case { QByteArray typed, sent; };
    // A smiley alone gets a blank in front, while one after other text stays as it is. A line
    // between @ signs gets a blank at the end. The laugh words match by exact case: "KIK" becomes
    // "LOL", "Kik" is sent unchanged.
    const Case cases[] = {
        {":)", "[ROOMSPEACH] :)"}, {"well :)", "[ROOMSPEACH]well :)"}, {":(", "[ROOMSPEACH] :("},
        {";p;", "[ROOMSPEACH]lol"}, {":P:", "[ROOMSPEACH]LOL"}, {"KIK", "[ROOMSPEACH]LOL"},
        {"@hi@", "[ROOMSPEACH]@hi@ "}, {"Kik", "[ROOMSPEACH]Kik"},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.type(c.typed);
        EXPECT_EQ(f.sender.lines, QList<QByteArray>{c.sent}) << c.typed.toStdString();
    }
}

TEST(ChatInput, CommandsGoToTheDispatchOnly)
{
    Fixture f;
    f.type("/help");
    f.type("`xyz");
    // The slash is turned into the apostrophe before the dispatch sees the line, but the history
    // keeps what was typed.
    EXPECT_EQ(f.commands.seen, (QList<QByteArray>{"'help", "`xyz"}));
    EXPECT_TRUE(f.sender.lines.isEmpty());
    EXPECT_TRUE(f.runs().isEmpty());
    EXPECT_EQ(f.input.history().lines, (QList<QByteArray>{"/help", "`xyz"}));
}

TEST(ChatInput, EmptyLineAndSwallowFlags)
{
    Fixture f;
    QByteArray text;
    // Enter on an empty line is still swallowed, yet adds nothing to the history.
    EXPECT_EQ(f.input.keyPress(kEnterKey, text), 0);
    EXPECT_TRUE(f.input.history().lines.isEmpty());
    text = "x";
    EXPECT_EQ(f.input.keyPress('a', text), 'a');
    // A swallowed Enter must leave the text alone, so the user loses nothing that was typed.
    f.input.skipNextEnter = true;
    EXPECT_EQ(f.input.keyPress(kEnterKey, text), 0);
    EXPECT_EQ(text, "x");
    EXPECT_TRUE(f.sender.lines.isEmpty());
}

TEST(ChatInput, TildeReachesOnlyTheTalkScript)
{
    Fixture f;
    // No whisper names are set here, so the line goes to the talk script and is not sent to the
    // room.
    f.type("~secret");
    EXPECT_TRUE(f.sender.lines.isEmpty());
    EXPECT_EQ(f.runs(), QByteArrayList{"file MyTalk.pas ~secret Alice"});
}

TEST(ChatInput, WhispersGoToEveryNameAndSkipFailures)
{
    Fixture f;
    // Whisper names are counted from 1.
    f.whispers.names[1] = "Bob";
    f.whispers.names[2] = "Carol";
    f.whispers.count = 2;
    f.type("~hush");
    // The digit is the length of the name after it, 3 for Bob and 5 for Carol, which tells where
    // the name ends. The first name gets a different tag from the second.
    EXPECT_EQ(f.sender.lines, (QList<QByteArray>{"[WHISPER TO]3Bob~hush", "[WHISPERTOO]5Carol~hush"}));
    EXPECT_TRUE(f.runs().isEmpty());
    EXPECT_EQ(f.windows.taken(), QByteArrayList{"whisper image shown"});
    // A negative count is put back to 0 and the line goes to the room as ordinary speech.
    f.whispers.count = -3;
    f.type("plain");
    EXPECT_EQ(f.whispers.count, 0);
    EXPECT_EQ(f.sender.lines.last(), "[ROOMSPEACH]plain");
}

TEST(ChatInput, RoomScriptWaitsKeepTypedOrder)
{
    Fixture f;
    // With a room script ready, a line is first given to the script and sent 200 ms later. Lines
    // typed meanwhile queue up behind it, commands included, so nothing overtakes an earlier line.
    f.c.session.roomScriptReady = true;
    f.type("first");
    f.type("'cmd");
    f.type("second");
    // Only the first line has reached the room script; "second" may not start until "first" has
    // left.
    EXPECT_EQ(f.runs(), QByteArrayList{"room 2 first Alice"});
    EXPECT_TRUE(f.sender.lines.isEmpty());
    EXPECT_TRUE(f.commands.seen.isEmpty()); // the command waits its turn
    f.c.timers.advance(199);
    EXPECT_TRUE(f.sender.lines.isEmpty());
    f.c.timers.advance(1);
    EXPECT_EQ(f.sender.lines, QList<QByteArray>{"[ROOMSPEACH]first"});
    // The second line's wait starts when the first is released, so it is sent at 400 ms, not at
    // 200.
    f.c.timers.advance(200);
    EXPECT_EQ(f.sender.lines, (QList<QByteArray>{"[ROOMSPEACH]first", "[ROOMSPEACH]second"}));
    EXPECT_EQ(f.commands.seen, QList<QByteArray>{"'cmd"});
    // For each line the talk script runs after the room script's wait, and before the next line
    // reaches the room script.
    EXPECT_EQ(f.runs(), (QByteArrayList{"room 2 first Alice", "file MyTalk.pas first Alice", "room 2 second Alice",
                                        "file MyTalk.pas second Alice"}));
}

TEST(ChatInput, TalkMonitorsSeeEveryLineKind31ThenKind32)
{
    Fixture f;
    // A monitor spot's target is the number of the label holding its phrase, and its target value
    // is the state to set. Spot 5 listens for label 1, spot 9 for label 2.
    f.room.setLabelText(1, "*");
    f.room.setLabelText(2, "Open Sesame");
    f.room.setSpotByte(5, SpotByte::Kind, 32);
    f.room.setSpotByte(5, SpotByte::Target, 1);
    f.room.setSpotByte(5, SpotByte::TargetValue, 4);
    f.room.setSpotByte(9, SpotByte::Kind, 31);
    f.room.setSpotByte(9, SpotByte::Target, 2);
    f.room.setSpotByte(9, SpotByte::TargetValue, 7);
    // Matches label 2 in spite of the different case, so both spots react. The command after it
    // matches only "*", which shows that monitors hear commands too.
    f.type("open sesame");
    f.type("'command");
    // Kind 31 sets the spot for the room, kind 32 here only; "*" hears every line.
    EXPECT_EQ(f.sender.lines, (QList<QByteArray>{"[SPOT STATE]9,7", "[ROOMSPEACH]open sesame"}));
    // One entry for the speech and one for the command. Spot 9 is absent because its change only
    // goes out to the server.
    EXPECT_EQ(f.windows.calls, (QByteArrayList{"spot 5=4", "spot 5=4"}));
}

TEST(ChatInput, HistoryWalk)
{
    Fixture f;
    // With no history there is no value at all, which differs from an empty line.
    EXPECT_FALSE(f.input.keyUp(kKeyUp, false, false, false).has_value());
    for (const char *l : {"one", "two", "three"})
        f.type(l);
    QList<QByteArray> shown;
    // Up stops first at the newest line, then goes back. Going down, the newest line is shown for
    // three presses before the fourth gives an empty line.
    for (int key : {kKeyUp, kKeyUp, kKeyDown, kKeyDown, kKeyDown, kKeyDown})
        shown.append(f.input.keyUp(key, false, false, false).value_or("<none>"));
    EXPECT_EQ(shown, (QList<QByteArray>{"three", "two", "three", "three", "three", ""}));
    EXPECT_FALSE(f.input.keyUp(kKeyUp, true, false, false).has_value()); // Shift held stays held
}

} // namespace

namespace {

TEST(ChatLineCommands, OwnCommandsReachTheClient)
{
    qo::test::TempAppDir dir;
    qo::test::ContextFixture c;
    qo::test::RecordingOwnAvatar own;
    qo::test::RecordingInputWindows windows;
    qo::test::ManualTimers timers;
    qo::test::RecordingFrameHost host;
    qo::test::TestRoomEditor editor;
    qo::test::RecordingSpotTarget spots(c.room);
    // The help commands get this same composer, so the test can read the help screen's state
    // directly from it.
    qo::room::FrameComposer frame(c.users, c.room, c.local, timers, c.chat, host, editor, spots);
    qo::scripting::HostServices services;
    services.users = &c.users;
    services.sender = &c.sender;
    qo::connection::RoomUsers &users = c.users;
    users.setLastUserIndex(0);
    users.setMyUserIndex(0);
    qo::test::IdleCommandFamilies f;
    qo::test::ScriptedPrompts prompts;
    qo::test::RecordingDesktop desktop;
    qo::shell::CommandContext commandContext{c.ctx, prompts, desktop};
    HelpCommands help(commandContext, frame);
    // Families are passed by position. Only help is the real one here; the idle fake fills the
    // places this test does not use.
    ChatLineCommands commands({f.misc, f.idle, f.idle, f.idle, help, f.idle, f.idle, f.idle}, c.ctx, c.view, own,
                              windows, services);
    commands.dispatch("'preview off");
    EXPECT_EQ(c.view.redraws, 1);
    // The first answer is for grid position 5 on the first prop. The second is for two frames with
    // the 5 on the second prop, and only that one counts as animated.
    users[0].av.props[0].setGridPos(5);
    commands.dispatch("'anim1");
    users[0].av.frameCount = 2;
    users[0].av.props[0].setGridPos(0);
    users[0].av.props[1].setGridPos(5);
    commands.dispatch("'anim1");
    // SETPROP goes naked, then wears the ID: not in the cache, so the server is asked for it.
    users[0].av.frameCount = 0; // as naked leaves it
    // The blanks around the ID are dropped, so the server is asked for plain "ABC".
    commands.dispatch("'setprop  ABC ");
    EXPECT_EQ(own.calls, QByteArrayList{"naked"});
    EXPECT_EQ(c.sender.lines, (QList<QByteArray>{"[CLEARBLOB#]1", "[RMAVFRAME#]1,ABC"}));
    EXPECT_EQ(c.chat.lines, (QList<QByteArray>{"NON ANIMATED AV.", "ANIMATED AV."}));
    // The help command switches the room view's help screen and scrolls the log.
    commands.dispatch("'help icons on");
    EXPECT_TRUE(frame.helpScreenShown());
    // The earlier commands caused no window call, so the log scroll is the only one recorded.
    EXPECT_EQ(windows.calls, QByteArrayList{"scroll log"});
}

} // namespace
