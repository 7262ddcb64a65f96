// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/commands/staff_commands.h"

#include "support/fakes/command_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using qo::shell::kNotAuthorizedLine;
using qo::shell::StaffCommands;

namespace qo::test {

// Runs staff command lines against recording fakes and checks what each one sends, says in chat
// and asks. Plain flags stand for the caller's rights, and the fixture supplies a connected
// session in a room named Lobby. Reading sent or said empties that record, so in a test with
// several commands each check sees what came since the last one. The tables build a new fixture
// per row, which keeps output and rights from leaking between rows.
class FakeRights : public qo::shell::StaffRights {
public:
    bool moderation() const override { return mod; }
    bool authoring() const override { return author; }
    bool administrator() const override { return admin; }
    bool empowered() const override { return power; }
    void setMyBadge(int b) override { badge = b; }
    // Reads the badge at the time of the call, so a row expecting CIPHER7 also proves the number
    // was set before the text was fetched; the other order would give CIPHER-1.
    QByteArray staffText() const override { return "CIPHER" + QByteArray::number(badge); }
    bool mod = false, author = false, admin = false, power = false;
    int badge = -1;
};

struct StaffFixture : qo::test::CommandFixture {
    FakeRights rights;
    // Must stay below rights: members are built in declaration order and this one is handed
    // rights, while ctx already exists in the base.
    StaffCommands staff{ctx, rights};

    StaffFixture()
    {
        c.session.connected = true;
        c.room.setName("Lobby");
    }
    void all(bool on) { rights.mod = rights.author = rights.admin = rights.power = on; }
};

} // namespace qo::test

using qo::test::StaffFixture;

TEST(StaffCommands, RowsWithRightsTable)
{
    struct Case {
        QByteArray line;
        QList<QByteArray> sent, said;
    };
    // Tags hold ten characters between the brackets, so KICK is padded and UNSCRIPTGAG loses its
    // last letter. In the gag rows the character after the command word is dropped as the
    // separator, whatever it is: GAGbob gags ob. Numbers are read leniently: 12x counts as 12, -5
    // is raised to 0, x gives badge 0, and UPLIST without a number sends 1.
    const Case cases[] = {
        {"'KICK bob", {"[KICK      ] bob"}, {"You have kicked bob"}},
        {"'KICK", {}, {}},
        {"'KICK ", {}, {}},
        {"'GAGbob", {"[GAG       ] ob"}, {"You have gagged ob"}},
        {"'AVGAG bob", {"[PROPGAG   ] bob"}, {"You have AV gagged bob"}},
        {"'UNSCRIPTGAG bob", {"[UNSCRIPTGA] bob"}, {"You have un script gagged bob"}},
        {"'UNWHISPERGAG bob", {"[UNWHISPERG] bob"}, {"You have un whisper gagged bob"}},
        {"'SOUNDGAG bob", {"[SOUNDGAG  ] bob"}, {"You have sound gagged bob"}},
        {"'ROOMGAG bob", {"[ROOMGAG   ] bob"}, {"You have room gagged bob"}},
        {"'unkill Bob Two", {"[UNKILL    ] Bob Two"}, {"You have un killed Bob Two"}},
        {"'USERSTATS jo", {"[USER STATS]jo"}, {}},
        {"'LISTSTAFF", {"[STAFF LIST]"}, {}},
        {"'PURGE CACHE 30", {"[PURGECACHE] 30"}, {}},
        {"'SYSMSG  hello  ", {"[SYSMESSAGE]hello"}, {}},
        {"'ROOMCOUNTER 12x", {"[ROOMCOUNT=]Lobby|12"}, {}},
        {"'ROOMCOUNTER -5", {"[ROOMCOUNT=]Lobby|0"}, {}},
        {"'PASSWORDS", {"[LISTPSWRDS]"}, {}},
        {"'USAGE", {"[USAGECOUNT]"}, {}},
        {"'WHATNUMBER Lobby", {"[WHAT ROOM#] Lobby"}, {}},
        {"'UPLIST", {"[MOVEROOMUP]1"}, {}},
        {"'DNLIST 3", {"[MOVEROOMDN]3"}, {}},
        {"'SHUTDOWN", {"[SHUTITDOWN]"}, {"Shutdown command sent"}},
        {"'RESTART", {"[RESTARTQOS]"}, {"Restart command sent"}},
        {"'BADGE 7", {"[REPOWERUP ]CIPHER7"}, {}},
        {"'BADGE x", {"[REPOWERUP ]CIPHER0"}, {}},
        {"'BADGE", {}, {}},
    };
    for (const Case &k : cases) {
        StaffFixture f;
        f.all(true);
        f.run(f.staff, k.line);
        EXPECT_EQ(f.sent(), k.sent) << k.line.constData();
        EXPECT_EQ(f.said(), k.said) << k.line.constData();
    }
}

TEST(StaffCommands, WithoutRightsModerationAndServerControlSaySo)
{
    struct Case {
        QByteArray line;
        QList<QByteArray> said;
    };
    // KICK without a name gets silence rather than the refusal, just as it does with full rights;
    // the five rows after it are dropped without a reply.
    const Case cases[] = {
        {"'KICK bob", {kNotAuthorizedLine}},
        {"'WHISPERGAG bob", {kNotAuthorizedLine}},
        {"'SHUTDOWN", {kNotAuthorizedLine}},
        {"'RESTART", {kNotAuthorizedLine}},
        {"'KICK", {}},
        {"'USERSTATS jo", {}},
        {"'BASEURL", {}},
        {"'DELROOM", {}},
        {"'BADGE 3", {}},
        {"'UPLIST", {}},
    };
    for (const Case &k : cases) {
        StaffFixture f;
        f.run(f.staff, k.line);
        EXPECT_TRUE(f.sent().isEmpty()) << k.line.constData();
        EXPECT_EQ(f.said(), k.said) << k.line.constData();
        // DELROOM is turned away before its question is put.
        EXPECT_TRUE(f.prompts.asked.isEmpty());
    }
    // Administration needs moderation rights, not the admin icon alone.
    StaffFixture f;
    f.rights.admin = true;
    f.run(f.staff, "'USAGE");
    EXPECT_TRUE(f.sent().isEmpty());
    // The admin icon alone runs server control; moderation rights alone do not.
    f.run(f.staff, "'SHUTDOWN");
    EXPECT_EQ(f.sent(), QList<QByteArray>{"[SHUTITDOWN]"});
}

TEST(StaffCommands, JailDirUpdateAndBaseUrlGoThroughTheTick)
{
    StaffFixture f;
    f.all(true);
    f.c.session.mediaBaseUrl = "http://media.example/";
    f.run(f.staff, "'JAIL bob");
    f.run(f.staff, "'DIRUPDATE");
    f.run(f.staff, "'BASEURL");
    // JAIL leaves a name and DIRUPDATE a flag in the tick requests instead of sending; JAIL still
    // says its line at once.
    EXPECT_TRUE(f.sent().isEmpty());
    EXPECT_EQ(f.c.tick.pendingJailName, "bob");
    EXPECT_TRUE(f.c.tick.updateDirsPending);
    EXPECT_EQ(f.said(), (QList<QByteArray>{"You have jailed bob", "BaseURL= http://media.example/"}));
    // UNJAIL is a row of its own and sends at once.
    f.run(f.staff, "'UNJAIL bob");
    EXPECT_EQ(f.sent(), QList<QByteArray>{"[UNTIME OUT] bob"});
}

TEST(StaffCommands, DeletionsAskAndKeepTheBlank)
{
    StaffFixture f;
    f.all(true);
    // Answers are used in order, so the plain DELROOM, asked second, gets the no and is missing
    // from what was sent.
    f.prompts.yesNo = {true, false, true};
    f.run(f.staff, "'DELROOM# 5");
    f.run(f.staff, "'DELROOM");
    f.run(f.staff, "'DELROOM#5");
    EXPECT_EQ(f.prompts.asked, (QStringList{"Are you sure you want to delete room#  5",
                                            "Are you sure you want to delete the room?",
                                            "Are you sure you want to delete room# 5"}));
    EXPECT_EQ(f.sent(), (QList<QByteArray>{"[DELETE RM#] 5", "[DELETE RM#]5"}));

}

TEST(StaffCommands, AnswerAfterARoomChangeOrSignOffSendsNothing)
{
    // The question's own event loop may see the room change or the connection end.
    struct ChangingPrompts : qo::test::ScriptedPrompts {
        std::function<void()> meanwhile;
        bool askYesNo(const QString &q) override
        {
            meanwhile();
            // Called to record the question; its scripted answer is ignored and yes is returned,
            // so a declined question cannot explain why nothing was sent.
            ScriptedPrompts::askYesNo(q);
            return true;
        }
    };
    // The second change leaves connected true, so checking that flag after the answer is not
    // enough: the command has to notice the new generation too.
    const std::function<void(qo::test::StaffFixture &)> changes[] = {
        [](qo::test::StaffFixture &f) { f.c.users.myRoomNumber = 9; },
        [](qo::test::StaffFixture &f) { ++f.c.session.connectGeneration; },
        [](qo::test::StaffFixture &f) { f.c.session.connected = false; },
    };
    for (const auto &change : changes) {
        qo::test::StaffFixture f;
        f.all(true);
        ChangingPrompts prompts;
        prompts.meanwhile = [&] { change(f); };
        // The fixture's own staff object is bound to the plain prompts, so another is built over
        // the same client state with these.
        qo::shell::CommandContext ctx{f.c.ctx, prompts, f.desktop};
        StaffCommands staff(ctx, f.rights);
        QByteArray line = "'DELROOM";
        staff.run(line);
        EXPECT_EQ(prompts.asked.size(), 1);
        EXPECT_TRUE(f.sent().isEmpty());
    }
}
