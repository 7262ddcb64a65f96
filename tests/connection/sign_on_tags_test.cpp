// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/sign_on_tags.h"

#include "support/fakes/recording_sender.h"
#include "test_server.h"

#include <gtest/gtest.h>

using namespace qo::connection;
using qo::test::RecordingChatLog;
using qo::test::RecordingSender;
using qo::test::TestServer;

namespace {

class FakeScripts : public ScriptHost {
public:
    void runClientScript(const QByteArray &text, const QByteArray &arg, const QByteArray &who, const QByteArray &) override
    {
        runs.append(text + "|" + arg + "|" + who);
    }
    void runRoomScript(int, const QByteArray &, const QByteArray &, const QByteArray &) override {}
    void startCompileRoomScript(const QByteArray &, std::function<void(bool)>) override {}
    void clearNamedGlobals() override { ++globalsCleared; }
    bool runClientScriptFile(const QByteArray &, const QByteArray &, const QByteArray &, const QByteArray &) override
    {
        return false;
    }
    QList<QByteArray> runs;
    int globalsCleared = 0;
};

struct Fixture {
    SessionState session;
    RecordingChatLog chat;
    RecordingSender sender;
    FakeScripts scripts;
    RoomUsers users;
    QList<QByteArray> steps;
    std::uint32_t clock = 0;
    std::pair<int, std::uint32_t> lag{-1, 0};
    LineDispatcher dispatcher{LineDispatcher::Hooks{&chat, {}, [this](QByteArrayView n) { return users.findNoCase(n); }, {}}};
    std::unique_ptr<SignOnTags> tags;
    SignOnHooks hooks;

    Fixture()
    {
        hooks.chat = &chat;
        hooks.sender = &sender;
        hooks.users = &users;
        hooks.scripts = &scripts;
        hooks.clock = [this] { return clock; };
        hooks.setServerCaption = [this](const QByteArray &s) { steps.append("caption " + s); };
        hooks.clearServerLists = [this] { steps.append("lists"); };
        hooks.clearPendingDownloads = [this] { steps.append("downloads"); };
        hooks.prepareMediaFolder = [this](const QByteArray &s) { steps.append("media " + s); };
        hooks.loadLoggedOnScript = [] { return std::optional<QByteArray>("begin end."); };
        hooks.showLag = [this](int v, std::uint32_t c) { lag = {v, c}; };
        hooks.lagMaximum = [] { return 8000; };
        make();
    }
    void make()
    {
        tags = std::make_unique<SignOnTags>(session, hooks);
        tags->install(dispatcher);
    }
    void feed(const QByteArray &sender, const QByteArray &tag, const QByteArray &payload = {})
    {
        dispatcher.processServerLine(TestServer::frame(sender, tag, payload));
    }
};

} // namespace

TEST(SignOnTags, GreetingRunsItsStepsInOrder)
{
    Fixture f;
    f.session.mediaBaseUrl = "http://old";
    f.dispatcher.processServerLine("[WELCOME TO]5AliceThe Server\r\n");
    EXPECT_EQ(f.session.myName, "Alice");
    EXPECT_EQ(f.session.serverName, "The Server");
    EXPECT_EQ(f.session.secLevel, "0");
    EXPECT_TRUE(f.session.mediaBaseUrl.isEmpty());
    EXPECT_TRUE(f.session.signOnPending);
    EXPECT_EQ(f.steps, (QList<QByteArray>{"caption The Server", "lists", "downloads", "media The Server"}));
    EXPECT_EQ(f.scripts.globalsCleared, 1);
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[ARRIVEROOM]0"});
    EXPECT_EQ(f.scripts.runs, QList<QByteArray>{"begin end.|The Server|Alice"});
}

TEST(SignOnTags, DialUpUserPrecedesTheRoomRequest)
{
    Fixture f;
    f.hooks.dialUpSpeed = [] { return true; };
    f.hooks.loadLoggedOnScript = [] { return std::optional<QByteArray>(); };
    f.make();
    f.dispatcher.processServerLine("[WELCOME TO]3BobX");
    EXPECT_EQ(f.sender.taken(), (QList<QByteArray>{"[DIALUPUSER]", "[ARRIVEROOM]0"}));
    EXPECT_TRUE(f.scripts.runs.isEmpty());
}

TEST(SignOnTags, ServerStateTags)
{
    struct Case {
        QByteArray tag, payload;
        QList<QByteArray> chat;
    };
    const Case cases[] = {
        {"[BASE PORT=]", " 8085x", {}},
        {"[BASE PORT=]", "abc", {"Invalid Media Port: abc Assuming Default."}},
        {"[BASE URL= ]", "media.example.org/", {"BaseURL Enabled"}},
        {"[SERVER VER]", "2.5", {"Server Version = 2.5"}},
        {"[SERVERFULL]", "", {"*** THE SERVER IS FULL ***", "*** TRY AGAIN IN A FEW MINUTES ***"}},
        {"[BADPASSWRD]", "1", {"*** System : Invalid Logon Attempt #1"}},
        {"[BADPASSWRD]", "2", {"*** System : Invalid Logon Attempt #2 warning, a 3rd failure will result in your being banned automatically."}},
        {"[NAMEISUSED]", "Bob", {"*** System *** Bob is invalid or already in use."}},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.feed(" ", c.tag, c.payload);
        EXPECT_EQ(f.chat.lines, c.chat) << c.tag.constData() << c.payload.constData();
    }
    Fixture f;
    f.feed(" ", "[BASE PORT=]", " 8085x");
    EXPECT_EQ(f.session.mediaPort, 8085);
    f.feed(" ", "[BASE PORT=]", "0");
    EXPECT_EQ(f.session.mediaPort, 8085);
    f.feed(" ", "[BASE URL= ]", "media.example.org//");
    EXPECT_EQ(f.session.mediaBaseUrl, "http://media.example.org/");
    f.feed(" ", "[BASE URL= ]", "HTTPS://m.org");
    EXPECT_EQ(f.session.mediaBaseUrl, "HTTPS://m.org");
    f.feed(" ", "[STATUS    ]", "3, 17");
    EXPECT_EQ(f.session.usersOnServer, 17);
    f.feed(" ", "[STATUS    ]", "3,x");
    EXPECT_EQ(f.session.usersOnServer, -1);
    f.feed(" ", "[AUTHPASSWD]", "CHALLENGE");
    EXPECT_EQ(f.session.authChallenge, "CHALLENGE");
}

TEST(SignOnTags, OnlyMyOwnPingMovesTheLagMeter)
{
    Fixture f;
    f.session.myName = "Me";
    f.clock = 5000;
    f.feed("Other", "[PING      ]", "1000");
    EXPECT_EQ(f.lag.first, -1);
    f.feed("Me", "[PING      ]", "1000"); // lag 4000, shown (0 + 4000) / 2
    EXPECT_EQ(f.lag, std::make_pair(2000, kLagGreen));
    f.feed("Me", "[PING      ]", "0");    // lag 5000, shown 4500
    EXPECT_EQ(f.lag, std::make_pair(4500, kLagYellow));
    f.clock = 100;
    f.feed("Me", "[PING      ]", "4294967000"); // across the clock's wrap: lag 396
    EXPECT_EQ(f.session.lagPrevious, 396u);
    f.clock = 30000;
    f.feed("Me", "[PING      ]", "10000");
    f.feed("Me", "[PING      ]", "10000"); // 20000 each: clamped to the gauge's 8000
    EXPECT_EQ(f.lag, std::make_pair(8000, kLagRed));
    f.feed("Me", "[PING      ]", "");
    EXPECT_EQ(f.session.lagPrevious, 20000u);
}

TEST(SignOnTags, NewUserSendsOnlyOnTheConnectionItWasAskedFor)
{
    Fixture f;
    f.session.connected = true;
    f.hooks.myNameY = [] { return 14; };
    f.hooks.askNewUserName = [&f] { return std::optional<QByteArray>("Neo"); };
    f.make();
    f.feed(" ", "[NEW USER  ]");
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[NAMECHANGE]14,Neo"});
    // The connection changed while the dialog was open: nothing is sent.
    f.hooks.askNewUserName = [&f] {
        ++f.session.connectGeneration;
        return std::optional<QByteArray>("Neo");
    };
    f.make();
    f.feed(" ", "[NEW USER  ]");
    EXPECT_TRUE(f.sender.taken().isEmpty());
}
