// SPDX-License-Identifier: GPL-3.0-or-later
// The script host: reports per thread kind, per-run event data, the room script's life cycle,
// cancel on exit and close, and the cap of room runs.
#include "host_fixture.h"

#include "scripting/client_script_finder.h"
#include "scripting/key_capture.h"
#include "scripting/room_script_start.h"
#include "scripting/script_commands.h"
#include "support/temp_app_dir.h"

#include <QElapsedTimer>
#include <QThread>

using namespace qo;
using qo::test::HostFixture;


using ScriptHostReports = HostFixture;

// Three entries take the same source. chat.lines is not cleared between them, so the later counts
// include what earlier steps left there.
TEST_F(ScriptHostReports, ListTwoRoutineChecksButFailsToLoadInAClientScriptAndRunsInARoomScript)
{
    const QByteArray source = "begin SendData('x'); end.";
    host->startCompileOnlyScript(source);
    ASSERT_TRUE(idle());
    EXPECT_EQ(host->editorMessages(), QByteArrayList{"Compiled."});
    EXPECT_TRUE(chat.lines.isEmpty());

    host->runClientScript(source, "a", "b", {});
    ASSERT_TRUE(idle());
    ASSERT_EQ(chat.lines.size(), 1);
    EXPECT_TRUE(chat.lines[0].startsWith("[Client Script Error] : Could not load data: ")) << chat.lines[0].constData();
    EXPECT_TRUE(sender.taken().isEmpty());

    // The single chat line is still the client script's load error. A second one here would mean
    // that the room compile had reported something.
    ASSERT_TRUE(loadRoomScript(source));
    EXPECT_EQ(chat.lines.size(), 1) << "a successful room compile is silent";
    host->runRoomScript(5, "Room", "me", {});
    ASSERT_TRUE(idle());
    EXPECT_EQ(sender.taken(), QByteArrayList{"[SEND DATA ]x"});
}

// Where a failed compile reports depends on who asked for it. A client run writes to the chat and
// the editor, a room compile to the chat alone, and a compile-only run writes the same first two
// lines to both.
TEST_F(ScriptHostReports, CompileFailuresPerThreadKind)
{
    const QByteArray bad = "begin Nonsense(; end.";

    host->runClientScript(bad, {}, {}, {});
    ASSERT_TRUE(idle());
    ASSERT_GE(chat.lines.size(), 2);
    EXPECT_EQ(chat.lines[0], "Failed when compiling");
    EXPECT_TRUE(chat.lines[1].startsWith("[Client Script][Error]")) << chat.lines[1].constData();
    // A client run puts no heading in the editor, so index 0 is already the error. A compile-only
    // run puts "Compile Failed." at index 0 and the error at index 1.
    ASSERT_FALSE(host->editorMessages().isEmpty());
    EXPECT_TRUE(host->editorMessages()[0].startsWith("[Error]"));

    chat.lines.clear();
    // Both logs must be emptied here. Otherwise the editor would still hold the client script's
    // error, and the check that a room compile leaves it empty would fail.
    host->clearEditorMessages();
    EXPECT_FALSE(loadRoomScript(bad));
    ASSERT_GE(chat.lines.size(), 2);
    EXPECT_EQ(chat.lines[0], "Compile Failed.");
    EXPECT_TRUE(chat.lines[1].startsWith("[Room Script][Error]")) << chat.lines[1].constData();
    EXPECT_TRUE(host->editorMessages().isEmpty());
    EXPECT_FALSE(host->hasRoomCode());

    chat.lines.clear();
    host->startCompileOnlyScript(bad);
    ASSERT_TRUE(idle());
    ASSERT_GE(chat.lines.size(), 2);
    EXPECT_EQ(chat.lines[0], "Compile Failed.");
    EXPECT_EQ(host->editorMessages()[0], "Compile Failed.");
    EXPECT_EQ(chat.lines[1], host->editorMessages()[1]);
}

TEST_F(ScriptHostReports, EmptyOrCutClientScriptsStaySilent)
{
    // The sources are no text, a block that lacks its "end.", and a bare declaration. Both logs
    // add up over the loop, so one check after it covers the three runs.
    for (const QByteArray &source : {QByteArray(), QByteArray("begin SendData('x');"), QByteArray("var s : String;")}) {
        host->runClientScript(source, {}, {}, {});
        ASSERT_TRUE(idle());
    }
    EXPECT_TRUE(chat.lines.isEmpty()) << chat.lines.join('\n').constData();
    EXPECT_TRUE(host->editorMessages().isEmpty());

    // Binary and huge texts compile off the main thread and end; whatever they report comes as
    // the client compile's report.
    host->runClientScript(QByteArray("\xff\xfe" "begin end."), {}, {}, {});
    // This run starts without waiting for the one before, and one idle() covers both. In the line
    // above, the literal is split after \xfe because the "be" of "begin" would otherwise be read
    // as more digits of the hex escape.
    host->runClientScript("begin " + QByteArray(2000000, ' ') + "end.", {}, {}, {});
    ASSERT_TRUE(idle());
    if (!chat.lines.isEmpty()) {
        EXPECT_EQ(chat.lines[0], "Failed when compiling");
    }
}

// The division stands on the script's fourth line: var is 1, begin 2, the assignment to a 3. That
// gives "at 4", and a statement of the main block, outside any procedure, is shown as "in 0".
TEST_F(ScriptHostReports, RuntimeErrorNamesProcedureAndPosition)
{
    host->runClientScript("var a, b : Integer;\nbegin\n  a := 0;\n  b := 1 div a;\nend.", {}, {}, {});
    ASSERT_TRUE(idle());
    ASSERT_EQ(chat.lines.size(), 1);
    EXPECT_TRUE(chat.lines[0].startsWith("[Client Runtime Error] : ")) << chat.lines[0].constData();
    EXPECT_TRUE(chat.lines[0].endsWith(" in 0 at 4")) << chat.lines[0].constData();
}

using ScriptHostRuns = HostFixture;

TEST_F(ScriptHostRuns, OverlappingEventsReadTheirOwnEventData)
{
    ASSERT_TRUE(loadRoomScript("begin PauseFor(150); SendData(WhoSpoke + '|' + WhatTheySaid + '|' + "
                               "ScriptArgString + '|' + IntToStr(GetRoomEvent)); end."));
    host->runRoomScript(1, "hello", "ann", {});
    host->runRoomScript(8, "psst", "bob", {});
    // The second start has already overwritten the host's own field while the first run is still
    // in its 150 ms pause. If runs read this field after waking, ann's line would carry bob's
    // name.
    EXPECT_EQ(host->whoSpoke, "bob");
    ASSERT_TRUE(idle());
    QByteArrayList sent = sender.taken();
    // Both runs pause for the same time on threads of their own, so either may send first. Sorting
    // makes the comparison independent of that order.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (QByteArrayList{"[SEND DATA ]ann|hello|hello|1", "[SEND DATA ]bob|psst|psst|8"}));
}

// The first value after the source is read back as WhatTheySaid and the second as WhoSpoke, so
// "arg", "who" comes out as "who:arg". Swapping them at a call would still compile.
TEST_F(ScriptHostRuns, ClientScriptsBindListOneValues)
{
    host->runClientScript("begin SendTextToLog(WhoSpoke + ':' + WhatTheySaid); end.", "arg", "who", {});
    ASSERT_TRUE(idle());
    EXPECT_EQ(room.plain, QByteArrayList{"who:arg"});
}

TEST_F(ScriptHostRuns, RoomCodeOnlyAfterSuccessAndDroppedByANewRoom)
{
    host->runRoomScript(5, {}, {}, {});
    ASSERT_TRUE(idle());
    EXPECT_TRUE(sender.taken().isEmpty()) << "no code: nothing runs";

    // A compile that ends after the room changed is dropped: no callback, no code.
    bool called = false;
    // roomBuilt() follows at once, with no idle() between, so the compile's end is handled when
    // its room is already gone. The lambda holds called by reference, which is valid because
    // idle() returns before the variable goes out of scope.
    host->startCompileRoomScript("begin SendData('old'); end.", [&](bool) { called = true; });
    host->roomBuilt();
    ASSERT_TRUE(idle());
    EXPECT_FALSE(called);
    EXPECT_FALSE(host->hasRoomCode());

    ASSERT_TRUE(loadRoomScript("begin SendData('new'); end."));
    EXPECT_TRUE(host->hasRoomCode());
    // Here the code is already in place, unlike above where the compile was still under way. The
    // new room must drop it too, and the event after it then finds nothing to run.
    host->roomBuilt();
    EXPECT_FALSE(host->hasRoomCode());
    host->runRoomScript(5, {}, {}, {});
    ASSERT_TRUE(idle());
    EXPECT_TRUE(sender.taken().isEmpty());
}

// The three runs are stuck in different ways: in a long sleep, in a loop that calls no routine,
// and in a wait for the main thread. The close has to end every one of them.
TEST_F(ScriptHostRuns, CloseCancelsSleepsLoopsAndHandOffWaits)
{
    host->runClientScript("begin PauseFor(600000); end.", {}, {}, {});
    host->runClientScript("begin while true do ; end.", {}, {}, {});
    // The main thread does not serve the hand-off while the test body runs, so this run waits in it.
    host->runClientScript("begin SendTextToLog('never'); end.", {}, {}, {});
    // A plain sleep gives the script threads time to reach their waits while the main thread
    // serves nothing. Using idle() here would let the third run's hand-off through, and 'never'
    // would be logged.
    QThread::msleep(100);
    EXPECT_EQ(host->activeRuns(), 3);
    host->shutDown();
    // Waiting lets the main thread serve whatever is still queued. An empty room.plain afterwards
    // therefore shows that the hand-off was dropped, and not merely late.
    ASSERT_TRUE(idle());
    EXPECT_TRUE(room.plain.isEmpty()) << "a cancelled hand-off that had not started is dropped";
    EXPECT_TRUE(chat.lines.isEmpty()) << "cancelled runs report nothing";
    host->runClientScript("begin SendTextToLog('late'); end.", {}, {}, {});
    EXPECT_EQ(host->activeRuns(), 0) << "nothing starts after the close";
}

// Two runs of event 4 sit in ten-minute pauses when event 6 arrives. It must cancel them but not
// its own run, which still has to send 'bye'.
TEST_F(ScriptHostRuns, RoomExitCancelsTheRunsOfTheRoomLeft)
{
    ASSERT_TRUE(loadRoomScript("begin if GetRoomEvent = RERoomExit then SendData('bye') else PauseFor(600000); end."));
    host->runRoomScript(4, "3", "me", {});
    host->runRoomScript(4, "5", "me", {});
    QThread::msleep(50);
    EXPECT_EQ(host->activeRoomRuns(), 2);
    host->runRoomScript(6, "Lobby", "me", {});
    ASSERT_TRUE(idle());
    EXPECT_EQ(sender.taken(), QByteArrayList{"[SEND DATA ]bye"});
    EXPECT_TRUE(chat.lines.isEmpty());
}

TEST_F(ScriptHostRuns, CapDropsEventsOnceUntilARunEnds)
{
    host->setRoomRunCap(2);
    ASSERT_TRUE(loadRoomScript("begin PauseFor(600000); end."));
    // With a cap of 2, events 1 and 2 take the places, event 3 is dropped with a report, and event
    // 4 is dropped without one.
    for (int event : {1, 2, 3, 4})
        host->runRoomScript(event, {}, {}, {});
    EXPECT_EQ(host->activeRoomRuns(), 2);
    EXPECT_EQ(chat.lines, QByteArrayList{"Room script busy: event 3 dropped."});
    host->roomBuilt(); // cancelled runs no longer count
    ASSERT_TRUE(loadRoomScript("begin PauseFor(600000); end."));
    // Events 7 and 8 fill the cap again and 9 is reported. If the cancelled runs still held their
    // places, the report would name event 7. The new line also shows that the silence after event
    // 3 has ended.
    host->runRoomScript(7, {}, {}, {});
    host->runRoomScript(8, {}, {}, {});
    host->runRoomScript(9, {}, {}, {});
    EXPECT_EQ(chat.lines.last(), "Room script busy: event 9 dropped.");
}

// The script sends only if every flag reads as expected, so a wrong flag shows up as an empty
// list. The key is read twice because a read must not use it up: both values are 65.
TEST_F(ScriptHostRuns, KeyGettersAndPopin)
{
    services->keys.capture(65, true, false, true);
    ASSERT_TRUE(loadRoomScript("var a, b : Integer; begin a := GetJoyStickKey; b := GetJoyStickKey;"
                               " if JoyStickShift and JoyStickAlt and not JoyStickCtrl and not JoyStickKeyPressed then"
                               " SendData(IntToStr(a) + ',' + IntToStr(b)); end."));
    host->runRoomScript(10, "65", scripting::modifierLetters(true, false, true), {});
    ASSERT_TRUE(idle());
    EXPECT_EQ(sender.taken(), QByteArrayList{"[SEND DATA ]65,65"});
    EXPECT_EQ(scripting::joyStickArg(true, false, false, 65), "S  Key=65");
}

TEST_F(ScriptHostRuns, FixedScriptsAreFoundWithoutRegardToCase)
{
    test::TempAppDir dir;
    dir.write("Scripts/loggedon.PAS", "begin SendTextToLog(WhatTheySaid + '/' + WhoSpoke); end.");
    host->memo1 = "old";
    // The result tells whether a script was found and started, not that it has finished. Its
    // output is therefore checked after idle().
    EXPECT_TRUE(scripting::runFixedScript(*host, dir.file("Scripts"), scripting::kLoggedOnScript, "Server", "me"));
    EXPECT_FALSE(scripting::runFixedScript(*host, dir.file("Scripts"), scripting::kUserTalkScript, "x", "y"));
    EXPECT_FALSE(scripting::runFixedScript(*host, dir.file("Scripts"), "../Qo.ini", "x", "y"));
    ASSERT_TRUE(idle());
    EXPECT_EQ(room.plain, QByteArrayList{"Server/me"});
    // A script that is found leaves its source in memo1 in place of "old". The two calls that
    // returned false did not put anything else there.
    EXPECT_TRUE(host->memo1.startsWith("begin"));
}

TEST_F(ScriptHostRuns, RunScriptTextRunsWithMyName)
{
    scripting::runScriptText(*host, "begin SendTextToLog(WhoSpoke + WhatTheySaid); end.", "!", "me");
    ASSERT_TRUE(idle());
    EXPECT_EQ(room.plain, QByteArrayList{"me!"});
}

TEST_F(ScriptHostRuns, RoomScriptStartFiresItsEventsOnlyAfterASuccessfulCompile)
{
    // Stands in for the client around the start sequence. It notes the hook calls in order and
    // keeps the timers instead of waiting for them, so the test decides when they fire.
    struct Record {
        std::vector<QByteArray> steps;
        std::vector<std::function<void()>> timers;
        bool signOnPending = true;
    };
    // The hooks hold the record by reference and are called after startRoomScript has returned, so
    // the record must live until the compile and its timers are done.
    auto makeHooks = [](Record &r) {
        scripting::RoomScriptStartHooks h;
        h.after = [&r](int ms, std::function<void()> fn) {
            r.steps.push_back("wait " + QByteArray::number(ms));
            r.timers.push_back(std::move(fn));
        };
        h.setReady = [&r](bool ok) { r.steps.push_back(ok ? "ready" : "not ready"); };
        // std::exchange hands out the flag and clears it in one step, so a second request gets
        // false and the sign-on is not taken twice.
        h.takeSignOnPending = [&r] { return std::exchange(r.signOnPending, false); };
        h.runArriveScript = [&r] { r.steps.push_back("arrive"); };
        return h;
    };
    // A timer's function may ask for another timer and so grow the vector. That is why it is moved
    // out and erased before it is called, and why the loop tests for empty again each time.
    auto drain = [this](Record &r) {
        while (!r.timers.empty()) {
            auto fn = std::move(r.timers.front());
            r.timers.erase(r.timers.begin());
            fn();
        }
        EXPECT_TRUE(idle());
    };

    Record good;
    scripting::startRoomScript(*host, "begin SendData(IntToStr(GetRoomEvent) + WhatTheySaid); end.", "Hall", "me",
                               makeHooks(good));
    EXPECT_TRUE(good.steps.empty()) << "nothing before the compile ends";
    ASSERT_TRUE(idle());
    drain(good);
    // Readiness is reported before either delay is asked for, and the arrive script comes last.
    // The events themselves appear in the sender's lines, with 11 ahead of 5.
    EXPECT_EQ(good.steps, (std::vector<QByteArray>{"ready", "wait 400", "wait 400", "arrive"}));
    EXPECT_FALSE(good.signOnPending);
    EXPECT_EQ(sender.taken(), (QByteArrayList{"[SEND DATA ]11Hall", "[SEND DATA ]5Hall"}));

    Record bad;
    scripting::startRoomScript(*host, "begin oops end.", "Hall", "me", makeHooks(bad));
    ASSERT_TRUE(idle());
    drain(bad);
    // A failed compile asks for no delay and sends no event, yet the arrive script still runs and
    // the sign-on flag is still used up.
    EXPECT_EQ(bad.steps, (std::vector<QByteArray>{"not ready", "arrive"}));
    EXPECT_FALSE(bad.signOnPending);
    EXPECT_TRUE(sender.taken().isEmpty());
}

TEST(RoomScriptPath, OnlyBareNames)
{
    test::TempAppDir dir;
    test::RecordingChatLog chat;
    EXPECT_TRUE(scripting::roomScriptPath(dir.path(), "quiz", &chat));
    EXPECT_FALSE(scripting::roomScriptPath(dir.path(), "", &chat));
    EXPECT_TRUE(chat.lines.isEmpty()) << "an empty name is a room without a script";
    for (const char *name : {"../x", "a/b", "c:x", "..\\x", "x\ty"})
        EXPECT_FALSE(scripting::roomScriptPath(dir.path(), name, &chat)) << name;
    // One line for each of the five refused names. The empty name returned false as well but added
    // none.
    ASSERT_EQ(chat.lines.size(), 5);
    EXPECT_EQ(chat.lines[0], "Room script name refused: ../x");
}

// The three numbers are the state set above, 0 for spot 99, which does not end the run, and the
// mouse position that the fixture supplies.
TEST_F(ScriptHostRuns, HandedOffCallsReadTheRoomOnTheMainThread)
{
    currentRoom.setSpotByte(3, connection::SpotByte::State, 9);
    ASSERT_TRUE(loadRoomScript("begin SendData(IntToStr(SpotHasWhatState(3)) + ',' + IntToStr(SpotHasWhatState(99))"
                               " + ',' + IntToStr(GetMouseX)); SetSpotsLocally('2,5|'); end."));
    host->runRoomScript(4, "3", "me", {});
    ASSERT_TRUE(idle());
    EXPECT_EQ(sender.taken(), QByteArrayList{"[SEND DATA ]9,0,11"});
    EXPECT_EQ(room.spots, (std::vector<std::pair<int, int>>{{2, 5}}));
}

TEST_F(ScriptHostRuns, PopinScalesUpInSteps)
{
    QElapsedTimer timer;
    timer.start();
    host->runClientScript("begin popin; end.", {}, {}, {});
    // The sixteen steps take at least 16 * 200 = 3200 ms, hence the explicit limit of ten seconds.
    // The elapsed time is checked from below only, so a slow machine does not fail the test.
    ASSERT_TRUE(host->waitIdle(10000));
    EXPECT_GE(timer.elapsed(), 16 * 200);
    QByteArrayList expected;
    // The steps run 7, 15, 23 and so on up to 8 * 16 - 1 = 127. The closing line repeats 127,
    // which makes 17 lines in total.
    for (int k = 1; k <= 16; ++k)
        expected.append("[SCALE     ]" + QByteArray::number(8 * k - 1));
    expected.append("[SCALE     ]127");
    EXPECT_EQ(sender.taken(), expected);
}

TEST_F(ScriptHostRuns, BuildingTheNextRoomCancelsWhatStillRuns)
{
    ASSERT_TRUE(loadRoomScript("begin GotoRoomNumber(7); while true do ; end."));
    host->runRoomScript(4, "1", "me", {});
    // The 300 ms pause is longer than the 50 ms sleep and the 100 ms wait below together, so this
    // run should still be paused when the next room is built.
    host->runClientScript("begin PauseFor(300); SendTextToLog('client goes on'); end.", {}, {}, {});
    QThread::msleep(50);
    // This short wait lets the main thread serve the handed-off GotoRoomNumber, and its false
    // result shows that runs are still active. Asking for another room does not end the room
    // script; roomBuilt() does.
    EXPECT_TRUE(host->waitIdle(100) == false);
    EXPECT_EQ(room.rooms, std::vector<int>{7});
    host->roomBuilt();
    ASSERT_TRUE(idle());
    EXPECT_EQ(room.plain, QByteArrayList{"client goes on"}) << "client scripts outlive the room";
    EXPECT_TRUE(chat.lines.isEmpty());
}

// The host runs the fixed scripts of AppDir by name, as the tags and the tick ask it to.
TEST_F(ScriptHostRuns, FixedScriptsRunByNameFromTheHostsFolder)
{
    test::TempAppDir dir;
    services->appDir = dir.path();
    dir.write("Scripts/usertalk.pas", "begin SendTextToLog(WhatTheySaid + '/' + WhoSpoke); end.");
    host->memo1 = "old";
    connection::ScriptHost &asTags = *host;
    // The folder comes from services->appDir, set above, where runFixedScript takes it as an
    // argument. The second value is WhatTheySaid and the third WhoSpoke, giving "hello/Bob".
    EXPECT_TRUE(asTags.runClientScriptFile(scripting::kUserTalkScript, "hello", "Bob", {}));
    EXPECT_FALSE(asTags.runClientScriptFile(scripting::kMyTalkScript, "x", "y", {}));
    EXPECT_FALSE(asTags.runClientScriptFile("../Qo.ini", "x", "y", {}));
    ASSERT_TRUE(idle());
    EXPECT_EQ(room.plain, QByteArrayList{"hello/Bob"});
    EXPECT_TRUE(host->memo1.startsWith("begin"));
}
