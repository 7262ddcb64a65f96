// SPDX-License-Identifier: GPL-3.0-or-later
// One table over the running client: each row sets the client up, starts it against the scripted
// server, does one thing a user or the server does, and checks what can be seen from outside: the
// line the server receives, a file, a pixel, the window shown, the process ending.
#include "running_client.h"

#include "app/link_router.h"
#include "common/file_names.h"
#include "connection/room_users.h"
#include "platform/process_exit.h"
#include "scripting/host_services.h"
#include "shell/default_av.h"
#include "shell/password_lock.h"
#include "shell/ui/main_window.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <functional>
#include <ostream>
#include <gtest/gtest.h>

using namespace qo;

namespace {

using test::sent;
using test::waitUntil;

// Each row of the table runs through one parameterised body, which builds a new Client, lets the
// row's optional first step change it, starts it and then runs the row's check. What the start
// depends on, such as settings, prompt answers and server options, therefore has to be set in the
// first step. The checks wait for a state to appear, and where a line must be absent they make a
// round trip first, so that the absence is not merely earliness. This type counts halts instead of
// ending the process, so a check can still look at the windows afterwards.
struct CountingExit : platform::ProcessExit {
    int halts = 0;
    void halt(int) override { ++halts; }
};

struct Client : test::RunningClient {
    CountingExit exit;
    // The name is looked up again on each call. The result is null while the user is not in the
    // list, so wait for a non-null pointer before using it.
    connection::RoomUserRec *user(QByteArrayView name)
    {
        return client->users().at(connection::findUserByName(client->users(), name));
    }
    // The alpha byte is forced to 0xFF so that comparisons depend on the colour alone.
    QRgb shown(QPoint at) { return client->frame().mainImage().pixel(at) | 0xFF000000u; }
    // Looks once at a copy of the lines received so far and does not wait. A false result means
    // little unless the client has had time to send, so call roundTrip() first.
    bool anySent(const std::function<bool(const QByteArray &)> &match)
    {
        const auto all = server.received();
        return std::any_of(all.begin(), all.end(), [&](const test::TestServer::Received &r) { return match(r.line); });
    }
};

struct Case {
    const char *name;
    std::function<void(Client &)> prepare; // before the start; may be empty
    std::function<void(Client &)> check;   // after the start
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

void passwordedRoom(Client &c)
{
    // The answer can be set after the start because the prompt only comes with the injected line
    // below.
    c.inputAnswer = QByteArray("open-sesame");
    c.server.inject(" ", "[RMPASSWORD]", "Vault");
    EXPECT_TRUE(sent(c.server, "[ENTERPWDRM]Vault,open-sesame"));
    EXPECT_TRUE(c.prompts.lastMasked);
}

void newUser(Client &c)
{
    EXPECT_TRUE(sent(c.server, "[NAMECHANGE]80,Neo"));
}

void reconnectAfterARename(Client &c)
{
    // Wait for the greeted name before dropping the connection. Otherwise the second sign-on could
    // send "Alice" simply because the rename had not arrived yet, and the check would prove
    // nothing.
    ASSERT_TRUE(waitUntil([&] { return c.session().myName == "Lady Alice"; }));
    c.server.dropAll();
    ASSERT_TRUE(waitUntil([&] { return c.server.signOns() == 2; }));
    EXPECT_EQ(c.server.lastSignOn().name, "Alice");
}

void greetingTitleAndMediaFolder(Client &c)
{
    EXPECT_TRUE(waitUntil([&] { return c.windows->mainWindow()->windowTitle() == QStringLiteral("Qo 1.0 - Loopback Test Server"); }));
    // The folder name is the server's name with its spaces turned into underscores.
    EXPECT_TRUE(QFileInfo(c.dir.file("Media/Loopback_Test_Server")).isDir());
}

void profileRequest(Client &c, bool enabled)
{
    c.client->settings().setChecked(Setting::SetupEnableProfileCheckBox, enabled);
    c.server.inject(" ", "[SNDPROFILE]", "Bob");
    EXPECT_TRUE(sent(c.server, enabled ? "|||Bob" : "[NO PROFILE]Bob"));
    // The expected answer has arrived by now. The round trip gives a wrong extra refusal time to
    // show up before the whole record is searched.
    c.roundTrip();
    EXPECT_EQ(c.anySent([](const QByteArray &l) { return l == "[NO PROFILE]Bob"; }), !enabled);
}

void parentalLockFails(Client &c)
{
    // The halt is only counted, so the client object lives on and its locked state can be examined
    // below.
    EXPECT_TRUE(waitUntil([&] { return c.exit.halts > 0; }));
    EXPECT_EQ(c.prompts.asked.count(QStringLiteral("Parental Lock - Incorrect Password: Please enter the correct password:")), 2);
    EXPECT_EQ(c.server.signOns(), 0);
    auto *setup = dynamic_cast<tools::ui::SetupForm *>(c.windows->setupForm());
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->passwordLocked());
    EXPECT_FALSE(c.windows->mainWindow()->isEnabled());
}

void dimRoom(Client &c)
{
    ASSERT_TRUE(waitUntil([&] { return c.user("Tester") != nullptr; }));
    const connection::RoomUserRec &me = *c.user("Tester");
    // An opaque face pixel of the built-in AV I wear; black at alpha 155 leaves 100/255 of it.
    const QPoint at(me.x + 112, me.y + 70);
    const QRgb face = shell::builtInAvPicture().pixel(112, 70) | 0xFF000000u;
    // The undimmed face must be seen first, so that the later match is known to come from the
    // dimming.
    ASSERT_TRUE(waitUntil([&] { return c.shown(at) == face; }));
    c.server.inject("Bob", "[DIM ROOM  ]", "100");
    EXPECT_TRUE(waitUntil([&] {
        const QRgb now = c.shown(at);
        // Each channel may differ by 2 to allow for rounding. A face value of 200 gives 200 * 100
        // / 255 = 78, so 76 to 80 passes.
        return std::abs(qRed(now) - qRed(face) * 100 / 255) <= 2 && std::abs(qGreen(now) - qGreen(face) * 100 / 255) <= 2
               && std::abs(qBlue(now) - qBlue(face) * 100 / 255) <= 2;
    }));
}

void toolWindowLink(Client &c)
{
    QWidget *setup = c.windows->setupForm();
    // Hidden first, so that being visible afterwards can only come from the link.
    setup->hide();
    c.client->parts().links->dispatchUrl("wo:o");
    EXPECT_TRUE(setup->isVisible());
}

void firstStartPropSet(Client &c)
{
    // QFileInfo::size() is 0 for a file that does not exist, so this one check covers both a
    // missing and an empty file.
    EXPECT_TRUE(QFileInfo(c.dir.file(QString::fromLatin1(names::kDefaultPropSetFile))).size() > 0);
}

void connectWithoutAnAvId(Client &c)
{
    ASSERT_TRUE(QFile::remove(c.dir.file("defaultAV.prp")));
    QWidget *form = c.windows->window("ConnectForm");
    ASSERT_NE(form, nullptr);
    const std::pair<const char *, QString> fields[] = {
        {"NameEdit", QStringLiteral("Tester")}, {"ServerEdit", QStringLiteral("127.0.0.1")},
        {"PortEdit", QString::number(c.server.port())}};
    for (const auto &[name, value] : fields) {
        auto *edit = form->findChild<QLineEdit *>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(value);
    }
    auto *connect = form->findChild<QAbstractButton *>(QStringLiteral("ConnectSpeedButton"));
    ASSERT_NE(connect, nullptr);
    connect->click();
    ASSERT_TRUE(waitUntil([&] { return c.server.signOns() == 1; }));
    // The two last checks look for things that must not happen and would pass at once on an idle
    // client, so the login and a round trip have to be complete first.
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("Tester has just logged in")); }));
    c.roundTrip();
    EXPECT_FALSE(c.anySent([](const QByteArray &l) { return l.startsWith("[MYAVFRAMES]") && l.endsWith("N000|"); }));
    EXPECT_FALSE(QFileInfo::exists(c.dir.file("Cache/.prp")));
}

// The names become part of the GoogleTest test names, so they must be unique and made of letters
// and digits. An empty pair of braces leaves the first step unset.
const Case kCases[] = {
    {"PasswordedRoom", {}, passwordedRoom},
    {"NewUser",
     [](Client &c) {
         c.server.scriptRefusal(test::TestServer::Refusal::NewUser);
         c.inputAnswer = QByteArray("Neo");
     },
     newUser},
    {"ReconnectAfterARename",
     [](Client &c) {
         c.userName = "Alice";
         test::TestServer::Options lady;
         lady.greetingPrefix = "Lady ";
         c.server.setOptions(lady);
     },
     reconnectAfterARename},
    {"GreetingTitleAndMediaFolder", {}, greetingTitleAndMediaFolder},
    {"ProfileOff", {}, [](Client &c) { profileRequest(c, false); }},
    {"ProfileOn", {}, [](Client &c) { profileRequest(c, true); }},
    {"ParentalLockThirdWrongAnswer",
     [](Client &c) {
         c.settings = "HARDWARE=" + shell::hashPassword("secret", 1000) + "\r\n";
         c.inputAnswer = QByteArray("wrong");
         // This client never signs on, so the start must not wait for it.
         c.awaitSignOn = false;
         // The check's halt count stays at 0 unless the client is given this object.
         c.adjustOptions = [&c](app::ClientOptions &o) { o.exit = &c.exit; };
     },
     parentalLockFails},
    {"DimRoom", {}, dimRoom},
    {"ToolWindowLink", {}, toolWindowLink},
    {"FirstStartPropSet", {}, firstStartPropSet},
    {"ConnectWithoutAnAvId",
     [](Client &c) {
         c.signOnAtStart = false;
         c.beforeStart = [](app::Client &client) { client.settings().setText(Setting::ArrivalAVMacro, ""); };
     },
     connectWithoutAnAvId},
};

class RunningClientCase : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(RunningClientCase, HappensInTheRunningClient)
{
    Client c;
    if (GetParam().prepare)
        GetParam().prepare(c);
    // A fatal assertion inside start() only returns from start(). The macro also ends this test,
    // so the check never runs on a half-started client.
    ASSERT_NO_FATAL_FAILURE(c.start());
    GetParam().check(c);
}

INSTANTIATE_TEST_SUITE_P(Table, RunningClientCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// The script library reaches the chat log, the connection, the room view, the room, the users, the
// session, the windows' facts and the room's media of the running client: none of them is unset.
TEST(RunningClientScripts, TheScriptLibrarysServicesAreAllSet)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    const scripting::HostServices &hs = *c.client->parts().scriptServices;
    EXPECT_NE(hs.chat, nullptr);
    EXPECT_NE(hs.sender, nullptr);
    EXPECT_NE(hs.room, nullptr);
    EXPECT_NE(hs.currentRoom, nullptr);
    EXPECT_NE(hs.users, nullptr);
    EXPECT_NE(hs.session, nullptr);
    EXPECT_NE(hs.client, nullptr);
    EXPECT_NE(hs.media, nullptr);
}
