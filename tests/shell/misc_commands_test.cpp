// SPDX-License-Identifier: GPL-3.0-or-later
// The everyday command family over fakes: rows, offsets, rewrites, blanking, the lists, the name
// change and the waits of the room change and SPOOF on a fake clock.
#include "shell/commands/misc_commands.h"

#include "connection/room_change.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/scripted_prompts.h"

#include <gtest/gtest.h>

using namespace qo;
using qo::shell::MiscCommandHost;

namespace {

// Keeps addresses in a list, so that no command run by a test opens a browser.
class RecordingDesktop : public shell::CommandDesktop {
public:
    void openUrl(const QByteArray &url) override { opened << url; }
    QByteArrayList opened;
};

// Actions are written to one list in call order. The questions, such as the mouse position or the
// hardware id, give fixed answers and leave no trace, so the expected lists hold nothing but
// effects.
class RecordingMiscHost : public MiscCommandHost {
public:
    void registerDesktop() override { calls << "register"; }
    void clearDownloads() override { calls << "clear downloads"; }
    QByteArray appDir() override { return "/home/me/Qo/"; }
    void setTrustedServer(bool on) override { calls << (on ? "trusted on" : "trusted off"); }
    void hideWebSpots() override { calls << "hide web spots"; }
    // The attempt is recorded whether or not the macro exists; the return value then tells the
    // command whether the line has been used up.
    bool playTextMacro(const QByteArray &name) override
    {
        calls << "macro " + name;
        return macroExists;
    }
    // The setting itself is not recorded, so the speech rows check the new state but not which
    // setting received it.
    void setChecked(Setting, bool on) override { calls << (on ? "tts on" : "tts off"); }
    QByteArray hardwareId() override { return "0A0B0C0D"; }
    void dimRoom(int value) override { calls << "dim " + QByteArray::number(value); }
    void whisperingOff() override { calls << "whispering off"; }
    void openOwnAvMenu(int x, int y) override { calls << "own menu " + QByteArray::number(x) + "," + QByteArray::number(y); }
    void reloadDirectory() override { calls << "directory"; }
    void clearUpgradeOffer() override { calls << "no upgrade offer"; }
    void downloadUpgrade() override { calls << "download upgrade"; }
    QByteArray siteName() override { return "Qo"; }
    void openTutorial(Tutorial which) override { calls << "tutorial " + QByteArray::number(int(which)); }
    void playRoomVideo() override { calls << "play video"; }
    void stopVideo() override { calls << "stop video"; }
    void stopWav() override { calls << "stop wav"; }
    void stopMidi() override { calls << "stop midi"; }
    void sendRandomMp3(const QByteArray &text) override { calls << "random mp3 [" + text + "]"; }
    void findMp3(const QByteArray &text) override { calls << "find mp3 [" + text + "]"; }
    // The link can be read and replaced but neither is recorded; a test checks the field itself
    // afterwards.
    QByteArray lastLogLink() override { return link; }
    void setLastLogLink(const QByteArray &l) override { link = l; }
    void copyText(const QByteArray &text) override { calls << "copy " + text; }
    // The fixed point 120,45 turns up both in the answer to 'MOUSEPOS and in the address of a
    // spoofed line.
    int roomMouseX() override { return 120; }
    int roomMouseY() override { return 45; }
    // One host call serves both name commands; the flag separates a name for now from one that is
    // saved.
    void setUserName(const QByteArray &name, bool save) override { calls << (save ? "save name " : "set name ") + name; }
    void clearDrawing() override { calls << "clear drawing"; }

    QByteArrayList calls;
    bool macroExists = false;
    QByteArray link;
};

// Waits on the fixture's manual timers; `drop` makes the next due wait come out dropped.
class ManualClock : public scripting::CommandClock {
public:
    explicit ManualClock(test::ManualTimers &timers) : m_timers(timers) {}
    // Queues the wait on the fixture's timers, so it ends when the test advances the time and no
    // real time passes.
    void after(int ms, std::function<void()> fire, std::function<void()> dropped) override
    {
        // The drop flag is read when the timer comes due, not when the wait starts, so a test can
        // start a line first and then decide how its wait ends.
        m_timers.after(ms, [this, fire = std::move(fire), dropped = std::move(dropped)] {
            if (drop)
                dropped();
            else
                fire();
        });
    }
    bool drop = false;

private:
    test::ManualTimers &m_timers;
};

// The members are wired to each other by reference and are built in the order they stand here: the
// context before the commands, the clock before the waits. Moving one above something it uses
// would hand it an object not yet built.
struct Fixture {
    test::ContextFixture c;
    test::ScriptedPrompts prompts;
    RecordingDesktop desktop;
    shell::CommandContext context{c.ctx, prompts, desktop};
    RecordingMiscHost host;
    connection::RoomChange change{c.ctx, c.media, c.view};
    ManualClock clock{c.timers};
    scripting::CommandWaits waits{clock};
    shell::MiscCommands misc{context, host, change, waits};
    bool finished = false;

    Fixture()
    {
        c.session.myName = "Alice";
        // The highest index in use: 0 is Alice, the own user, and 1 is Bob. A room change brings
        // it down to 0.
        c.users.setLastUserIndex(1);
        c.users.setMyUserIndex(0);
        c.users[0].setName("Alice");
        c.users[1].setName("Bob");
        c.users[1].userId = "u-bob";
        c.users[1].ident2 = "i2-bob";
        c.users[1].ident3 = "i3-bob";
        // This is the room number that 'POP sends when it enters the room again.
        c.users.myRoomNumber = 7;
    }
    // The line through the family as the dispatch runs it, waits included.
    void run(const QByteArray &line)
    {
        // Cleared for each line, because some tests run several lines in one fixture and an old
        // true would hide a line that never ends.
        finished = false;
        // The line is captured by value and copied again inside the step, because the commands
        // blank or rewrite the text they are given. A line that does not wait has finished by the
        // time run() returns.
        waits.runSteps({[this, line] {
                           QByteArray copy = line;
                           misc.run(copy);
                       }},
                       [this] { finished = true; });
    }
    // Returns the fake's own list, not a copy; the same form in chat() lets a test clear the lines
    // between its parts.
    QList<QByteArray> &sent() { return c.sender.lines; }
    QList<QByteArray> &chat() { return c.chat.lines; }
};

TEST(MiscCommands, RowsSendAndShowTheirExactTexts)
{
    struct Case {
        QByteArray line;
        QByteArrayList sent, chat, calls;
    };
    // The blanks inside the brackets are part of the text: they fill the keyword up to ten
    // characters, as in "[BRB       ]" with three letters and seven blanks. 'DIM hands the host
    // 255 less the clamped value, so 40 gives 215 and -5, taken as 0, gives 255, whereas 'DIMROOM
    // sends its clamped value as it is. Keywords differ in how they end: 'BRBX still counts as
    // 'BRB, but 'DIRX is not 'DIR.
    const Case cases[] = {
        {"'VER", {"[SERVER VER]"}, {}, {}},
        {"'ID#", {}, {"ID: 0A0B0C0D"}, {}},
        {"'INITIALPATH", {}, {"Initial Path= /home/me/Qo/"}, {}},
        {"'MYNAME", {}, {"My Name: Alice - My User Number: 0"}, {}},
        {"'PROFILE bob", {"[SNDPROFILE]bob"}, {}, {}},
        {"'WEBSPOTS OFF", {}, {"Web Spots Temporarily Disabled."}, {"trusted off", "hide web spots"}},
        {"'WEBSPOTS ON", {}, {"Web Spots Temporarily Enabled."}, {"trusted on"}},
        {"'TTSON", {}, {}, {"tts on"}},
        {"'TTS OFF", {}, {}, {"tts off"}},
        // DIMROOM blanks its copy, so DIM does not also run; DIM clamps.
        {"'DIMROOM 300", {"[DIM ROOM  ]255"}, {}, {}},
        {"'DIM -5", {}, {}, {"dim 255"}},
        {"'DIM 40", {}, {}, {"dim 215"}},
        {"'BRBX", {"[BRB       ]"}, {"** You are brbing."}, {}},
        {"'BACK", {"[UNBRB     ]"}, {"** You are no longer brbing."}, {}},
        {"'UNHIDE", {"[UNHIDE    ]"}, {"** You are no longer hiding."}, {}},
        {"'UNLOCK", {"[UNLOCKROOM]"}, {}, {}},
        {"'LOCK", {"[LOCK ROOM ]"}, {}, {}},
        {"'MOUSEPOS", {}, {"X= 120 Y= 45"}, {}},
        {"'PAGE help me", {"[PAGE      ]help me"}, {"Page sent."}, {}},
        // A page without text says how to page, and sends nothing.
        {"'PAGE", {}, {"USAGE: 'PAGE <text>"}, {}},
        {"'STOPWAV", {}, {"Wav Stopped."}, {"stop wav"}},
        {"'STOPMIDI", {}, {"Midi Stopped."}, {"stop midi"}},
        {"'RANDMP3", {}, {}, {"random mp3 []"}},
        {"'RANDMP3 rock", {}, {}, {"random mp3 [rock]"}},
        {"'FINDMP3 jazz", {}, {}, {"find mp3 [jazz]"}},
        {"'UPGRADE OFF", {}, {}, {"no upgrade offer"}},
        {"'UPGRADE", {}, {}, {"download upgrade"}},
        {"'DIR", {}, {}, {"directory"}},
        {"'DIRX", {}, {}, {}},
        {"'POPUP", {}, {}, {"own menu 75,75"}},
        {"'CLEARDLS", {}, {}, {"clear downloads", "clear drawing"}},
        {"'REGISTER", {}, {}, {"register"}},
        {"'TUTORIALS", {}, {"** Going to: Qo tutorials"}, {"tutorial 0"}},
        {"'AV TUTORIAL", {}, {"** Going to: Qo prop tutorials"}, {"tutorial 1"}},
        {"'SCRIPT TUTORIALS", {}, {"** Going to: Qo script tutorials"}, {"tutorial 2"}},
        {"'TEXTMACRO greet", {}, {}, {"macro greet"}},
        {"'TEXT MACRO greet", {}, {}, {"macro greet"}},
        {"'xyz", {}, {}, {}},
    };
    // Each row gets a new fixture, so a list or flag changed by one command cannot affect the
    // next. The streamed line names the row that failed.
    for (const Case &k : cases) {
        Fixture f;
        f.run(k.line);
        EXPECT_EQ(f.sent(), k.sent) << k.line.constData();
        EXPECT_EQ(f.chat(), k.chat) << k.line.constData();
        EXPECT_EQ(f.host.calls, k.calls) << k.line.constData();
        // No row here waits, so the end must have been reached without advancing the clock.
        EXPECT_TRUE(f.finished) << k.line.constData();
    }
}

TEST(MiscCommands, ConversionsKeepTheBlankAfterTheKeyword)
{
    struct Case {
        QByteArray line, shown;
    };
    // The text is shown as typed while its leading number is used, so "300x" counts as 300, and no
    // number counts as 0. Division drops the fraction toward zero: (0 - 32) * 5 / 9 is -17.8 and
    // shows as -17. Results below absolute zero are not held back, as -300 Celsius shows. For the
    // largest row, 2147483647 * 9 / 5 is 3865470564, and 32 more gives 3865470596.
    const Case cases[] = {
        {"'FTOC 212", " 212 Fahrenheit is 100 Celsius."},
        {"'FTOC", " Fahrenheit is -17 Celsius."},
        {"'CTOF 100", " 100 Celsius is 212 Fahrenheit."},
        {"'FTOK 32", " 32 Fahrenheit is 273 Kelvin."},
        {"'KTOF 273", " 273 Kelvin is 32 Fahrenheit."},
        {"'KTOC 300x", " 300x Kelvin is 27 Celsius."},
        {"'CTOK -300", " -300 Celsius is -27 Kelvin."},
        // 64-bit arithmetic: the largest 32-bit value times nine does not overflow.
        {"'CTOF 2147483647", " 2147483647 Celsius is 3865470596 Fahrenheit."},
    };
    for (const Case &k : cases) {
        Fixture f;
        f.run(k.line);
        EXPECT_EQ(f.chat(), QByteArrayList{k.shown}) << k.line.constData();
    }
}

TEST(MiscCommands, RoomChangeLeavesResetsWaitsThenEnters)
{
    struct Case {
        QByteArray line, entering;
    };
    // Entering by number puts a blank before it even when none was typed, as for 'ROOM#55, but
    // 'POP sends the current number 7 without one. Entering by name drops a single blank after the
    // keyword, so a second one stays as part of the name.
    const Case cases[] = {
        {"'ROOM# 5", "[ENTER ROOM] 5"},
        {"'ROOM#55", "[ENTER ROOM] 55"},
        {"'GATE", "[ENTER ROOM] 0"},
        {"'ROOM lobby", "[GOTORMNAME]lobby"},
        {"'ROOMlobby", "[GOTORMNAME]lobby"},
        {"'ROOM  x", "[GOTORMNAME] x"},
        {"'POP", "[ENTER ROOM]7"},
    };
    for (const Case &k : cases) {
        Fixture f;
        // Set by hand so that the leave event reaches the room script, and so that the later
        // change to false can be seen.
        f.c.session.roomScriptReady = true;
        f.c.room.setName("Hall");
        f.run(k.line);
        // The leave event, the leave and the reset at once; the entering line 200 ms later.
        EXPECT_EQ(f.c.scripts.calls, QByteArrayList{"room 6 Hall Alice"}) << k.line.constData();
        EXPECT_EQ(f.sent(), QByteArrayList{"[LEFT ROOM ]"}) << k.line.constData();
        // Just the own user at index 0 is left; Bob goes with the old room.
        EXPECT_EQ(f.c.users.lastUserIndex(), 0);
        // The old room's name is kept before the reset, so it can still be read after the leave.
        EXPECT_EQ(f.c.session.lastRoomName, "Hall");
        // The script stays ready through the wait and is marked not ready when the entering line
        // goes out.
        EXPECT_TRUE(f.c.session.roomScriptReady);
        EXPECT_FALSE(f.finished);
        // One millisecond short of the wait nothing more may be sent; the next one completes the
        // 200.
        f.c.timers.advance(199);
        EXPECT_EQ(f.sent().size(), 1);
        f.c.timers.advance(1);
        EXPECT_EQ(f.sent(), (QByteArrayList{"[LEFT ROOM ]", k.entering})) << k.line.constData();
        EXPECT_FALSE(f.c.session.roomScriptReady);
        EXPECT_TRUE(f.finished);
    }
}

TEST(MiscCommands, RoomUsageLinesAndStaffKeywordsThatShareTheStart)
{
    struct Case {
        QByteArray line;
        QByteArrayList chat;
    };
    // 'ROOM#5 gets the usage line while 'ROOM#55 is accepted above: a single character straight
    // after the # is not taken as a number. Since 'ROOMlobby is a valid room change, 'ROOMGAG and
    // 'ROOMCOUNTER have to be told apart from room names, or they would make the user leave the
    // room.
    const Case cases[] = {
        {"'ROOM", {"USAGE: 'ROOM <Room Name>"}},
        {"'ROOM#5", {"USAGE: 'ROOM# <Room Number>"}},
        {"'ROOM#", {"USAGE: 'ROOM# <Room Number>"}},
        // The staff's commands are not room changes.
        {"'ROOMGAG bob", {}},
        {"'ROOMCOUNTER 5", {}},
        {"'POPX", {}},
    };
    for (const Case &k : cases) {
        Fixture f;
        f.run(k.line);
        EXPECT_TRUE(f.sent().isEmpty()) << k.line.constData();
        EXPECT_EQ(f.chat(), k.chat) << k.line.constData();
        // A room change starts a timer, so none pending means that no change was begun.
        EXPECT_EQ(f.c.timers.pending(), 0u) << k.line.constData();
    }
}

TEST(MiscCommands, ARoomChangeWhoseWaitIsDroppedEndsTheLine)
{
    Fixture f;
    f.run("'ROOM# 5");
    f.clock.drop = true; // the connection or the room changed meanwhile
    f.c.timers.advance(200);
    // The leave has already gone out and is not taken back; the dropped wait just keeps the
    // entering line from being sent.
    EXPECT_EQ(f.sent(), QByteArrayList{"[LEFT ROOM ]"});
    // A dropped wait must still end the line, or whatever waits for its end would hang.
    EXPECT_TRUE(f.finished);
}

TEST(MiscCommands, AnUnsentLeaveEndsTheChangeWithTheWritersReason)
{
    Fixture f;
    f.c.sender.connected = false;
    f.run("'ROOM# 5");
    // The part after the colon is the sender's own reason, passed on to the user.
    EXPECT_EQ(f.chat(), QByteArrayList{"Error changing rooms: not connected"});
    // The leave is tried before the wait is started, so its failure leaves no timer that could
    // send an entering line later.
    EXPECT_EQ(f.c.timers.pending(), 0u);
    EXPECT_TRUE(f.finished);
}

TEST(MiscCommands, SpoofSpeaksAtTheMouseThenHoldsTheRest)
{
    struct Case {
        QByteArray line, sent;
    };
    // The text goes out with the mouse position between @ signs. Without a text two blanks are
    // sent in its place, so the line is never empty.
    const Case cases[] = {
        {"'SPOOF hello", "[ROOMSPEACH]@120,45@hello"},
        {"'SPOOF", "[ROOMSPEACH]@120,45@  "},
    };
    for (const Case &k : cases) {
        Fixture f;
        f.run(k.line);
        EXPECT_EQ(f.sent(), QByteArrayList{k.sent});
        // The speech is sent at once and the wait comes after it; the line stays open until the
        // 250 ms have passed.
        EXPECT_FALSE(f.finished);
        f.c.timers.advance(250);
        EXPECT_TRUE(f.finished);
    }
}

TEST(MiscCommands, WhisperOffEmptiesTheList)
{
    // All three spellings must do the same work: empty the list, tell the user and tell the host.
    for (const QByteArray line : {"'WOFF", "'WHISPER OFF", "'WHISPEROFF"}) {
        Fixture f;
        f.c.local.whispers.names[1] = "bob";
        f.c.local.whispers.count = 1;
        f.run(line);
        EXPECT_EQ(f.c.local.whispers.count, 0);
        EXPECT_TRUE(f.c.local.whispers.names[1].isEmpty());
        EXPECT_EQ(f.chat(), QByteArrayList{"You are no longer whispering."});
        // The host is told as well, because emptying the list does not reach what the host keeps
        // for whispering.
        EXPECT_EQ(f.host.calls, QByteArrayList{"whispering off"});
    }
}

TEST(MiscCommands, ListsAddAndRemoveEveryMatch)
{
    Fixture f;
    f.run("'IGNORE bob");
    // Ignoring is kept in two places, a flag on the user and an entry in the list, and the two
    // must change together.
    EXPECT_TRUE(f.c.users[1].ignored);
    EXPECT_EQ(f.c.local.ignoreList.count, 1);
    // A second entry for the same user (as a second add would make), then one remove clears both.
    f.run("'IGNORE Bob");
    EXPECT_EQ(f.c.local.ignoreList.count, 2);
    f.run("'UNIGNORE bob");
    // One remove takes out both entries. Stopping at the first would leave one behind, and Bob
    // would still count as ignored.
    EXPECT_EQ(f.c.local.ignoreList.count, 0);
    EXPECT_FALSE(f.c.users[1].ignored);
    EXPECT_FALSE(connection::isIgnored(f.c.users, 1, f.c.local));
    // The name is shown as the user table has it, not as typed. Each removed entry writes its own
    // line, hence the two closing messages.
    EXPECT_EQ(f.chat(), (QByteArrayList{"You are ignoring Bob", "You are ignoring Bob", "You are no longer ignoring Bob",
                                        "You are no longer ignoring Bob"}));
    f.chat().clear();
    // The prop gag and the shun follow the same pattern as the ignore list, each with its own flag
    // and its own wording.
    f.run("'PGAG bob");
    f.run("'SHUN bob");
    EXPECT_TRUE(f.c.users[1].propGagged);
    EXPECT_TRUE(f.c.users[1].shunned);
    f.run("'UNPGAG bob");
    f.run("'UNSHUN bob");
    EXPECT_FALSE(f.c.users[1].propGagged);
    EXPECT_FALSE(f.c.users[1].shunned);
    EXPECT_EQ(f.chat(), (QByteArrayList{"You have propgagged Bob", "Thou hast Shunned Bob", "You have unpropgagged Bob",
                                        "Thou hast UnShunned Bob"}));
    // Nobody of that name, or no name: nothing.
    f.chat().clear();
    f.run("'IGNORE carol");
    f.run("'IGNORE");
    // Bob exists but is no longer on the list, so a remove that finds no entry is silent too.
    f.run("'UNSHUN bob");
    EXPECT_TRUE(f.chat().isEmpty());
}

TEST(MiscCommands, AFullListRefusesWithItsMessage)
{
    Fixture f;
    // Setting the count is enough to make the list full; the entries themselves can stay blank.
    f.c.local.shunList.count = connection::kListEntries;
    f.run("'SHUN bob");
    EXPECT_EQ(f.chat(), QByteArrayList{"Thou hast Shunned too many users, Bob can not be Shunned."});
    // The refusal must come before the flag is set, or Bob would be shunned without an entry that
    // could be removed again.
    EXPECT_FALSE(f.c.users[1].shunned);
    EXPECT_EQ(f.c.local.shunList.count, connection::kListEntries);
}

TEST(MiscCommands, NameChangesAreCleanedAndAnEmptyNameChangesNothing)
{
    struct Case {
        QByteArray line;
        QByteArrayList calls, sent;
    };
    // The 0 before the comma is the own user's index. The keyword includes its blank, so 'SETNAMEX
    // is not a name change, and an empty name neither reaches the host nor goes to the server.
    const Case cases[] = {
        {"'SETNAME A|B[C]", {"set name A_B_C_"}, {"[NAMECHANGE]0,A_B_C_"}},
        {"'SAVENAME Bo b", {"save name Bo_b"}, {"[NAMECHANGE]0,Bo_b"}},
        {"'SETNAME ", {}, {}},
        {"'SAVENAME ", {}, {}},
        {"'SETNAMEX", {}, {}},
    };
    for (const Case &k : cases) {
        Fixture f;
        f.run(k.line);
        EXPECT_EQ(f.host.calls, k.calls) << k.line.constData();
        EXPECT_EQ(f.sent(), k.sent) << k.line.constData();
    }
    // Each unwanted byte becomes one underscore, so the length stays the same: the backslash, the
    // blank, the DEL byte, the byte above ASCII and the bar each give one.
    EXPECT_EQ(shell::sanitizeUserName(QByteArray("a\\b c\x7f\xe9|")), "a_b_c___");
    EXPECT_EQ(shell::sanitizeUserName({}), QByteArray());
}

TEST(MiscCommands, TextMacroThatPlayedEmptiesTheCopy)
{
    Fixture f;
    f.host.macroExists = true;
    f.run("'TM greet");
    f.run("'TMgreet"); // the keyword holds its blank
    // A macro that played uses up the line, so no later command may act on the same text; one call
    // in all is the proof.
    EXPECT_EQ(f.host.calls, QByteArrayList{"macro greet"});
}

TEST(MiscCommands, CopyWebCutsTheLinkAtItsFirstBlank)
{
    Fixture f;
    // The stored link still has text behind the address, so the command has to cut it before
    // copying.
    f.host.link = "http://a.example/x more";
    f.run("'COPYWEB");
    // The shortened link is written back to the host too, so a second 'COPYWEB starts from the cut
    // form.
    EXPECT_EQ(f.host.link, "http://a.example/x");
    EXPECT_EQ(f.host.calls, QByteArrayList{"copy http://a.example/x"});
    // A new fixture has an empty link: there is nothing to copy, and the clipboard must not be
    // overwritten with an empty text.
    Fixture none;
    none.run("'COPYWEB");
    EXPECT_TRUE(none.host.calls.isEmpty());
}

} // namespace
