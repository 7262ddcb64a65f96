// SPDX-License-Identifier: GPL-3.0-or-later
// End to end: the running client signs on to the scripted server on loopback and handles the
// greeting, the server-state tags and the refusals; reconnects, server links and sign-off; the
// cipher and the challenge's time-out; the reader's pace and its read errors.
#include "running_client.h"
#include "tick_counter.h"

#include "app/link_router.h"
#include "common/clock.h"
#include "connection/cipher_defaults.h"
#include "connection/field_length.h"
#include "connection/sign_on_ident.h"
#include "connection/sign_on_window.h"
#include "connection/wire_line.h"
#include "shell/favourites_file.h"
#include "shell/ui/main_window.h"
#include "support/fakes/held_secret_store.h"
#include "tools/connect_model.h"
#include "tools/staff_sign_on.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>

using namespace qo;
using test::RunningClient;
using test::sent;
using test::TestServer;
using test::waitUntil;

namespace {

// Fixed so that the first test can hand it to the client and then compute the expected ident from
// the same three parts.
const shell::ClientIdentity kIdentity{"1A2B3C4D", "DEADBEEF", ""};

// The index of `text` in the log window's text from `from` on, -1 when it is not there.
qsizetype logIndex(const RunningClient &c, const QString &text, qsizetype from = 0)
{
    // Passing the index of an earlier hit as `from` turns a chain of calls into an order check.
    // The caller must check the earlier hit first: QString counts a negative `from` from the end,
    // so -1 would search from the last character.
    return c.log->toPlainText().indexOf(text, from);
}

QTableWidget *grid(RunningClient &c, const char *window, const char *name)
{
    // Null when either the window or the table in it is missing, so one null check by the caller
    // covers both. findChild looks through nested widgets too.
    QWidget *w = c.windows->window(window);
    return w ? w->findChild<QTableWidget *>(QString::fromLatin1(name)) : nullptr;
}

using test::TickCounter;

// A line the server sends to every client, signed on or not.
QByteArray rawLine(const QByteArray &sender, const QByteArray &tag, const QByteArray &payload)
{
    // The line end is part of the result, so several of these can be joined and injected as one
    // burst.
    return TestServer::frame(sender, tag, payload) + "\r\n";
}

} // namespace

TEST(SignOnEndToEnd, SignsOnAndTheGreetingPreparesTheServersWindowsAndFiles)
{
    RunningClient c;
    c.settings = "DIALUP ON\r\n";
    c.adjustOptions = [](app::ClientOptions &o) { o.identity = kIdentity; };
    // Media left by an earlier visit: the empty file goes, the other stays.
    QDir().mkpath(c.dir.file("Media/Loopback_Test_Server"));
    c.dir.write("Media/Loopback_Test_Server/broken.wav", {});
    c.dir.write("Media/Loopback_Test_Server/kept.wav", "RIFF");
    // The settings, the identity and the leftover media are in place before the start, because the
    // greeting that acts on them comes during sign-on.
    ASSERT_NO_FATAL_FAILURE(c.start());

    // The room request follows the sign-on, so once it has arrived the sign-on record and the
    // received lines below can be read without further waits.
    ASSERT_TRUE(sent(c.server, "[ARRIVEROOM]0"));
    const TestServer::SignOnCheck check = c.server.lastSignOn();
    EXPECT_TRUE(check.ok) << check.reason.constData();
    EXPECT_EQ(check.ident, connection::signOnIdent(kIdentity.volumeText, kIdentity.machineId, kIdentity.productKey));
    EXPECT_EQ(check.name, "Tester");
    EXPECT_TRUE(check.password.isEmpty());
    QByteArrayList got;
    for (const TestServer::Received &r : c.server.received())
        got << r.line;
    // The version line came first, exactly; the slow line's notice just before the room request.
    ASSERT_FALSE(got.isEmpty());
    EXPECT_EQ(got.first(), "1.0000");
    const qsizetype dialUp = got.indexOf("[DIALUPUSER]");
    // Without this check a missing notice (-1) would make the next lookup read index 0, the
    // version line, and fail with a misleading message. value() itself gives an empty array past
    // the end.
    ASSERT_GE(dialUp, 0);
    EXPECT_EQ(got.value(dialUp + 1), "[ARRIVEROOM]0");

    EXPECT_EQ(c.windows->mainWindow()->windowTitle(), QStringLiteral("Qo 1.0 - Loopback Test Server"));
    EXPECT_FALSE(QFileInfo::exists(c.dir.file("Media/Loopback_Test_Server/broken.wav")));
    EXPECT_TRUE(QFileInfo::exists(c.dir.file("Media/Loopback_Test_Server/kept.wav")));
    // The count is one because broken.wav is the only empty file; kept.wav has four bytes.
    EXPECT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("Deleted [1] 0 byte file(s).")); }));
    EXPECT_TRUE(c.logged(QStringLiteral("Connected, now logging in.")));
    EXPECT_TRUE(c.logged(QStringLiteral("Connecting to 127.0.0.1:%1:8090").arg(c.server.port())));
    EXPECT_EQ(c.session().serverName, "Loopback Test Server");
    EXPECT_EQ(c.session().mediaPort, 8090);
    // myUserIndex() is used as an index on the next line, so the list must hold at least one user
    // first.
    ASSERT_TRUE(waitUntil([&] { return c.client->users().lastUserIndex() >= 0; }));
    EXPECT_EQ(c.client->users()[c.client->users().myUserIndex()].name, "Tester");
}

TEST(SignOnEndToEnd, AGreetingEmptiesTheServerListsAndStatusDebugAndPingReachTheWindows)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    struct List {
        const char *window, *grid;
        // Rows the table still has once a greeting has emptied it: one or two, depending on the
        // table.
        int keptRows;
    };
    const List lists[] = {{"SoundsForm", "SoundsList", 1},     {"SoundsForm", "MidisList", 1},
                          {"RoomListForm", "RoomList", 2},     {"RoomListForm", "RoomSearchList", 2},
                          {"UserListForm", "UserList", 2}};
    for (const List &l : lists) {
        QTableWidget *g = grid(c, l.window, l.grid);
        ASSERT_NE(g, nullptr) << l.grid;
        // Five rows is more than any table keeps, and each says "old". A table that was only cut
        // to size would still show "old" in its last kept row and fail below.
        g->setRowCount(5);
        for (int r = 0; r < 5; ++r)
            g->setItem(r, 0, new QTableWidgetItem(QStringLiteral("old")));
    }
    // The server greets again, as another server.
    c.server.injectRaw("[WELCOME TO]" + QByteArray(1, connection::fieldLengthChar(6)) + "TesterOther Server\r\n");
    shell::ui::MainWindow *main = c.windows->mainWindow();
    // The length character stands for 6, so "TesterOther Server" splits into the user name
    // "Tester" and the server name "Other Server". The title changing shows that the second
    // greeting has been taken in.
    ASSERT_TRUE(waitUntil([&] { return main->windowTitle() == QStringLiteral("Qo 1.0 - Other Server"); }));
    for (const List &l : lists) {
        QTableWidget *g = grid(c, l.window, l.grid);
        EXPECT_EQ(g->rowCount(), l.keptRows) << l.grid;
        // A cell that never got an item gives null, which counts as empty just like an item with
        // no text.
        const QTableWidgetItem *last = g->item(l.keptRows - 1, 0);
        EXPECT_TRUE(!last || last->text().isEmpty()) << l.grid;
    }
    // The folder takes the server's name with the space turned into an underscore.
    EXPECT_TRUE(QFileInfo(c.dir.file("Media/Other_Server")).isDir());

    c.server.inject(" ", "[STATUS    ]", "3,17");
    c.server.inject(" ", "[DEBUG     ]", "all quiet");
    // The debug line was sent after the status line and lines are handled in order, so once it
    // shows, the status checks below need no wait.
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("Server Debug: all quiet")); }));
    EXPECT_EQ(main->statusDisplay()->text(), QStringLiteral("3,17"));
    EXPECT_EQ(main->transferStatusDisplay()->text(), QStringLiteral("Connected"));
    // The status display shows the payload "3,17" whole, while the session takes the number after
    // the comma as the user count.
    EXPECT_EQ(c.session().usersOnServer, 17);

    // My ping comes back 8 s late: the gauge shows the mean of this lag and the last (a few ms).
    QProgressBar *gauge = main->lagometer();
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->objectName(), QStringLiteral("Lagometer"));
    c.server.inject("Tester", "[PING      ]", QByteArray::number(tickCount() - 8000));
    // A lag of about 8000 ms averaged with a few ms gives about 4000. That is over the 3000 waited
    // for, which the earlier small lag cannot reach, and under the 6000 where yellow ends.
    ASSERT_TRUE(waitUntil([&] { return c.session().lagShown >= 3000; }));
    EXPECT_EQ(gauge->value(), static_cast<int>(c.session().lagShown));
    EXPECT_EQ(gauge->palette().color(QPalette::Highlight), QColor(255, 255, 0)); // yellow, under 6 s
}

TEST(SignOnEndToEnd, TheSignOnNameOutlivesTheNameTheGreetingGave)
{
    RunningClient c;
    c.userName = "Alice";
    TestServer::Options lady;
    lady.greetingPrefix = "Lady ";
    c.server.setOptions(lady);
    ASSERT_NO_FATAL_FAILURE(c.start());
    EXPECT_EQ(c.server.lastSignOn().name, "Alice");
    // The session's own name is now the greeted one, so a reconnect that signed on with myName
    // would send "Lady Alice" and fail the checks that follow.
    ASSERT_TRUE(waitUntil([&] { return c.session().myName == "Lady Alice"; }));

    // The reconnect signs on as Alice again, and the server greets her as before.
    c.server.dropAll();
    ASSERT_TRUE(waitUntil([&] { return c.server.signOns() == 2; }));
    EXPECT_EQ(c.server.lastSignOn().name, "Alice");
    // The name alone could be left over from the first session, so the connection must be up as
    // well.
    ASSERT_TRUE(waitUntil([&] { return c.session().connected.load() && c.session().myName == "Lady Alice"; }));

    // So does a server change from a link.
    TestServer other;
    ASSERT_TRUE(other.start());
    c.client->parts().links->dispatchUrl("qoc://127.0.0.1:" + QByteArray::number(other.port()) + ":8090");
    // Sign-ons are counted per server, so the first one on `other` is the one the link caused.
    ASSERT_TRUE(waitUntil([&] { return other.signOns() == 1; }));
    EXPECT_EQ(other.lastSignOn().name, "Alice");
}

TEST(SignOnEndToEnd, RefusalsShowTheirChatLines)
{
    struct Case {
        TestServer::Refusal refusal;
        QStringList lines;
    };
    // The new-user refusal is absent here because it opens an input box and has a test of its own.
    const Case cases[] = {
        {TestServer::Refusal::ServerFull, {"*** THE SERVER IS FULL ***", "*** TRY AGAIN IN A FEW MINUTES ***"}},
        {TestServer::Refusal::BadPassword, {"*** System : Invalid Logon Attempt #1"}},
        {TestServer::Refusal::NameIsUsed, {"*** System *** Tester is invalid or already in use."}},
    };
    for (const Case &k : cases) {
        RunningClient c;
        // Scripted before the start, so the first sign-on already meets the refusal. Each case has
        // a fresh client and server, so no chat line can come from the case before.
        c.server.scriptRefusal(k.refusal);
        ASSERT_NO_FATAL_FAILURE(c.start());
        // Waiting for the last line means the ones before it are in the log too, so the loop below
        // can check them at once.
        ASSERT_TRUE(waitUntil([&] { return c.logged(k.lines.last()); })) << qPrintable(k.lines.last());
        for (const QString &l : k.lines)
            EXPECT_TRUE(c.logged(l)) << qPrintable(l);
    }
}

TEST(SignOnEndToEnd, ANewUserIsAskedForANameThatGoesOutAsANameChange)
{
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered" : "cancelled");
        RunningClient c;
        c.server.scriptRefusal(TestServer::Refusal::NewUser);
        if (answered)
            c.inputAnswer = QByteArray("Neo");
        ASSERT_NO_FATAL_FAILURE(c.start());
        // The box's question is the common point of both runs. Only after it does the answer, or
        // the cancel, decide whether a name goes out.
        ASSERT_TRUE(waitUntil([&] {
            return c.prompts.asked.contains(QStringLiteral("New User Name Entry: Please enter a name to use:"));
        }));
        if (answered) {
            // No slot of mine yet: the name sits at the default height.
            EXPECT_TRUE(sent(c.server, "[NAMECHANGE]80,Neo"));
            continue;
        }
        // A profile request the client answers at once: whatever it sent before is in by then.
        c.server.injectRaw(rawLine(" ", "[SNDPROFILE]", "after the box"));
        ASSERT_TRUE(sent(c.server, "after the box"));
        for (const TestServer::Received &r : c.server.received())
            EXPECT_FALSE(r.line.startsWith("[NAMECHANGE]")) << r.line.constData();
    }
}

TEST(SignOnEndToEnd, AutoReconnectAfterAServerDrop)
{
    // Both ways a server can drop a client must lead to a reconnect; they differ only in whether a
    // read error is logged.
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        RunningClient c;
        ASSERT_NO_FATAL_FAILURE(c.start());
        ASSERT_TRUE(sent(c.server, "[ARRIVEROOM]0"));
        ASSERT_TRUE(waitUntil([&] { return c.session().sessionUp.load(); }));
        // The client has answered everything: a send after the reset could take the reset's error
        // from the socket, and the read would then see a plain end of the stream.
        ASSERT_NO_FATAL_FAILURE(c.roundTrip());
        c.server.dropAll(reset);
        // The second sign-on ends the whole reconnect, so every log line checked below has been
        // written by now.
        ASSERT_TRUE(waitUntil([&] { return c.server.signOns() == 2; }));
        // Each search starts at the previous hit, so the four messages must appear in this order:
        // disconnected, standby, will reconnect, reconnecting.
        const qsizetype lost = logIndex(c, QStringLiteral("You have been disconnected from the server."));
        ASSERT_GE(lost, 0);
        const qsizetype standby = logIndex(c, QStringLiteral("Standby.."), lost);
        const qsizetype will = logIndex(c, QStringLiteral("Will Auto Reconnect..."), standby);
        EXPECT_GT(standby, lost);
        EXPECT_GT(will, standby);
        EXPECT_GT(logIndex(c, QStringLiteral("Reconnecting to 127.0.0.1:%1:8090").arg(c.server.port()), will), will);
        // A reset is a read error and is reported; the graceful close is not.
        EXPECT_EQ(c.logged(QStringLiteral("Main Read Routine Error: ")), reset);
        // One attempt was enough, and the count is still there after the new sign-on.
        EXPECT_EQ(c.session().reconnectAttempts, 1);
    }
}

TEST(SignOnEndToEnd, ASilentServerTimesOutWhileTheWindowKeepsTicking)
{
    RunningClient c;
    c.adjustOptions = [](app::ClientOptions &o) {
        connection::ConnectionSettings cs;
        // The server does listen, so the connect succeeds and it is the shorter challenge limit
        // that runs out, after about a second.
        cs.connectTimeoutMs = 3000;
        cs.challengeTimeoutMs = 1000;
        o.connection = cs;
    };
    // No sign-on will ever come from a silent server, so start() must not wait for one.
    c.awaitSignOn = false;
    c.server.setSilent(true);
    ASSERT_NO_FATAL_FAILURE(c.start());
    // Created after the start, so it counts only the ticks that pass while the client waits for
    // the challenge.
    TickCounter ticks(c);
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("Timed out waiting for the server's sign-on reply.")); }));
    // The tick went on while the sign-on waited on its own thread.
    EXPECT_GT(ticks.ticks, 5);
    // A timed-out sign-on must leave nothing half open: neither session flag is set and the
    // connection is closed.
    EXPECT_FALSE(c.session().connected.load());
    EXPECT_FALSE(c.session().sessionUp.load());
    EXPECT_FALSE(c.client->core().connection().isOpen());
}

TEST(SignOnEndToEnd, AChallengeThatIsNoCipherTextFailsTheConnect)
{
    RunningClient c;
    TestServer::Options options;
    // Spaces and the exclamation mark are not in the Base64 alphabet, so decoding fails before any
    // decryption.
    options.rawChallenge = "not cipher text!";
    c.server.setOptions(options);
    c.awaitSignOn = false;
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("Invalid Base64 Character")); }));
    EXPECT_FALSE(c.session().connected.load());
    EXPECT_FALSE(c.client->core().connection().isOpen());
    // The client gave up at the challenge, so the server never got an answer to count.
    EXPECT_EQ(c.server.signOns(), 0);
}

TEST(SignOnEndToEnd, LinesArriveInOrderWithoutAPausePerLine)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    QByteArray burst;
    // All 300 lines go out as one block, so the reader finds many complete lines waiting at once.
    for (int i = 0; i < 300; ++i)
        burst += rawLine(" ", "[DEBUG     ]", "line " + QByteArray::number(i));
    c.server.injectRaw(burst);
    // One line per 20 ms pass of the reader would need six seconds.
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("Server Debug: line 299")); }, 4000));
    // The number expected next. It rises with each debug line found, so a swapped or repeated line
    // fails the comparison at its place, and lines missing at the end show in the final count.
    int next = 0;
    for (const QString &l : c.log->toPlainText().split(QLatin1Char('\n'))) {
        if (l.contains(QStringLiteral("Server Debug: line "))) {
            EXPECT_TRUE(l.endsWith(QStringLiteral("Server Debug: line %1").arg(next++))) << qPrintable(l);
        }
    }
    EXPECT_EQ(next, 300);
}

TEST(SignOnEndToEnd, SignOffSaysGoodByeAndStartsNoReconnect)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(sent(c.server, "[ARRIVEROOM]0"));
    // Signing off waits for the session to be fully up, so that the goodbye has a running reader
    // to end.
    ASSERT_TRUE(waitUntil([&] { return c.session().sessionUp.load(); }));
    c.client->parts().connect->signOff();
    ASSERT_TRUE(sent(c.server, "[BYE       ]"));
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("You have been disconnected from the server.")); }));
    ASSERT_TRUE(waitUntil([&] { return !c.session().connected.load(); }));
    // -1 means that no countdown is running; after an unwanted drop the value is 0 or more.
    EXPECT_EQ(c.session().reconnectCountdown, -1);
    EXPECT_FALSE(c.logged(QStringLiteral("Main Read Routine Error")));
    TickCounter ticks(c);
    // Ten more ticks give a wrongly planned reconnect the chance to show itself before the checks
    // that none was requested.
    ASSERT_TRUE(ticks.waitFor(10));
    EXPECT_FALSE(c.session().connectRequested);
    EXPECT_EQ(c.server.signOns(), 1);
}

TEST(SignOnEndToEnd, ALineOverTheLimitIsAReadErrorThatDropsTheConnection)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(waitUntil([&] { return c.session().sessionUp.load(); }));
    // The bytes hold no line end, so the reader can never complete a line and only the length
    // limit can stop it.
    c.server.injectRaw(QByteArray(40000, 'x'));
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("You have been disconnected from the server.")); }));
    // Checked without a wait because the read error is logged before the disconnect message.
    EXPECT_TRUE(c.logged(QStringLiteral("Main Read Routine Error: ") + QString::fromLatin1(connection::kLineTooLongError)));
    // Unlike a sign-off, this drop was not asked for, so the reconnect countdown is running.
    EXPECT_GE(c.session().reconnectCountdown, 0);
}

TEST(SignOnEndToEnd, StaffAnswerPassesTheServerCheck)
{
    RunningClient c;
    // The comma in the password must survive the answer's trip for the server to accept it.
    c.server.setStaff("boss", "pa,ss");
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(sent(c.server, "[ARRIVEROOM]0"));
    c.server.sendAuthChallenge("QWERTYUIOP");
    // The answer is built from the session's copy of the challenge, so that copy must have arrived
    // first.
    ASSERT_TRUE(waitUntil([&] { return c.session().authChallenge == "QWERTYUIOP"; }));
    connection::StringCipher babylon4;
    // The cipher needs its key before staffSignOn uses it. The array is built from pointer and
    // size, so it does not depend on a terminating zero.
    babylon4.generateKey(QByteArray(connection::kDefaultSignOnAnswerPassphrase.data(),
                                    qsizetype(connection::kDefaultSignOnAnswerPassphrase.size())));
    // Sent only says that the answer went out; the server's verdict comes back later as a line of
    // its own.
    EXPECT_EQ(tools::staffSignOn(c.session().authChallenge, 3, "boss", "pa,ss", babylon4, c.client->core().connection(),
                                 c.session().connected, &c.client->chatLog()),
              tools::StaffSignOnResult::Sent);
    ASSERT_TRUE(sent(c.server, "[EMPOWERUP ]"));
    // Waits for any verdict, so a refusal fails the comparison below with its own text instead of
    // running into the time limit.
    ASSERT_TRUE(waitUntil([&] { return !c.server.lastEmpowerResult().isEmpty(); }));
    EXPECT_EQ(c.server.lastEmpowerResult(), "[EMPOWERED ]");
}

TEST(SignOnEndToEnd, AServerLinkSignsOnWithTheFavouritesSavedSignOnWhenItComes)
{
    // Declared before the client, which keeps a pointer to it, so that it is destroyed after the
    // client.
    test::HeldSecretStore secrets;
    RunningClient c;
    c.adjustOptions = [&](app::ClientOptions &o) { o.secrets = &secrets; };
    ASSERT_NO_FATAL_FAILURE(c.start());
    // A favourite for the new host, its password in the secret store.
    shell::ServerFavorite favourite = shell::ServerFavorite::defaults("localhost");
    favourite.setUserName("Saved Name");
    favourite.setPassword("saved pw", secrets);
    ASSERT_TRUE(c.client->parts().favourites->add(favourite));
    TestServer other;
    // The new server demands the saved password, so the sign-on passes its check only if the
    // secret store's answer was used.
    other.setPassword("saved pw");
    ASSERT_TRUE(other.start());
    // A password left in the session for the current host. It must not go to the new server, which
    // would refuse it.
    c.session().connectPassword = "typed for another host";

    // The link says localhost, as the favourite does, so the saved sign-on is found by host; the
    // port belongs to the second server.
    c.client->parts().links->dispatchUrl("qoc://localhost:" + QByteArray::number(other.port()) + ":8090");
    // The link has asked the store for the password once, and the store is holding the answer
    // back.
    EXPECT_EQ(secrets.heldReads(), 1);
    // The window keeps ticking while the secret store has not answered; nothing connects.
    TickCounter ticks(c);
    ASSERT_TRUE(ticks.waitFor(10));
    EXPECT_TRUE(other.received().isEmpty());

    // Releases the held read; only now can the client connect to the second server.
    secrets.answerAll();
    ASSERT_TRUE(waitUntil([&] { return other.signOns() == 1; }));
    const TestServer::SignOnCheck check = other.lastSignOn();
    EXPECT_TRUE(check.ok) << check.reason.constData();
    EXPECT_EQ(check.name, "Saved Name");
    EXPECT_EQ(check.password, "saved pw");
    ASSERT_TRUE(sent(other, "[ARRIVEROOM]0"));
}
