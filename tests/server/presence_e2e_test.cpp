// SPDX-License-Identifier: GPL-3.0-or-later
// End to end: two clients on the scripted server see each other arrive, talk, whisper, move and
// sign off, through the presence and talk handlers and the chat input line.
#include "test_server.h"

#include "connection/presence_tags.h"
#include "connection/room_reset.h"
#include "shell/chat_input.h"
#include "shell/client_core.h"
#include "connection/client_context.h"
#include "connection/tick_requests.h"
#include "connection/room_change.h"
#include "support/fakes/recording_input_windows.h"
#include "support/fakes/manual_timers.h"
#include "support/fakes/recording_room_media.h"
#include "support/fakes/recording_room_view.h"
#include "support/fakes/recording_scripts.h"
#include "support/fakes/recording_sender.h"
#include "support/tick_settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/wait_until.h"

using namespace qo;
using namespace qo::connection;
using qo::test::RecordingChatLog;
using qo::test::TestServer;

using qo::test::waitUntil;

namespace {

// Runs two complete clients against one scripted server in a single thread and checks what each
// sees of the other. Each client bundles its own user table, chat log and connection core, with
// recording fakes where windows, scripts and media would be. A 10 ms timer drives the client's
// tick, so nothing advances unless the event loop runs, and the test therefore polls with
// waitUntil. Typed text goes in through the chat input; results are read from the recorded chat
// lines, the user tables and the server's list of received lines.
struct Client {
    RecordingChatLog chat;
    RoomUsers users;
    RoomLocalState local;
    RoomRec room;
    test::QuietTickSettings settings;
    std::unique_ptr<shell::ClientCore> core;
    test::RecordingScripts scripts;
    test::ManualTimers timers;
    test::RecordingRoomMedia media;
    test::RecordingRoomView view;
    TickRequests tickRequests;
    std::unique_ptr<ClientContext> ctx;
    std::unique_ptr<RoomChange> change;
    std::unique_ptr<PresenceTags> presence;
    scripting::TextCommands commands;
    test::RecordingInputWindows inputWindows;
    std::unique_ptr<shell::ChatInput> input;
    QTimer timer;

    explicit Client(const QByteArray &name)
    {
        core = std::make_unique<shell::ClientCore>(shell::ClientCore::Parts{&chat, &users, nullptr, nullptr, {}, {}},
                                                   settings, shell::ClientIdentity{"1A2B3C4D", "DEADBEEF", ""});
        core->tick().state().mainWindowUnlocked = true;
        core->session().myName = name;
        PresenceHooks h;
        h.chat = &chat;
        h.sender = &core->connection();
        h.users = &users;
        h.local = &local;
        h.room = &room;
        ctx = std::make_unique<ClientContext>(
            ClientContext{core->session(), users, local, room, core->connection(), chat, scripts, settings, timers, tickRequests});
        change = std::make_unique<RoomChange>(*ctx, media, view);
        presence = std::make_unique<PresenceTags>(core->session(), h, *change);
        presence->install(core->dispatcher());
        input = std::make_unique<shell::ChatInput>(*ctx, commands, inputWindows, inputWindows);
        // The lambda uses core through this, so the timer must not outlive it. It is declared last
        // and is therefore destroyed first.
        QObject::connect(&timer, &QTimer::timeout, [this] { core->tick().tick(); });
        timer.start(10);
    }
    ~Client()
    {
        timer.stop();
        if (::testing::Test::HasFailure()) {
            for (const QByteArray &l : chat.lines)
                std::fprintf(stderr, "%s chat: %s\n", core->session().myName.constData(), l.constData());
        }
    }
    void connectTo(const TestServer &server)
    {
        ASSERT_TRUE(core->followServerLink("qoc://127.0.0.1:" + QByteArray::number(server.port()) + ":8090"));
    }
    void type(const QByteArray &line)
    {
        QByteArray text = line;
        input->keyPress(shell::kEnterKey, text);
    }
    bool logged(const QByteArray &line) const { return chat.lines.contains(line); }
    // The tests take null to mean that the name is not in the table, both while waiting for an
    // arrival and after a sign-off.
    RoomUserRec *user(const QByteArray &name) { return users.at(findUserByName(users, name)); }
};

} // namespace

TEST(PresenceEndToEnd, TwoClientsSeeArrivalTalkWhisperMoveAndSignOff)
{
    TestServer server;
    server.addScriptedUser("Carol", "c1||c2|||c3");
    ASSERT_TRUE(server.start());
    Client alice("Alice");
    alice.connectTo(server);
    // Alice must be in her own user table before Bob connects, otherwise his arrival could come
    // too early for her to log it.
    ASSERT_TRUE(waitUntil([&] { return alice.user("Alice") != nullptr; }));
    Client bob("Bob");
    bob.connectTo(server);
    ASSERT_TRUE(waitUntil([&] { return alice.logged("*** System *** Bob has just logged in."); }));
    // Bob learns of those who were there before him, Carol included, who is scripted on the server
    // and has no client of her own.
    ASSERT_TRUE(waitUntil([&] { return bob.user("Alice") != nullptr && bob.user("Carol") != nullptr; }));

    alice.type("hello");
    ASSERT_TRUE(waitUntil([&] { return bob.logged("      Alice: hello"); }));
    RoomUserRec *a = bob.user("Alice");
    ASSERT_NE(a, nullptr);
    EXPECT_GE(a->balloonCount, 1);
    EXPECT_EQ(a->balloons[0], "hello");

    // The whisper names are filled from index 1, so count is also the index of the last name: 2
    // for Bob and Carol.
    alice.local.whispers.names[1] = "Bob";
    alice.local.whispers.names[2] = "Carol";
    alice.local.whispers.count = 2;
    alice.type("psst");
    ASSERT_TRUE(waitUntil([&] { return bob.logged("w: Alice: psst"); }));
    ASSERT_TRUE(server.waitForTag("[WHISPERTOO]5Carolpsst", 2000));
    const QList<TestServer::Received> got = server.received();
    // One typed line goes out once per target: the first as [WHISPER TO], the next as
    // [WHISPERTOO]. The digit after the tag matches the length of the name, 3 for Bob and 5 for
    // Carol. Starting at -1 makes a line that never came fail the checks below.
    qsizetype to = -1, too = -1;
    for (qsizetype i = 0; i < got.size(); ++i) {
        if (got[i].line == "[WHISPER TO]3Bobpsst")
            to = i;
        if (got[i].line == "[WHISPERTOO]5Carolpsst")
            too = i;
    }
    EXPECT_GE(to, 0);
    EXPECT_GT(too, to);
    // With no whisper targets left, the lines typed later go out as ordinary talk again.
    alice.local.whispers.count = 0;

    server.inject(" ", "[MOVESELFTO]", "321,123", "Alice");
    ASSERT_TRUE(waitUntil([&] {
        RoomUserRec *u = bob.user("Alice");
        return u && u->x == 321 && u->y == 123;
    }));

    // Bob ignores Alice from now on: her talk and whispers no longer reach him.
    RoomUserRec *seen = bob.user("Alice");
    // The ignore entry is made from the three ident values in Bob's own record of Alice, not from
    // her name.
    bob.local.ignoreList.add(seen->userId, seen->ident2, seen->ident3);
    alice.type("are you there");
    alice.type("last");
    // Alice's log shows when her second line has been handled. The sleep then gives Bob's side
    // time to receive, but it blocks this thread, so the events must be processed afterwards
    // before the absence of a line means anything.
    ASSERT_TRUE(waitUntil([&] { return alice.logged("      Alice: last"); }));
    QThread::msleep(50);
    QCoreApplication::processEvents();
    EXPECT_FALSE(bob.logged("      Alice: are you there"));

    alice.core->connection().sendLine("[BYE       ]", {});
    ASSERT_TRUE(waitUntil([&] { return bob.user("Alice") == nullptr; }));
    // The sign-off line goes on after "at ", so it is matched by its beginning.
    bool signedOff = false;
    for (const QByteArray &l : bob.chat.lines)
        signedOff = signedOff || l.startsWith("*** System *** Alice logged out at ");
    EXPECT_TRUE(signedOff);
}
