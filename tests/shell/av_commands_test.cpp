// SPDX-License-Identifier: GPL-3.0-or-later
// The AV command family over fakes: Z over and under a user, the toggles, the prop lists, the
// named AV rows and the prop check page with hostile IDs.
#include "shell/commands/av_commands.h"

#include "support/fakes/context_fixture.h"
#include "support/fakes/scripted_prompts.h"
#include "support/temp_app_dir.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

using namespace qo;

namespace {

// Keeps each address it is given and opens nothing, so a test can compare the check page's link
// with the file the command wrote.
class RecordingDesktop : public shell::CommandDesktop {
public:
    void openUrl(const QByteArray &url) override { opened << url; }
    QByteArrayList opened;
};

// All callbacks write into one list, so a test checks which host calls came and in what order.
// None of them changes the user record: after a recorded "naked" the props are still on.
class RecordingAvHost : public shell::AvCommandHost {
public:
    QByteArray appDir() override { return dir; }
    void setShowNames(bool on) override { calls << (on ? "names on" : "names off"); }
    void sendAvChange() override { calls << "av change"; }
    void clickNaked() override { calls << "naked"; }
    void clickSaveAv() override { calls << "save av"; }
    bool hasModerationRights() override { return moderator; }
    // The brackets make stray blanks visible: "'SAVE  my av " must arrive as "save [my av]", with
    // the outer blanks gone and the inner one kept.
    void saveNamedAvMacro(const QByteArray &name) override { calls << "save [" + name + "]"; }
    void wearNamedAvMacro(const QByteArray &name) override { calls << "wear [" + name + "]"; }

    QByteArray dir;
    bool moderator = false;
    QByteArrayList calls;
};

// The context holds references to the fixture's fakes and the commands hold the context, so the
// members must stay in this order: each is built after what it uses.
struct Fixture {
    test::TempAppDir app;
    test::ContextFixture c;
    test::ScriptedPrompts prompts;
    RecordingDesktop desktop;
    shell::CommandContext context{c.ctx, prompts, desktop};
    RecordingAvHost host;
    shell::AvCommands commands{context, host};

    Fixture()
    {
        host.dir = QDir(app.path()).absolutePath().toUtf8() + '/';
        c.session.connected = true;
        c.session.serverAddress = "chat.example";
        c.session.mediaPort = 8090;
        c.users.setLastUserIndex(1);
        c.users.setMyUserIndex(0);
        c.users[0].setName("Alice");
        c.users[1].setName("Bob");
        c.users[0].av.frameCount = 2;
        c.users[0].av.props[0].setId("P1");
        c.users[0].av.props[1].setId("P2");
    }
    // A copy is handed over so the const table line stays as written and can still label a failed
    // case.
    void run(const QByteArray &line)
    {
        QByteArray copy = line;
        commands.run(copy);
    }
};

TEST(AvCommands, OverAndUnderBecomeSetZForAUserInTheRoom)
{
    struct Case {
        QByteArray line;
        // Matters to the OVER and UNDER rows only. SETZ takes its number from the line itself.
        int bobZ;
        QByteArrayList sent;
    };
    // OVER sends Bob's Z plus one and UNDER his Z minus one, held within 0 to 255: 10 gives 11,
    // 255 stays 255 and 0 stays 0. The name matches in any case and with extra blanks around it. A
    // missing or unknown name sends nothing, and SETZ reads the leading digits, so "7x" gives 7.
    const Case cases[] = {
        {"'OVER bob", 10, {"[SET MY Z  ]11"}},
        {"'OVER bob", 255, {"[SET MY Z  ]255"}},
        {"'UNDER bob", 0, {"[SET MY Z  ]0"}},
        {"'UNDER  bob ", 9, {"[SET MY Z  ]8"}},
        {"'OVER", 10, {}},
        {"'OVER ", 10, {}},
        {"'OVER carol", 10, {}},
        {"'SETZ 42", 0, {"[SET MY Z  ]42"}},
        {"'SETZ 7x", 0, {"[SET MY Z  ]7"}},
        {"'SETZ", 0, {}},
    };
    for (const Case &k : cases) {
        Fixture f;
        f.c.users[1].z = k.bobZ;
        f.run(k.line);
        EXPECT_EQ(f.c.sender.lines, k.sent) << k.line.constData();
    }
    // The same kind of line that sends a Z while connected must send nothing without a connection.
    Fixture off;
    off.c.session.connected = false;
    off.run("'SETZ 5");
    EXPECT_TRUE(off.c.sender.lines.isEmpty());
}

TEST(AvCommands, TogglesFollowMyFlags)
{
    struct Case {
        QByteArray line;
        bool flagged;
        QByteArrayList sent;
    };
    // A set flag asks for OFF and a clear one for ON. NORMAL turns off all three, and its lines
    // are compared in order: flip, small, upside down.
    const Case cases[] = {
        {"'FLIP", false, {"[FLIP ON   ]"}},
        {"'FLIP", true, {"[FLIP OFF  ]"}},
        {"'UPSIDE DOWN", false, {"[UPSIDE ON ]"}},
        {"'UPSIDEDOWN", true, {"[UPSIDE OFF]"}},
        {"'SMALL", false, {"[SMALL ON  ]"}},
        {"'SMALL", true, {"[SMALL OFF ]"}},
        {"'NORMAL", true, {"[FLIP OFF  ]", "[SMALL OFF ]", "[UPSIDE OFF]"}},
    };
    for (const Case &k : cases) {
        Fixture f;
        // All three flags get the row's value, so NORMAL finds each of them set and has three
        // lines to send.
        f.c.users[0].flip = f.c.users[0].upsideDown = f.c.users[0].small = k.flagged;
        f.run(k.line);
        EXPECT_EQ(f.c.sender.lines, k.sent) << k.line.constData();
        // Only the server's answer changes my flags.
        EXPECT_EQ(bool(f.c.users[0].flip), k.flagged);
    }
}

TEST(AvCommands, PropListsAndHostRows)
{
    struct Case {
        QByteArray line;
        // Empty lists are compared too, so each row also shows that its command left the other
        // outputs alone.
        QByteArrayList sent, chat, calls;
        // The prop list the command leaves in the tick state instead of handling it at once.
        // FIXMYPROPS both sends the delete line and leaves this list; FINDMYPROPS only leaves the
        // list.
        QByteArray scan;
    };
    const Case cases[] = {
        {"'MYPROPS", {}, {"Your props are: P1|P2|"}, {}, {}},
        {"'MYPROPS2", {}, {"Your props are: "}, {}, {}},
        {"'FINDMYPROPS", {}, {}, {}, "P1|P2|"},
        {"'DELMYPROPS", {"[DELMYPROPS]P1|P2|"}, {}, {}, {}},
        {"'FIXMYPROPS", {"[DELMYPROPS]P1|P2|"}, {}, {}, "P1|P2|"},
        {"'MYPROPPNGS",
         {},
         {"Prop 1 = http://chat.example:8090/[PROP]P1.png", "Prop 2 = http://chat.example:8090/[PROP]P2.png"},
         {},
         {}},
        {"'PROPOFF", {}, {}, {"av change"}, {}},
        {"'NAMES ON", {}, {}, {"names on"}, {}},
        {"'NAMES OFF", {}, {}, {"names off"}, {}},
        {"'SAVEAV", {}, {}, {"save av"}, {}},
        {"'SAVE  my av ", {}, {}, {"save [my av]"}, {}},
        {"'SAVE ", {}, {}, {}, {}},
        {"'WEAR x", {}, {}, {"wear [x]"}, {}},
        {"'NAKED", {}, {}, {"naked"}, {}},
    };
    for (const Case &k : cases) {
        Fixture f;
        f.run(k.line);
        EXPECT_EQ(f.c.sender.lines, k.sent) << k.line.constData();
        EXPECT_EQ(f.c.chat.lines, k.chat) << k.line.constData();
        EXPECT_EQ(f.host.calls, k.calls) << k.line.constData();
        EXPECT_EQ(f.c.tick.pendingPropScan, k.scan) << k.line.constData();
    }
    // PROPOFF takes off the last prop; with one prop left it goes naked instead.
    Fixture f;
    // Two props are worn, so the first call lowers the count to 1 and announces the change. The
    // second finds a single prop and leaves it to the host's naked, which here only records the
    // call; that is why the count is still 1 afterwards.
    f.run("'PROPOFF");
    EXPECT_EQ(f.c.users[0].av.frameCount, 1);
    f.run("'PROPOFF");
    EXPECT_EQ(f.c.users[0].av.frameCount, 1);
    EXPECT_EQ(f.host.calls, (QByteArrayList{"av change", "naked"}));
}

TEST(AvCommands, CheckPageEscapesHostileIdsAndDropsOtherSchemes)
{
    Fixture f;
    // The ID holds the five characters that HTML treats specially, so one prop covers every escape
    // expected below.
    f.c.users[0].av.props[1].setId("<b>\"x'&");
    f.run("'CHECKPROPPNGS");
    const QString path = QDir(f.app.path()).filePath(QStringLiteral("Cache/propcheck.htm"));
    // The expected link is built from the path by QUrl, so characters of the temporary folder's
    // name that need encoding are encoded here as well.
    ASSERT_EQ(f.desktop.opened, QByteArrayList{QUrl::fromLocalFile(path).toEncoded()});
    QFile page(path);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    EXPECT_TRUE(html.startsWith("<html><head></head><body bgcolor=\"999999\"><center><P>Prop#1<br>"));
    // The closing tags show that the whole page was on disk by the time the command returned.
    EXPECT_TRUE(html.endsWith("</center></body></html>"));
    EXPECT_TRUE(html.contains("&lt;b&gt;&quot;x&#39;&amp;<br>"));
    // The page's own "<body" and "<br>" do not contain "<b>", so a match could only come from the
    // ID.
    EXPECT_FALSE(html.contains("<b>"));
    // A media base that is not a web address gets no picture.
    f.c.session.mediaBaseUrl = "javascript:alert(1)//";
    // The ID is still listed in this case; what must be missing is the img tag, since the base is
    // neither http nor https.
    EXPECT_FALSE(shell::propCheckPage(f.c.ctx, false).contains("<img"));
    f.c.session.mediaBaseUrl = "https://media.example";
    EXPECT_TRUE(shell::propCheckPage(f.c.ctx, false).contains("<img src=\"https://media.example:8090/[PROP]P1.png\">"));
    // With moderation rights the room's AVs are listed instead of mine.
    f.c.room.setAvCount(1);
    f.c.room.setRoomAvPropId(1, 2, "R2");
    // The second argument selects the list: true gives the room's AVs, numbered "AV#", false my
    // own props, numbered "Prop#".
    const QByteArray mod = shell::propCheckPage(f.c.ctx, true);
    EXPECT_TRUE(mod.contains("<P>AV#1<br><img src=\"https://media.example:8090/[PROP]R2.png\"><br>R2<br>"));
    EXPECT_FALSE(mod.contains("Prop#"));
}

} // namespace
