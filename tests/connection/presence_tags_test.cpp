// SPDX-License-Identifier: GPL-3.0-or-later
// The presence, talk and AV-state tags over a context of fakes: the lines from the scripted
// server's framing through the dispatcher, what the handlers change, send, log, speak and ask.
#include "connection/presence_tags.h"

#include "avatars/record_file.h"
#include "connection/room_change.h"
#include "connection/room_reset.h"
#include "connection/session_state.h"
#include "connection/tick_requests.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/recording_own_avatar.h"
#include "support/fakes/recording_presence.h"
#include "support/fakes/scripted_prompts.h"
#include "support/temp_app_dir.h"
#include "test_server.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace qo::connection;
using qo::Setting;
using qo::test::TestServer;

namespace {

// Sends framed server lines through a real dispatcher and compares what the handlers leave behind
// in recording fakes. The fixture owns one shared context, takes short references into it and
// installs the handlers, so line() follows the path of a received line. Handlers change the shared
// user table, room and session, while sent lines, log texts, speech and view calls end up in
// lists. Delayed work sits on a manual clock that a test must move itself. Users are entered
// first, and recorded lines are often cleared afterwards because an arrival can log and send on
// its own.
struct Fixture {
    qo::test::TempAppDir dir;
    qo::test::ContextFixture c;
    SessionState &session = c.session;
    RoomUsers &users = c.users;
    RoomLocalState &local = c.local;
    RoomRec &room = c.room;
    qo::test::RecordingChatLog &chat = c.chat;
    qo::test::RecordingSender &sender = c.sender;
    qo::test::RecordingScripts &scripts = c.scripts;
    qo::test::ManualTimers &timers = c.timers;
    qo::test::RecordingRoomView &view = c.view;
    qo::test::RecordingOwnAvatar own;
    qo::test::RecordingStaffPowers staff{c.sender};
    qo::test::RecordingSpeech speech;
    qo::test::RecordingCapture capture;
    qo::test::RecordingPresenceServices services;
    qo::test::ScriptedPrompts prompts;
    // Members are built in the order they are declared, so the context and the fakes must stand
    // above these. The handlers come last and are destroyed first, while the objects they were
    // built from still exist.
    RoomChange change{c.ctx, c.media, c.view};
    LineDispatcher dispatcher{c.ctx};
    std::unique_ptr<PresenceTags> tags;

    Fixture()
    {
        // My name is kept both in the session and in the user table, and both must agree before a
        // line arrives.
        session.myName = "Me";
        session.connected = true;
        users.myName = "Me";
        c.settings.setChecked(Setting::EnableTextToSpeech, true);
        // The alias is in upper case, yet it has to silence this user just as "mute" does, so the
        // comparison must ignore case.
        speech.aliases.insert("Muted", "MUTE");
        // The folders are, in order, the one defaultAV.prp is read from, the prop cache and the
        // one the blob save dialog opens in.
        tags = std::make_unique<PresenceTags>(c.ctx, c.view, c.media, change, own, staff, speech, capture, services,
                                              prompts, PresenceFolders{dir.path(), dir.file("Cache"), dir.file("blobs")});
        tags->install(dispatcher);
        // cacheProp() writes into this folder, so it must exist. The blobs folder is not made
        // here; the test that saves a blob creates it.
        QDir().mkpath(dir.file("Cache"));
    }
    void line(const QByteArray &from, const QByteArray &tag, const QByteArray &payload = {},
              std::shared_ptr<void> token = {})
    {
        dispatcher.processServerLine(TestServer::frame(from, tag, payload), std::move(token));
    }
    void enter(const QByteArray &name) { line(name, "[USERINROOM]", "1,id-" + name); }
    // The name must be in the table, because the index found is used without a check. After a name
    // change, look the user up by the new name.
    RoomUserRec &user(const QByteArray &name) { return users[findUserByName(users, name)]; }
    // Runs timers in order, including those they start.
    void runTimers() { timers.runAll(); }
    void cacheProp(const QByteArray &id)
    {
        qo::avatars::PropRec p;
        p.setId(id);
        // A failed ASSERT returns from this helper only: the test is marked as failed but its body
        // goes on.
        ASSERT_TRUE(qo::avatars::writePropFile(*qo::avatars::cachePath(id, ".prp", dir.file("Cache")), p, nullptr));
    }
    bool ran(const QByteArray &call) const { return scripts.calls.contains(call); }
};

TEST(PresenceTags, ArrivalsAndLeavesLogTheirTexts)
{
    Fixture f;
    f.line("Alice", "[ENTERED RM]", "3,a||b|||c");
    f.line("Bob", "[LOGGED IN ]", "3,x");
    f.line("Alice", "[LEFT ROOM ]", "10:15");
    f.line("Bob", "[SIGNED OFF]", "10:16");
    // A sign-off from a name the table does not hold leaves no trace: no log text and no run of
    // UserLeft.pas.
    f.line("Nobody", "[SIGNED OFF]", "10:17");
    EXPECT_EQ(f.chat.lines, (QList<QByteArray>{
                                "*** System *** Alice has just entered the room.",
                                "*** System *** Bob has just logged in.",
                                "Bob AV= ", // no prop ID yet: the line, then a new ID
                                "*** System *** Alice left the room at 10:15",
                                "*** System *** Bob logged out at 10:16",
                            }) ) << f.chat.lines.join("\n").toStdString();
    // An index of -1 means the table is empty, so both the user who left and the one who signed
    // off gave up their slots.
    EXPECT_EQ(f.users.lastUserIndex(), -1);
    EXPECT_TRUE(f.ran("file UserEntered.pas Alice Alice"));
    // A recorded call holds the script, its argument and the user. The argument is empty here,
    // hence the two blanks.
    EXPECT_TRUE(f.ran("file UserLeft.pas  Bob"));
    EXPECT_FALSE(f.ran("file UserLeft.pas  Nobody"));
}

TEST(PresenceTags, TalkStoresBalloonsLogsAndSpeaks)
{
    Fixture f;
    f.enter("Alice");
    f.line("Alice", "[ROOMSPEACH]", "hello");
    f.line("Alice", "[WHISPER TO]", "psst");
    f.line("Alice", "[WHISPER TO]", ";quiet");
    f.line("Alice", "[ROOMSPEACH]", ":)");
    f.line("Alice", "[ROOMSPEACH]", ":-) fine");
    f.line("Alice", "[ROOMSPEACH]", ";playmp3 song.mp3");
    RoomUserRec &a = f.user("Alice");
    // The reads below index into the queue, so the test stops here if the count is wrong. Six
    // lines were sent but only four became balloons.
    ASSERT_EQ(a.balloonCount, 4);
    EXPECT_EQ(a.balloons[0], "hello");
    EXPECT_EQ(a.balloonKinds[0], 0);
    EXPECT_EQ(a.balloons[1], "psst");
    // Kind 1 marks a whisper and kind 0 open talk, so both can share one queue and keep their
    // order of arrival.
    EXPECT_EQ(a.balloonKinds[1], 1);
    EXPECT_TRUE(f.chat.lines.contains("      Alice: hello"));
    EXPECT_TRUE(f.chat.lines.contains("w: Alice: psst"));
    EXPECT_TRUE(f.chat.lines.contains("w: Alice: ;quiet"));
    // Five of the six lines are spoken; the ";playmp3" one is not. A bare ":)" is read as a
    // thought, while a smiley followed by words is read as ordinary talk.
    EXPECT_EQ(f.speech.spoken, (QList<QByteArray>{"Alice: hello", "Alice Whispered psst", "Alice Whispered ;quiet",
                                                  "Alice \"thinks\" :)", "Alice: :-) fine"}));
    EXPECT_TRUE(f.ran("file UserTalk.pas hello Alice"));
    EXPECT_TRUE(f.ran("file WhisperedTo.pas psst Alice"));
}

TEST(PresenceTags, BalloonQueueHoldsThirtyTwoAndCutsLongTexts)
{
    Fixture f;
    f.enter("Alice");
    f.line("Alice", "[ROOMSPEACH]", QByteArray(300, 'x'));
    for (int i = 0; i < 40; ++i)
        f.line("Alice", "[ROOMSPEACH]", "t" + QByteArray::number(i));
    RoomUserRec &a = f.user("Alice");
    EXPECT_EQ(a.balloonCount, 32);
    EXPECT_EQ(a.balloons[0].size(), 254);
    // The long text takes slot 0 and t0 to t30 take slots 1 to 31. From t31 on the queue is full
    // and new texts are dropped; the old ones stay.
    EXPECT_EQ(a.balloons[31], "t30");
}

TEST(PresenceTags, FiltersDropIgnoredAndShunnedSenders)
{
    Fixture f;
    f.enter("Ivy");
    f.enter("Sam");
    const RoomUserRec &ivy = f.user("Ivy");
    f.local.ignoreList.add(ivy.userId, "-", "-");
    const RoomUserRec &sam = f.user("Sam");
    f.local.shunList.add(sam.userId, "-", "-");
    // Taken before the move line, so that the check below can show that a shunned user stays in
    // place.
    const int samX = f.user("Sam").x;
    f.chat.lines.clear();
    f.line("Ivy", "[ROOMSPEACH]", "hi");
    f.line("Ivy", "[WHISPER TO]", "hi");
    f.line("Sam", "[ROOMSPEACH]", "hi");
    f.line("Sam", "[MOVE TO XY]", "5,5");
    f.line("Ivy", "[MOVE TO XY]", "7,8");
    // The rename must still reach the table, though nothing is logged. If it were dropped, later
    // lines under the new name would find no slot.
    f.line("Sam", "[NAMECHANGE]", "80,Samuel");
    EXPECT_TRUE(f.chat.lines.isEmpty()) << f.chat.lines.join("\n").toStdString();
    EXPECT_EQ(f.user("Ivy").balloonCount, 0);
    EXPECT_EQ(f.user("Samuel").x, samX);
    // Ignoring silences a user's talk but lets the moves through; shunning stops the moves as
    // well.
    EXPECT_EQ(f.user("Ivy").x, 7);
}

TEST(PresenceTags, MoveClampsToTheViewAndRunsTheScriptWithoutASlot)
{
    Fixture f;
    f.enter("Alice");
    // The lowest position allowed depends on where the name is drawn. With this anchor at 80, a y
    // of 900 is held at 694 - 95 = 599.
    f.user("Alice").av.props[0].setAnchor(qo::avatars::Anchor::NameY, 80);
    struct Case { QByteArray payload; int x, y; };
    // Numbers beyond the view are pulled to its limits, 2000 to 989 and -90 to -25. A part that is
    // not a number reads as -1, so "x,5" still moves the user.
    for (const Case &c : {Case{"2000,100", 989, 100}, Case{"-90,-90", -25, -25}, Case{"10,900", 10, 694 - 95},
                          Case{"x,5", -1, 5}}) {
        f.line("Alice", "[MOVE TO XY]", c.payload);
        EXPECT_EQ(f.user("Alice").x, c.x) << c.payload.toStdString();
        EXPECT_EQ(f.user("Alice").y, c.y) << c.payload.toStdString();
    }
    f.line("Alice", "[MOVE TO XY]", ",5"); // the "," first: nothing
    EXPECT_EQ(f.user("Alice").y, 5);
    // Ghost has no slot, so there is nobody to move, but the script runs all the same with the raw
    // payload.
    f.line("Ghost", "[MOVE TO XY]", "1,2");
    EXPECT_TRUE(f.ran("file UserMoved.pas 1,2 Ghost"));
}

TEST(PresenceTags, AvStateReadingsAndFlags)
{
    Fixture f;
    f.enter("Alice");
    // The payload is a number divided by 127. Text without a number counts as 1 and 999 is held at
    // 255, so neither input gives a zero scale.
    f.line("Alice", "[SCALE     ]", "abc");
    EXPECT_DOUBLE_EQ(f.user("Alice").scale, 1 / 127.0);
    f.line("Alice", "[SCALE     ]", "999");
    EXPECT_DOUBLE_EQ(f.user("Alice").scale, 255 / 127.0);
    // Only the leading digits count, so "12abc" reads as 12. The name and talk anchors below also
    // skip a leading blank.
    f.line("Alice", "[SET MY Z  ]", "12abc");
    EXPECT_EQ(f.user("Alice").z, 12);
    f.line("Alice", "[SET NAME Y]", " 70px");
    EXPECT_EQ(f.user("Alice").av.props[0].anchor(qo::avatars::Anchor::NameY), 70);
    f.line("Alice", "[SET TALKXY]", " 66,52");
    EXPECT_EQ(f.user("Alice").av.props[0].anchor(qo::avatars::Anchor::TalkX), 66);
    EXPECT_EQ(f.user("Alice").av.props[0].anchor(qo::avatars::Anchor::TalkY), 52);
    f.line("Alice", "[FLIP ON   ]");
    EXPECT_EQ(f.user("Alice").flip, 1);
    f.line("Alice", "[BRB       ]");
    EXPECT_EQ(f.user("Alice").brb, 1);
    EXPECT_EQ(f.chat.lines.last(), "** Alice is brbing.");
    f.line("Alice", "[NAKED PROP]");
    EXPECT_EQ(f.user("Alice").transferState, 3);
}

TEST(PresenceTags, AvFramesLoadsCachedPropsAndAsksForTheRestInOrder)
{
    Fixture f;
    f.enter("Alice");
    f.sender.lines.clear(); // my AV state, announced to the newcomer
    f.cacheProp("P2");
    std::weak_ptr<void> held;
    {
        // The block drops the test's own reference at its end. From then on the weak pointer shows
        // whether the handler still holds the token.
        auto token = std::make_shared<int>(0);
        held = token;
        // "y" packs the flags, here flip and small without upside down. "005" is the layer, each
        // prop ID ends with "|", and what follows the last "|" is passed to the script.
        f.line("Alice", "[AV FRAMES ]", "y005P1|P2|P3|rest", token);
    }
    EXPECT_FALSE(held.expired()); // the line's hand-off lasts through the waits
    EXPECT_TRUE(f.sender.lines.isEmpty());
    f.runTimers();
    EXPECT_TRUE(held.expired());
    // Requests carry the position in the list, counted from 1. P2 was in the cache, so it is
    // loaded into slot 1 and number 2 is never asked for.
    EXPECT_EQ(f.sender.lines, (QList<QByteArray>{"[SNDPRPTOME]Alice|||1,P1", "[SNDPRPTOME]Alice|||3,P3"}));
    const RoomUserRec &a = f.user("Alice");
    EXPECT_EQ(a.av.frameCount, 1);
    EXPECT_EQ(a.av.props[1].id(), "P2");
    EXPECT_EQ(a.z, 5);
    EXPECT_EQ(a.flip, 1);
    EXPECT_EQ(a.small, 1);
    EXPECT_EQ(a.upsideDown, 0);
    EXPECT_EQ(f.scripts.calls.last(), "file UserAVChanged.pas rest Alice");
}

TEST(PresenceTags, AvFramesRefusesUnsafeIdsAndStopsAtSixteen)
{
    Fixture f;
    f.enter("Alice");
    f.sender.lines.clear();
    // The refused ID still takes position 1, so Q2 stands at position 2. Q17 to Q20 lie beyond the
    // sixteenth and are not requested, which leaves 15 lines.
    QByteArray list = "N000../x|";
    for (int i = 2; i <= 20; ++i)
        list += "Q" + QByteArray::number(i) + "|";
    f.line("Alice", "[AV FRAMES ]", list);
    f.runTimers();
    EXPECT_EQ(f.sender.lines.size(), 15); // IDs 2..16
    EXPECT_EQ(f.sender.lines.last(), "[SNDPRPTOME]Alice|||16,Q16");
    EXPECT_TRUE(f.chat.lines.contains("Refused the prop ID ../x of Alice."));
    f.sender.lines.clear();
    // The single-frame tag keeps the same limit: 17 is dropped and 2 is asked for. The request
    // goes out at once, without moving the clock.
    f.line("Alice", "[AV FRAME #]", "17,Q17");
    f.line("Alice", "[AV FRAME #]", "2,Q2");
    EXPECT_EQ(f.sender.lines, QList<QByteArray>{"[SNDPRPTOME]Alice|||2,Q2"});
}

TEST(PresenceTags, ServerLinksOnlyAreFollowed)
{
    Fixture f;
    // A single blank as the sender is how these tests frame a line that comes from the server and
    // not from a user.
    f.line(" ", "[CONNECT TO]", "QOC://host:1:2");
    f.line(" ", "[CONNECT TO]", "http://evil.example/");
    f.line(" ", "[CONNECT TO]", "file:///etc/passwd");
    EXPECT_EQ(f.services.links, QList<QByteArray>{"QOC://host:1:2"});
    EXPECT_EQ(f.chat.lines.size(), 2);
}

TEST(PresenceTags, PagesAndNoticesQueueUpToThirtyTwo)
{
    Fixture f;
    f.line("Staff", "[PAGE      ]", "help");
    EXPECT_EQ(f.chat.lines.last(), "** Page from Staff: help");
    EXPECT_EQ(f.local.notices.texts[1], "** Page from Staff: help");
    // The page has 24 characters, so the time is 24 / 3 + 10 = 18, and half of that, 9, at the
    // speed setting of 50. The division by 3 is done in whole numbers.
    EXPECT_EQ(f.local.notices.timer, (24 / 3 + 10) * 50 / 100);
    for (int i = 0; i < 40; ++i)
        f.line(" ", "[ROOM CHAT ]", "n" + QByteArray::number(i));
    EXPECT_EQ(f.local.notices.count, 32);
    // Notices are counted from 1. The page holds slot 1, so n0 to n30 fill slots 2 to 32 and later
    // ones are not stored.
    EXPECT_EQ(f.local.notices.texts[32], "n30");
    // A full queue does not silence the speech: n39 has no slot but is still spoken.
    EXPECT_EQ(f.speech.spoken.last(), "Room Speech n39");
}

TEST(PresenceTags, NamedRoomChangeWaitsBeforeAskingForTheRoom)
{
    Fixture f;
    f.session.roomScriptReady = true;
    f.line(" ", "[MOVETOROOM]", "Lobby");
    EXPECT_EQ(f.sender.lines, QList<QByteArray>{"[LEFT ROOM ]"});
    // One step short of the 200 ms wait only the leave line may be out; the next millisecond
    // releases the request for the room.
    f.timers.advance(199);
    EXPECT_EQ(f.sender.lines, QList<QByteArray>{"[LEFT ROOM ]"});
    f.timers.advance(1);
    EXPECT_EQ(f.sender.lines.last(), "[GOTORMNAME]Lobby");
    EXPECT_FALSE(f.session.roomScriptReady);
    // A move by room number ends with its request sent at once, without another step of the clock.
    f.line(" ", "[GOTO ROOM ]", "7");
    EXPECT_EQ(f.sender.lines.last(), "[ENTER ROOM]7");
}

TEST(PresenceTags, NameChangeFollowsWhispersAndMyOwnName)
{
    Fixture f;
    f.enter("Me");
    f.local.whispers.names[1] = "Me";
    f.local.whispers.count = 1;
    // The payload is the name's vertical anchor, then the new name. The table, the session and the
    // whisper list each hold the name, so all three must change together.
    f.line("Me", "[NAMECHANGE]", "90,Myself");
    EXPECT_EQ(f.session.myName, "Myself");
    EXPECT_EQ(f.local.whispers.names[1], "Myself");
    EXPECT_EQ(f.user("Myself").av.props[0].anchor(qo::avatars::Anchor::NameY), 90);
    // The log names the old name first, so it has to be kept until the text is built.
    EXPECT_EQ(f.chat.lines.last(), "*** System *** Me changed name to Myself");
    EXPECT_EQ(f.services.savedNames, QList<QByteArray>{"Myself"}); // the connect window's record
}

// "[DIM ROOM  ]" lays black of alpha 255 - v over the room, v clamped to 0..255; an ignored
// sender dims nothing.
TEST(PresenceTags, DimRoomSetsTheViewsDimming)
{
    Fixture f;
    f.enter("Ann");
    f.enter("Ivy");
    f.local.ignoreList.add(f.user("Ivy").userId, "-", "-");
    // 300 and -5 lie outside the range and end as 255 and 0. The last value, 40, is what the
    // ignored sender's 200 must leave in place.
    for (const auto &[payload, value] : {std::pair{"100", 100}, {"300", 255}, {"-5", 0}, {"40", 40}}) {
        f.line("Ann", "[DIM ROOM  ]", payload);
        EXPECT_EQ(f.view.dimming, value) << payload;
    }
    EXPECT_EQ(f.chat.lines.last(), "*** Ann set the room brightness. ***");
    f.line("Ivy", "[DIM ROOM  ]", "200");
    EXPECT_EQ(f.view.dimming, 40);
}

// My own sign-on into the room: the main tick's arrival macro countdown starts at 30; with an
// arrival macro set I take my AV off (the macro is worn when the countdown runs out), without one
// I wear defaultAV.prp of the program folder.
TEST(PresenceTags, MyOwnSignOnStartsTheArrivalMacroCountdown)
{
    for (const QByteArray &macro : {QByteArray(" F3 "), QByteArray("  ")}) {
        SCOPED_TRACE(macro.constData());
        // A new fixture for each macro, because the countdown and the recorded avatar calls would
        // carry over from one case to the next.
        Fixture f;
        qo::avatars::PropRec defaultAv;
        defaultAv.setId("DEFAULTAV");
        f.dir.write("defaultAV.prp", defaultAv.bytes());
        f.c.settings.setText(Setting::ArrivalAVMacro, macro);
        // -2 is the countdown's value before any sign-on of mine. Checking it first proves that
        // the 30 comes from this line.
        ASSERT_EQ(f.c.tick.arrivalMacroCountdown, -2);
        f.own.changed = true;
        f.line("Me", "[LOGGED IN ]", "0,id");
        EXPECT_EQ(f.c.tick.arrivalMacroCountdown, 30);
        const bool withMacro = !macro.trimmed().isEmpty();
        EXPECT_EQ(f.own.calls.contains("naked"), withMacro);
        // Comparing with !withMacro checks both ways at once: the default prop must be worn
        // without a macro and must not be worn with one. A macro of blanks only counts as none.
        EXPECT_EQ(f.user("Me").av.props[0].id() == "DEFAULTAV", !withMacro);
        EXPECT_FALSE(f.own.changed); // my AV is what the server knows now
    }
    // Another user's sign-on leaves the countdown alone.
    Fixture f;
    f.line("Bob", "[LOGGED IN ]", "0,id");
    EXPECT_EQ(f.c.tick.arrivalMacroCountdown, -2);
    EXPECT_FALSE(f.own.calls.contains("naked"));
}

// An arrival stands at the room's landing point and layer, and a newcomer who signs on wears the
// cache's blank prop.
TEST(PresenceTags, ArrivalsLandWhereTheRoomSaysAndWearTheBlankProp)
{
    Fixture f;
    f.room.setLandingX(320);
    f.room.setLandingY(140);
    f.room.setLandingZ(9);
    qo::avatars::PropRec blank;
    blank.setId(qo::avatars::kBlankPropId);
    blank.setAnchor(qo::avatars::Anchor::NameY, 77);
    // The handler looks for the blank prop in the cache folder, so it must be written before
    // anyone arrives.
    ASSERT_TRUE(qo::avatars::writePropFile(
        *qo::avatars::cachePath(qo::avatars::kBlankPropId, ".prp", f.dir.file("Cache")), blank, nullptr));
    f.line("Ann", "[ENTERED RM]", "1,a");
    f.line("Bob", "[LOGGED IN ]", "1,b");
    for (const char *name : {"Ann", "Bob"}) {
        EXPECT_EQ(f.user(name).x, 320) << name;
        EXPECT_EQ(f.user(name).y, 140) << name;
        EXPECT_EQ(f.user(name).z, 9) << name;
        // The name anchor of 77 comes from the blank prop and applies to both arrivals; the prop's
        // ID is checked only for the one who signed on.
        EXPECT_EQ(f.user(name).av.props[0].anchor(qo::avatars::Anchor::NameY), 77) << name;
    }
    EXPECT_EQ(f.user("Bob").av.props[0].id(), qo::avatars::kBlankPropId);
}

// Talk matching a "Talk In Monitor" spot's label (or "*") sets that spot's state here only.
TEST(PresenceTags, TalkTriggersMonitorSpotsLocally)
{
    Fixture f;
    f.enter("Ann");
    f.room.setSpotByte(4, SpotByte::Kind, 33);
    // The target is the number of the label to compare with, and the target value is the state to
    // set. Spot 4 therefore goes to state 7 when label 2 is said.
    f.room.setSpotByte(4, SpotByte::Target, 2);
    f.room.setSpotByte(4, SpotByte::TargetValue, 7);
    f.room.setLabelText(2, "open sesame");
    f.room.setSpotByte(9, SpotByte::Kind, 33);
    f.room.setSpotByte(9, SpotByte::Target, 3);
    f.room.setSpotByte(9, SpotByte::TargetValue, 1);
    f.room.setLabelText(3, "*");
    f.line("Ann", "[ROOMSPEACH]", "Open Sesame");
    // "Open Sesame" matches label 2 although the case differs. "*" matches as well, so one line
    // can set several spots, here in order of their numbers.
    EXPECT_EQ(f.view.calls, (QByteArrayList{"spot 4 state 7", "spot 9 state 1"}));
    f.view.calls.clear();
    f.line("Ann", "[ROOMSPEACH]", "hello");
    EXPECT_EQ(f.view.calls, QByteArrayList{"spot 9 state 1"});
}

// With the editor's capture box checked, a script said between the two marker lines goes into
// the editor without its leading ";", from its first speaker only.
TEST(PresenceTags, CapturedScriptLinesReachTheEditor)
{
    Fixture f;
    f.enter("Ann");
    f.enter("Bob");
    f.line("Ann", "[ROOMSPEACH]", ";----- Script Starts Below -----");
    EXPECT_TRUE(f.capture.lines.isEmpty()); // the box is not checked
    f.capture.on = true;
    f.line("Ann", "[ROOMSPEACH]", ";----- Script Starts Below -----");
    f.line("Ann", "[ROOMSPEACH]", ";begin");
    // Capture stays with the user who said the start marker, so Bob's line is left out although it
    // also begins with ";".
    f.line("Bob", "[ROOMSPEACH]", ";not hers");
    f.line("Ann", "[ROOMSPEACH]", ";end.");
    f.line("Ann", "[ROOMSPEACH]", ";----- Script Ends Above -----");
    f.line("Ann", "[ROOMSPEACH]", ";after");
    // The start marker clears the editor and neither marker is copied. "end." does not stop the
    // capture; only the end marker does, and ";after" comes too late.
    EXPECT_EQ(f.capture.lines, (QByteArrayList{"<cleared>", "begin", "end."}));
    EXPECT_TRUE(f.tags->captureSender().isEmpty());
}

// Nothing is spoken with text-to-speech off or for a user whose alias is "mute"; pages use the
// notice speed setting; the presence debug flag echoes presence lines.
TEST(PresenceTags, SpeechSettingsNoticeSpeedAndPresenceEcho)
{
    Fixture f;
    f.enter("Ann");
    f.enter("Muted");
    // Sent while speech is still switched on, so that only the alias can keep this user silent.
    // The lines after it test the setting itself.
    f.line("Muted", "[ROOMSPEACH]", "hi");
    f.c.settings.setChecked(Setting::EnableTextToSpeech, false);
    f.line("Ann", "[ROOMSPEACH]", "hi");
    f.line("Ann", "[WHISPER TO]", "hi");
    EXPECT_TRUE(f.speech.spoken.isEmpty());

    f.c.settings.setNumber(Setting::GaugeBar3, 150);
    f.line("Staff", "[PAGE      ]", "help"); // "** Page from Staff: help", 24 characters
    // The same 24 characters give 18 again, now times 150 / 100, which is 27 instead of 9.
    EXPECT_EQ(f.local.notices.timer, (24 / 3 + 10) * 150 / 100);

    f.local.presenceDebug = true;
    f.chat.lines.clear();
    f.line("Ann", "[LEFT ROOM ]", "10:15");
    ASSERT_FALSE(f.chat.lines.isEmpty());
    EXPECT_TRUE(f.chat.lines[0].startsWith("*** Debug: ")) << f.chat.lines[0].constData();
}

// Talk or an AV from a sender the table does not hold names the first nameless slot after the
// last sign-on and announces my AV again.
TEST(PresenceTags, ANamelessSenderClaimsASlot)
{
    Fixture f;
    f.users.setLastUserIndex(1); // two blank slots, as after a room change
    f.users.lastLoggedInName = "Zed";
    const int redraws = f.view.redraws;
    f.line("Zed", "[ROOMSPEACH]", "hello");
    // The first of the two blank slots is taken, and my avatar is announced once because the
    // newcomer has not seen it yet.
    EXPECT_EQ(f.users[0].name, "Zed");
    EXPECT_EQ(f.own.calls, QByteArrayList{"announce"});
    EXPECT_GT(f.view.redraws, redraws);
    f.line("Zed", "[AV FRAMES ]", "N000|"); // in the table now
    // The name is found in the table this time, so no further slot is claimed and the count of
    // announcements stays at one.
    EXPECT_EQ(f.own.calls, QByteArrayList{"announce"});
}

} // namespace

namespace {

// The room password box is masked; its answer goes out with the room's name, an empty answer as
// "_canceled_", Cancel as nothing; a connection that changed while the box was open gets no answer.
// The password is never logged.
TEST(PresenceTags, RoomPasswordIsAskedMaskedAndSentOnlyOnTheSameConnection)
{
    Fixture f;
    // The answers are used in this order: an empty text, a password, then Cancel. Three questions
    // therefore lead to only two sent lines.
    f.prompts.texts = {QByteArray(), QByteArray("sesame"), std::nullopt};
    f.line(" ", "[RMPASSWORD]", "Vault");
    f.line(" ", "[RMPASSWORD]", "Vault");
    f.line(" ", "[RMPASSWORD]", "Vault");
    EXPECT_EQ(f.prompts.asked, (QStringList(3, QStringLiteral("Room Passworded: Enter a password for this room:"))));
    EXPECT_TRUE(f.prompts.lastMasked);
    EXPECT_EQ(f.sender.lines, (QList<QByteArray>{"[ENTERPWDRM]Vault,_canceled_", "[ENTERPWDRM]Vault,sesame"}));

    class Reconnecting : public qo::test::ScriptedPrompts {
    public:
        explicit Reconnecting(SessionState &s) : session(s) {}
        std::optional<QByteArray> askText(const QByteArray &, const QByteArray &, bool, const QByteArray &) override
        {
            // Raising the counter inside the call stands for a reconnect while the box is open.
            // The handler must compare it with the value from before the question.
            ++session.connectGeneration; // the connection changed while the box was open
            return QByteArray("late");
        }
        SessionState &session;
    } reconnecting(f.session);
    // A second set of handlers gets its own dispatcher, so the line below does not also reach the
    // fixture's handlers. Session and sender are shared, which is why the count of sent lines
    // stays at 2.
    PresenceTags tags(f.c.ctx, f.c.view, f.c.media, f.change, f.own, f.staff, f.speech, f.capture, f.services,
                      reconnecting);
    LineDispatcher d{f.c.ctx};
    tags.install(d);
    d.processServerLine(TestServer::frame(" ", "[RMPASSWORD]", "Vault"));
    EXPECT_EQ(f.sender.lines.size(), 2);
    for (const QByteArray &l : f.chat.lines) {
        EXPECT_FALSE(l.contains("sesame"));
        EXPECT_FALSE(l.contains("late"));
    }
}

TEST(PresenceTags, AvOfferCopiesTheGiversAvOnYes)
{
    Fixture f;
    f.enter("Me");
    f.enter("Giver");
    f.user("Me").z = 7;
    f.user("Giver").av.props[0].setId("G1");
    f.user("Giver").av.props[1].setId("G2");
    f.user("Giver").av.frameCount = 2;
    f.prompts.defaultYes = true;
    f.sender.lines.clear();
    // The payload names the user the offer is for; "me" has to match my name "Me" regardless of
    // case.
    f.line("Giver", "[AV OFFERED]", "me");
    EXPECT_EQ(f.prompts.asked, QStringList{"You have been offered an AV by Giver Accept?"});
    // The props are the giver's but the layer 007 is mine, set to 7 above: taking an avatar must
    // not move me to another layer.
    EXPECT_EQ(f.sender.lines, QList<QByteArray>{"[MYAVFRAMES]N007G1|G2|"});
    EXPECT_EQ(f.user("Me").av.props[1].id(), "G2");
    EXPECT_EQ(f.own.calls.count("put props"), 1);
}

TEST(PresenceTags, BlobOfferRefusesNamesThatAreNotFileNames)
{
    Fixture f;
    f.enter("Me");
    f.enter("Giver");
    f.prompts.defaultYes = true;
    const QString saveTo = f.dir.file("blobs/star.blb");
    // Only one path is prepared, for the single offer that gets as far as the save dialog.
    f.prompts.paths = {saveTo};
    f.chat.lines.clear();
    // A path in the blob name and a path in the sprite ID are each refused before any question is
    // asked, with one log line apiece.
    f.line("Giver", "[BLBOFFERED]", "../../x|S1|Me");
    f.line("Giver", "[BLBOFFERED]", "star|../S1|Me");
    EXPECT_TRUE(f.prompts.asked.isEmpty());
    EXPECT_EQ(f.chat.lines.size(), 2);
    QDir().mkpath(f.dir.file("blobs"));
    f.line("Giver", "[BLBOFFERED]", "star|S1|Me");
    // The question, then the save dialog in the blobs folder with the offered name.
    EXPECT_EQ(f.prompts.asked, (QStringList{"You have been offered star.blb by Giver Accept?",
                                            "Save Blob: " + f.dir.file("blobs") + "/star.blb"}));
    f.runTimers(); // 1500 ms, then the giver's first sprite picture stands in for the missing file
    EXPECT_TRUE(f.chat.lines.contains("Slept"));
    EXPECT_TRUE(f.chat.lines.contains("Not Found"));
    // The file must exist at the path the dialog returned, and only after the timers have run,
    // because the copy waits for the blob first.
    EXPECT_TRUE(QFile::exists(saveTo));
}

} // namespace
