// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/sign_on_tags.h"

#include "connection/field_length.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/recording_sign_on.h"
#include "support/fakes/scripted_prompts.h"
#include "test_server.h"

#include <gtest/gtest.h>

using namespace qo::connection;
using qo::Setting;
using qo::test::TestServer;

namespace {

struct Fixture : qo::test::ContextFixture {
    qo::test::RecordingSignOn window;
    qo::test::ScriptedPrompts prompts;
    LineDispatcher dispatcher{ctx};
    SignOnTags tags{ctx, window, window, view, prompts};

    Fixture() { tags.install(dispatcher); }
    void feed(const QByteArray &from, const QByteArray &tag, const QByteArray &payload = {})
    {
        dispatcher.processServerLine(TestServer::frame(from, tag, payload));
    }
};

} // namespace

TEST(SignOnTags, GreetingRunsItsStepsInOrder)
{
    Fixture f;
    f.session.mediaBaseUrl = "http://old";
    f.session.signOnName = "Alice";
    f.dispatcher.processServerLine("[WELCOME TO]" + QByteArray(1, fieldLengthChar(10)) + "Lady AliceThe Server\r\n");
    // The server's name for me is myName; the sign-on name stays for the next sign-on.
    EXPECT_EQ(f.session.myName, "Lady Alice");
    EXPECT_EQ(f.users.myName, "Lady Alice");
    EXPECT_EQ(f.session.signOnName, "Alice");
    EXPECT_EQ(f.session.serverName, "The Server");
    EXPECT_EQ(f.session.secLevel, "0");
    EXPECT_TRUE(f.session.mediaBaseUrl.isEmpty());
    EXPECT_TRUE(f.session.signOnPending);
    EXPECT_EQ(f.window.steps, (QByteArrayList{"caption The Server", "lists", "downloads", "media The Server"}));
    EXPECT_EQ(f.scripts.calls, (QByteArrayList{"clear globals", "file LoggedOn.pas The Server Lady Alice"}));
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[ARRIVEROOM]0"});
}

TEST(SignOnTags, DialUpUserPrecedesTheRoomRequest)
{
    Fixture f;
    f.settings.setChecked(Setting::DialUpSpeed, true);
    f.dispatcher.processServerLine("[WELCOME TO]3BobX");
    EXPECT_EQ(f.sender.taken(), (QList<QByteArray>{"[DIALUPUSER]", "[ARRIVEROOM]0"}));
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
    f.feed(" ", "[AUTHPASSWD]", "CHALLENGE");
    EXPECT_EQ(f.session.authChallenge, "CHALLENGE");
    f.feed(" ", "[DEBUG     ]", "hello");
    EXPECT_EQ(f.window.logLines, QByteArrayList{"Server Debug: hello"});
}

TEST(SignOnTags, StatusFillsTheLabelsAndCountsTheServersUsers)
{
    Fixture f;
    f.feed(" ", "[STATUS    ]", "3, 17");
    EXPECT_EQ(f.session.usersOnServer, 17);
    EXPECT_EQ(f.window.status, std::make_pair(QByteArray("3, 17"), QByteArray("Connected")));
    f.local.whispers.count = 1;
    f.feed(" ", "[STATUS    ]", "3,x");
    EXPECT_EQ(f.session.usersOnServer, -1);
    EXPECT_EQ(f.window.status, std::make_pair(QByteArray("3,x"), QByteArray("Whispering, click to stop.")));
}

TEST(SignOnTags, OnlyMyOwnPingMovesTheLagGauge)
{
    Fixture f;
    f.window.lagMax = 8000;
    f.session.myName = "Me";
    f.timers.setNow(5000);
    f.feed("Other", "[PING      ]", "1000");
    EXPECT_EQ(f.window.lag.first, -1);
    f.feed("Me", "[PING      ]", "1000"); // lag 4000, shown (0 + 4000) / 2
    EXPECT_EQ(f.window.lag, std::make_pair(2000, kLagGreen));
    f.feed("Me", "[PING      ]", "0");    // lag 5000, shown 4500
    EXPECT_EQ(f.window.lag, std::make_pair(4500, kLagYellow));
    f.timers.setNow(100);
    f.feed("Me", "[PING      ]", "4294967000"); // across the clock's wrap: lag 396
    EXPECT_EQ(f.session.lagPrevious, 396u);
    f.timers.setNow(30000);
    f.feed("Me", "[PING      ]", "10000");
    f.feed("Me", "[PING      ]", "10000"); // 20000 each: held at the gauge's 8000
    EXPECT_EQ(f.window.lag, std::make_pair(8000, kLagRed));
    f.feed("Me", "[PING      ]", "");
    EXPECT_EQ(f.session.lagPrevious, 20000u);
}

TEST(SignOnTags, NewUserAsksForANameAndSendsItOnlyOnTheConnectionItWasAskedFor)
{
    Fixture f;
    f.session.connected = true;
    f.prompts.texts = {QByteArray("Neo"), std::nullopt, QByteArray()};
    f.feed(" ", "[NEW USER  ]");
    EXPECT_EQ(f.prompts.asked, QStringList{"New User Name Entry: Please enter a name to use:"});
    EXPECT_FALSE(f.prompts.lastMasked);
    // No slot of mine yet: the name sits at the default height.
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[NAMECHANGE]80,Neo"});
    EXPECT_EQ(f.view.redraws, 1);
    // Cancel and an empty answer send nothing.
    f.feed(" ", "[NEW USER  ]");
    f.feed(" ", "[NEW USER  ]");
    EXPECT_TRUE(f.sender.taken().isEmpty());

    // The connection changed while the box was open: nothing is sent.
    struct Reconnecting : qo::test::ScriptedPrompts {
        SessionState *session = nullptr;
        std::optional<QByteArray> askText(const QByteArray &, const QByteArray &, bool, const QByteArray &) override
        {
            ++session->connectGeneration;
            return QByteArray("Neo");
        }
    } reconnecting;
    reconnecting.session = &f.session;
    SignOnTags tags{f.ctx, f.window, f.window, f.view, reconnecting};
    tags.install(f.dispatcher);
    f.feed(" ", "[NEW USER  ]");
    EXPECT_TRUE(f.sender.taken().isEmpty());
}

TEST(SignOnTags, YourNameRenamesMeAndStoresTheNameButNotTheSignOnName)
{
    Fixture f;
    f.session.signOnName = "Alice";
    f.session.myName = "Alice";
    f.users.myName = "Alice";
    f.users.setLastUserIndex(0);
    f.users.setMyUserIndex(0);
    f.users[0].name = "Alice";
    f.feed(" ", "[YOUR NAME ]", "Guest 12");
    EXPECT_EQ(f.users[0].name, "Guest 12");
    EXPECT_EQ(f.session.myName, "Guest 12");
    EXPECT_EQ(f.users.myName, "Guest 12");
    EXPECT_EQ(f.window.storedName, "Guest 12");
    EXPECT_EQ(f.session.signOnName, "Alice");
    // Only while my slot holds my name.
    f.users[0].name = "Other";
    f.feed(" ", "[YOUR NAME ]", "Guest 13");
    EXPECT_EQ(f.session.myName, "Guest 12");
}
