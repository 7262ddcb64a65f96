// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/presence_tags.h"

#include "avatars/record_file.h"
#include "common/settings_store.h"
#include "connection/client_context.h"
#include "connection/tick_requests.h"
#include "connection/room_change.h"
#include "support/fakes/manual_timers.h"
#include "support/fakes/recording_room_media.h"
#include "support/fakes/recording_room_view.h"
#include "support/fakes/recording_sender.h"
#include "support/temp_app_dir.h"
#include "test_server.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace qo::connection;
using qo::SettingsStore;
using qo::test::RecordingChatLog;
using qo::test::RecordingSender;
using qo::test::TestServer;

namespace {

class FakeScripts : public ScriptHost {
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
    bool runClientScriptFile(const QByteArray &, const QByteArray &, const QByteArray &, const QByteArray &) override
    {
        return false;
    }
    QList<QByteArray> runs;
};

struct Fixture {
    qo::test::TempAppDir dir;
    SessionState session;
    RecordingChatLog chat;
    RecordingSender sender;
    FakeScripts scripts;
    RoomUsers users;
    RoomLocalState local;
    RoomRec room;
    QList<QByteArray> spoken;
    QList<QByteArray> links;
    int redraws = 0;
    std::vector<std::pair<int, std::function<void()>>> timers;
    SettingsStore settings;
    qo::test::ManualTimers clock;
    qo::test::RecordingRoomMedia media;
    qo::test::RecordingRoomView view;
    TickRequests tickRequests;
    ClientContext ctx{session, users, local, room, sender, chat, scripts, settings, clock, tickRequests};
    RoomChange change{ctx, media, view};
    LineDispatcher dispatcher{session, users, chat, settings};
    std::unique_ptr<PresenceTags> tags;

    Fixture()
    {
        session.myName = "Me";
        session.connected = true;
        users.myName = "Me";
        PresenceHooks h;
        h.chat = &chat;
        h.sender = &sender;
        h.users = &users;
        h.local = &local;
        h.room = &room;
        h.scripts = &scripts;
        h.cacheFolder = dir.file("Cache");
        h.after = [this](int ms, std::function<void()> fn) { timers.emplace_back(ms, std::move(fn)); };
        h.loadClientScript = [](const QByteArray &name) { return std::optional<QByteArray>(name); };
        h.textToSpeech = [] { return true; };
        h.spokenName = [](const QByteArray &n) { return n == "Muted" ? QByteArray("MUTE") : n; };
        h.speak = [this](const QByteArray &t) { spoken.append(t); };
        h.requestRedraw = [this] { ++redraws; };
        h.dispatchUrl = [this](const QByteArray &l) { links.append(l); return true; };
        tags = std::make_unique<PresenceTags>(session, h, change);
        tags->install(dispatcher);
        QDir().mkpath(dir.file("Cache"));
    }
    void line(const QByteArray &from, const QByteArray &tag, const QByteArray &payload = {},
              std::shared_ptr<void> token = {})
    {
        dispatcher.processServerLine(TestServer::frame(from, tag, payload), std::move(token));
    }
    void enter(const QByteArray &name) { line(name, "[USERINROOM]", "1,id-" + name); }
    RoomUserRec &user(const QByteArray &name) { return users[findUserByName(users, name)]; }
    // Runs timers in order, including those they start.
    void runTimers()
    {
        while (!timers.empty()) {
            auto fn = std::move(timers.front().second);
            timers.erase(timers.begin());
            fn();
        }
    }
    void cacheProp(const QByteArray &id)
    {
        qo::avatars::PropRec p;
        p.setId(id);
        ASSERT_TRUE(qo::avatars::writePropFile(*qo::avatars::cachePath(id, ".prp", dir.file("Cache")), p, nullptr));
    }
};

TEST(PresenceTags, ArrivalsAndLeavesLogTheirTexts)
{
    Fixture f;
    f.line("Alice", "[ENTERED RM]", "3,a||b|||c");
    f.line("Bob", "[LOGGED IN ]", "3,x");
    f.line("Alice", "[LEFT ROOM ]", "10:15");
    f.line("Bob", "[SIGNED OFF]", "10:16");
    f.line("Nobody", "[SIGNED OFF]", "10:17");
    EXPECT_EQ(f.chat.lines, (QList<QByteArray>{
                                "*** System *** Alice has just entered the room.",
                                "*** System *** Bob has just logged in.",
                                "Bob AV= ", // no prop ID yet: the line, then a new ID
                                "*** System *** Alice left the room at 10:15",
                                "*** System *** Bob logged out at 10:16",
                            }) ) << f.chat.lines.join("\n").toStdString();
    EXPECT_EQ(f.users.lastUserIndex(), -1);
    EXPECT_TRUE(f.scripts.runs.contains("UserEntered.pas(Alice,Alice)"));
    EXPECT_TRUE(f.scripts.runs.contains("UserLeft.pas(,Bob)"));
    EXPECT_FALSE(f.scripts.runs.contains("UserLeft.pas(,Nobody)"));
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
    ASSERT_EQ(a.balloonCount, 4);
    EXPECT_EQ(a.balloons[0], "hello");
    EXPECT_EQ(a.balloonKinds[0], 0);
    EXPECT_EQ(a.balloons[1], "psst");
    EXPECT_EQ(a.balloonKinds[1], 1);
    EXPECT_TRUE(f.chat.lines.contains("      Alice: hello"));
    EXPECT_TRUE(f.chat.lines.contains("w: Alice: psst"));
    EXPECT_TRUE(f.chat.lines.contains("w: Alice: ;quiet"));
    EXPECT_EQ(f.spoken, (QList<QByteArray>{"Alice: hello", "Alice Whispered psst", "Alice Whispered ;quiet",
                                           "Alice \"thinks\" :)", "Alice: :-) fine"}));
    EXPECT_TRUE(f.scripts.runs.contains("UserTalk.pas(hello,Alice)"));
    EXPECT_TRUE(f.scripts.runs.contains("WhisperedTo.pas(psst,Alice)"));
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
    const int samX = f.user("Sam").x;
    f.chat.lines.clear();
    f.line("Ivy", "[ROOMSPEACH]", "hi");
    f.line("Ivy", "[WHISPER TO]", "hi");
    f.line("Sam", "[ROOMSPEACH]", "hi");
    f.line("Sam", "[MOVE TO XY]", "5,5");
    f.line("Ivy", "[MOVE TO XY]", "7,8");
    f.line("Sam", "[NAMECHANGE]", "80,Samuel");
    EXPECT_TRUE(f.chat.lines.isEmpty()) << f.chat.lines.join("\n").toStdString();
    EXPECT_EQ(f.user("Ivy").balloonCount, 0);
    EXPECT_EQ(f.user("Samuel").x, samX);
    EXPECT_EQ(f.user("Ivy").x, 7);
}

TEST(PresenceTags, MoveClampsToTheViewAndRunsTheScriptWithoutASlot)
{
    Fixture f;
    f.enter("Alice");
    f.user("Alice").av.props[0].setAnchor(qo::avatars::Anchor::NameY, 80);
    struct Case { QByteArray payload; int x, y; };
    for (const Case &c : {Case{"2000,100", 989, 100}, Case{"-90,-90", -25, -25}, Case{"10,900", 10, 694 - 95},
                          Case{"x,5", -1, 5}}) {
        f.line("Alice", "[MOVE TO XY]", c.payload);
        EXPECT_EQ(f.user("Alice").x, c.x) << c.payload.toStdString();
        EXPECT_EQ(f.user("Alice").y, c.y) << c.payload.toStdString();
    }
    f.line("Alice", "[MOVE TO XY]", ",5"); // the "," first: nothing
    EXPECT_EQ(f.user("Alice").y, 5);
    f.line("Ghost", "[MOVE TO XY]", "1,2");
    EXPECT_TRUE(f.scripts.runs.contains("UserMoved.pas(1,2,Ghost)"));
}

TEST(PresenceTags, AvStateReadingsAndFlags)
{
    Fixture f;
    f.enter("Alice");
    f.line("Alice", "[SCALE     ]", "abc");
    EXPECT_DOUBLE_EQ(f.user("Alice").scale, 1 / 127.0);
    f.line("Alice", "[SCALE     ]", "999");
    EXPECT_DOUBLE_EQ(f.user("Alice").scale, 255 / 127.0);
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
    f.cacheProp("P2");
    std::weak_ptr<void> held;
    {
        auto token = std::make_shared<int>(0);
        held = token;
        f.line("Alice", "[AV FRAMES ]", "y005P1|P2|P3|rest", token);
    }
    EXPECT_FALSE(held.expired()); // the line's hand-off lasts through the waits
    EXPECT_TRUE(f.sender.lines.isEmpty());
    f.runTimers();
    EXPECT_TRUE(held.expired());
    EXPECT_EQ(f.sender.lines, (QList<QByteArray>{"[SNDPRPTOME]Alice|||1,P1", "[SNDPRPTOME]Alice|||3,P3"}));
    const RoomUserRec &a = f.user("Alice");
    EXPECT_EQ(a.av.frameCount, 1);
    EXPECT_EQ(a.av.props[1].id(), "P2");
    EXPECT_EQ(a.z, 5);
    EXPECT_EQ(a.flip, 1);
    EXPECT_EQ(a.small, 1);
    EXPECT_EQ(a.upsideDown, 0);
    EXPECT_EQ(f.scripts.runs.last(), "UserAVChanged.pas(rest,Alice)");
}

TEST(PresenceTags, AvFramesRefusesUnsafeIdsAndStopsAtSixteen)
{
    Fixture f;
    f.enter("Alice");
    QByteArray list = "N000../x|";
    for (int i = 2; i <= 20; ++i)
        list += "Q" + QByteArray::number(i) + "|";
    f.line("Alice", "[AV FRAMES ]", list);
    f.runTimers();
    EXPECT_EQ(f.sender.lines.size(), 15); // IDs 2..16
    EXPECT_EQ(f.sender.lines.last(), "[SNDPRPTOME]Alice|||16,Q16");
    EXPECT_TRUE(f.chat.lines.contains("Refused the prop ID ../x of Alice."));
    f.sender.lines.clear();
    f.line("Alice", "[AV FRAME #]", "17,Q17");
    f.line("Alice", "[AV FRAME #]", "2,Q2");
    EXPECT_EQ(f.sender.lines, QList<QByteArray>{"[SNDPRPTOME]Alice|||2,Q2"});
}

TEST(PresenceTags, ServerLinksOnlyAreFollowed)
{
    Fixture f;
    f.line(" ", "[CONNECT TO]", "QOC://host:1:2");
    f.line(" ", "[CONNECT TO]", "http://evil.example/");
    f.line(" ", "[CONNECT TO]", "file:///etc/passwd");
    EXPECT_EQ(f.links, QList<QByteArray>{"QOC://host:1:2"});
    EXPECT_EQ(f.chat.lines.size(), 2);
}

TEST(PresenceTags, PagesAndNoticesQueueUpToThirtyTwo)
{
    Fixture f;
    f.line("Staff", "[PAGE      ]", "help");
    EXPECT_EQ(f.chat.lines.last(), "** Page from Staff: help");
    EXPECT_EQ(f.local.notices.texts[1], "** Page from Staff: help");
    EXPECT_EQ(f.local.notices.timer, (24 / 3 + 10) * 50 / 100);
    for (int i = 0; i < 40; ++i)
        f.line(" ", "[ROOM CHAT ]", "n" + QByteArray::number(i));
    EXPECT_EQ(f.local.notices.count, 32);
    EXPECT_EQ(f.local.notices.texts[32], "n30");
    EXPECT_EQ(f.spoken.last(), "Room Speech n39");
}

TEST(PresenceTags, NamedRoomChangeWaitsBeforeAskingForTheRoom)
{
    Fixture f;
    f.session.roomScriptReady = true;
    f.line(" ", "[MOVETOROOM]", "Lobby");
    EXPECT_EQ(f.sender.lines, QList<QByteArray>{"[LEFT ROOM ]"});
    ASSERT_EQ(f.timers.size(), 1u);
    EXPECT_EQ(f.timers[0].first, 200);
    f.runTimers();
    EXPECT_EQ(f.sender.lines.last(), "[GOTORMNAME]Lobby");
    EXPECT_FALSE(f.session.roomScriptReady);
    f.line(" ", "[GOTO ROOM ]", "7");
    EXPECT_EQ(f.sender.lines.last(), "[ENTER ROOM]7");
}

TEST(PresenceTags, NameChangeFollowsWhispersAndMyOwnName)
{
    Fixture f;
    f.enter("Me");
    f.local.whispers.names[1] = "Me";
    f.local.whispers.count = 1;
    f.line("Me", "[NAMECHANGE]", "90,Myself");
    EXPECT_EQ(f.session.myName, "Myself");
    EXPECT_EQ(f.local.whispers.names[1], "Myself");
    EXPECT_EQ(f.user("Myself").av.props[0].anchor(qo::avatars::Anchor::NameY), 90);
    EXPECT_EQ(f.chat.lines.last(), "*** System *** Me changed name to Myself");
}

} // namespace

namespace {

TEST(PresenceTags, DialogsRecheckTheConnectionAfterwards)
{
    Fixture f;
    std::optional<QByteArray> answer = QByteArray();
    f.tags->hooks().askRoomPassword = [&] { return answer; };
    f.line(" ", "[RMPASSWORD]", "Vault");
    answer = QByteArray("sesame");
    f.line(" ", "[RMPASSWORD]", "Vault");
    f.tags->hooks().askRoomPassword = [&] {
        ++f.session.connectGeneration; // the connection changed while the box was open
        return answer;
    };
    f.line(" ", "[RMPASSWORD]", "Vault");
    EXPECT_EQ(f.sender.lines, (QList<QByteArray>{"[ENTERPWDRM]Vault,_canceled_", "[ENTERPWDRM]Vault,sesame"}));
    for (const QByteArray &l : f.chat.lines)
        EXPECT_FALSE(l.contains("sesame"));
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
    QString asked;
    f.tags->hooks().askYesNo = [&](const QString &q) { asked = q; return true; };
    int stored = 0;
    f.tags->hooks().putPropsInSet = [&] { ++stored; };
    f.line("Giver", "[AV OFFERED]", "me");
    EXPECT_EQ(asked, "You have been offered an AV by Giver Accept?");
    EXPECT_EQ(f.sender.lines, QList<QByteArray>{"[MYAVFRAMES]N007G1|G2|"});
    EXPECT_EQ(f.user("Me").av.props[1].id(), "G2");
    EXPECT_EQ(stored, 1);
}

TEST(PresenceTags, BlobOfferRefusesNamesThatAreNotFileNames)
{
    Fixture f;
    f.enter("Me");
    f.enter("Giver");
    int asked = 0;
    f.tags->hooks().askYesNo = [&](const QString &) { ++asked; return true; };
    std::optional<QString> saveTo = f.dir.file("blobs/star.blb");
    f.tags->hooks().askBlobSavePath = [&](const QString &, const QString &) { return saveTo; };
    f.line("Giver", "[BLBOFFERED]", "../../x|S1|Me");
    f.line("Giver", "[BLBOFFERED]", "star|../S1|Me");
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(f.chat.lines.size(), 2);
    QDir().mkpath(f.dir.file("blobs"));
    f.line("Giver", "[BLBOFFERED]", "star|S1|Me");
    EXPECT_EQ(asked, 1);
    f.runTimers(); // 1500 ms, then the giver's first sprite picture stands in for the missing file
    EXPECT_TRUE(f.chat.lines.contains("Slept"));
    EXPECT_TRUE(f.chat.lines.contains("Not Found"));
    EXPECT_TRUE(QFile::exists(*saveTo));
}

} // namespace
