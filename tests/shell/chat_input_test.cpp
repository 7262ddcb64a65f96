// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/chat_input.h"

#include "support/fakes/recording_sender.h"

#include <gtest/gtest.h>

using namespace qo::shell;
using qo::connection::RoomRec;
using qo::connection::SpotByte;

namespace {

class FakeScripts : public qo::connection::ScriptHost {
public:
    void runClientScript(const QByteArray &text, const QByteArray &arg, const QByteArray &who, const QByteArray &) override
    {
        runs.append(text + "(" + arg + "," + who + ")");
    }
    void runRoomScript(int event, const QByteArray &arg, const QByteArray &who, const QByteArray &) override
    {
        runs.append("event " + QByteArray::number(event) + "(" + arg + "," + who + ")");
    }
    void startCompileRoomScript(const QByteArray &, std::function<void(bool)>) override {}
    void clearNamedGlobals() override {}
    bool runClientScriptFile(const QByteArray &name, const QByteArray &arg, const QByteArray &, const QByteArray &) override
    {
        runs.append("file " + name + "(" + arg + ")");
        return true;
    }
    QList<QByteArray> runs;
};

class RecordingCommands : public qo::scripting::TextCommands {
public:
    void doMiscCommands(QByteArray &line) override { seen.append(line); }
    QList<QByteArray> seen;
};

struct Fixture {
    qo::test::RecordingSender sender;
    FakeScripts scripts;
    RecordingCommands commands;
    RoomRec room;
    qo::connection::WhisperList whispers;
    bool ready = false;
    bool haveMyTalk = true;
    QList<QByteArray> spots;
    std::vector<std::function<void()>> timers;
    ChatInput input;

    Fixture()
    {
        auto &h = input.hooks();
        h.sender = &sender;
        h.scripts = &scripts;
        h.commands = &commands;
        h.room = &room;
        h.whispers = &whispers;
        h.roomScriptReady = [this] { return ready; };
        h.myName = [] { return QByteArray("Alice"); };
        h.setSpotToState = [this](int s, int v) { spots.append("state " + QByteArray::number(s) + "=" + QByteArray::number(v)); };
        h.setSpotToStateLocally = [this](int s, int v) { spots.append("local " + QByteArray::number(s) + "=" + QByteArray::number(v)); };
        h.loadClientScript = [this](const QByteArray &n) { return haveMyTalk ? std::optional<QByteArray>(n) : std::nullopt; };
        h.after = [this](int ms, std::function<void()> fn) {
            EXPECT_EQ(ms, 200);
            timers.push_back(std::move(fn));
        };
    }
    void type(const QByteArray &line)
    {
        QByteArray text = line;
        EXPECT_EQ(input.keyPress(kEnterKey, text), 0);
        EXPECT_TRUE(text.isEmpty());
    }
    void runTimers()
    {
        while (!timers.empty()) {
            auto fn = std::move(timers.front());
            timers.erase(timers.begin());
            fn();
        }
    }
};

TEST(ChatInput, RewritesBeforeSending)
{
    struct Case { QByteArray typed, sent; };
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
    EXPECT_EQ(f.commands.seen, (QList<QByteArray>{"'help", "`xyz"}));
    EXPECT_TRUE(f.sender.lines.isEmpty());
    EXPECT_TRUE(f.scripts.runs.isEmpty());
    EXPECT_EQ(f.input.history().lines, (QList<QByteArray>{"/help", "`xyz"}));
}

TEST(ChatInput, EmptyLineAndSwallowFlags)
{
    Fixture f;
    QByteArray text;
    EXPECT_EQ(f.input.keyPress(kEnterKey, text), 0);
    EXPECT_TRUE(f.input.history().lines.isEmpty());
    text = "x";
    EXPECT_EQ(f.input.keyPress('a', text), 'a');
    f.input.skipNextEnter = true;
    EXPECT_EQ(f.input.keyPress(kEnterKey, text), 0);
    EXPECT_EQ(text, "x");
    EXPECT_TRUE(f.sender.lines.isEmpty());
}

TEST(ChatInput, TildeReachesOnlyTheTalkScript)
{
    Fixture f;
    f.type("~secret");
    EXPECT_TRUE(f.sender.lines.isEmpty());
    EXPECT_EQ(f.scripts.runs, QList<QByteArray>{"MyTalk.pas(~secret,Alice)"});
}

TEST(ChatInput, WhispersGoToEveryNameAndSkipFailures)
{
    Fixture f;
    f.whispers.names[1] = "Bob";
    f.whispers.names[2] = "Carol";
    f.whispers.count = 2;
    f.type("~hush");
    EXPECT_EQ(f.sender.lines, (QList<QByteArray>{"[WHISPER TO]3Bob~hush", "[WHISPERTOO]5Carol~hush"}));
    EXPECT_TRUE(f.scripts.runs.isEmpty());
    f.whispers.count = -3;
    f.type("plain");
    EXPECT_EQ(f.whispers.count, 0);
    EXPECT_EQ(f.sender.lines.last(), "[ROOMSPEACH]plain");
}

TEST(ChatInput, RoomScriptWaitsKeepTypedOrder)
{
    Fixture f;
    f.ready = true;
    f.type("first");
    f.type("'cmd");
    f.type("second");
    EXPECT_EQ(f.scripts.runs, QList<QByteArray>{"event 2(first,Alice)"});
    EXPECT_TRUE(f.sender.lines.isEmpty());
    EXPECT_TRUE(f.commands.seen.isEmpty()); // the command waits its turn
    f.runTimers();
    EXPECT_EQ(f.sender.lines, (QList<QByteArray>{"[ROOMSPEACH]first", "[ROOMSPEACH]second"}));
    EXPECT_EQ(f.commands.seen, QList<QByteArray>{"'cmd"});
    EXPECT_EQ(f.scripts.runs, (QList<QByteArray>{"event 2(first,Alice)", "MyTalk.pas(first,Alice)",
                                                 "event 2(second,Alice)", "MyTalk.pas(second,Alice)"}));
}

TEST(ChatInput, TalkMonitorsSeeEveryLineKind31ThenKind32)
{
    Fixture f;
    f.room.setLabelText(1, "*");
    f.room.setLabelText(2, "Open Sesame");
    f.room.setSpotByte(5, SpotByte::Kind, 32);
    f.room.setSpotByte(5, SpotByte::Target, 1);
    f.room.setSpotByte(5, SpotByte::TargetValue, 4);
    f.room.setSpotByte(9, SpotByte::Kind, 31);
    f.room.setSpotByte(9, SpotByte::Target, 2);
    f.room.setSpotByte(9, SpotByte::TargetValue, 7);
    f.type("open sesame");
    f.type("'command");
    EXPECT_EQ(f.spots, (QList<QByteArray>{"state 9=7", "local 5=4", "local 5=4"}));
}

TEST(ChatInput, HistoryWalk)
{
    Fixture f;
    EXPECT_FALSE(f.input.keyUp(kKeyUp, false, false, false).has_value());
    for (const char *l : {"one", "two", "three"})
        f.type(l);
    QList<QByteArray> shown;
    for (int key : {kKeyUp, kKeyUp, kKeyDown, kKeyDown, kKeyDown, kKeyDown})
        shown.append(f.input.keyUp(key, false, false, false).value_or("<none>"));
    EXPECT_EQ(shown, (QList<QByteArray>{"three", "two", "three", "three", "three", ""}));
    EXPECT_FALSE(f.input.keyUp(kKeyUp, true, false, false).has_value()); // Shift held stays held
}

} // namespace

namespace {

TEST(ChatLineCommands, OwnCommandsReachTheClient)
{
    qo::test::RecordingSender sender;
    qo::test::RecordingChatLog chat;
    qo::connection::RoomUsers users;
    users.setLastUserIndex(0);
    users.setMyUserIndex(0);
    QList<QByteArray> worn;
    ChatLineCommands::Hooks h;
    h.chat = &chat;
    h.sender = &sender;
    h.users = &users;
    h.goNaked = [&] { worn.append("naked"); };
    h.wearPropById = [&](const QByteArray &id) { worn.append(id); };
    ChatLineCommands commands(h);
    commands.dispatch("'preview off");
    commands.dispatch("'setprop  ABC ");
    commands.dispatch("'anim1");
    users[0].av.frameCount = 2;
    users[0].av.props[0].setGridPos(0);
    users[0].av.props[1].setGridPos(5);
    commands.dispatch("'anim1");
    EXPECT_EQ(sender.lines, QList<QByteArray>{"[CLEARBLOB#]1"});
    EXPECT_EQ(worn, (QList<QByteArray>{"naked", "ABC"}));
    EXPECT_EQ(chat.lines, (QList<QByteArray>{"NON ANIMATED AV.", "ANIMATED AV."}));
}

} // namespace
