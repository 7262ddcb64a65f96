// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/staff_tags.h"

#include "connection/room_reset.h"
#include "support/fakes/context_fixture.h"
#include "test_server.h"

#include <gtest/gtest.h>

using namespace qo::connection;
using qo::test::RecordingChatLog;
using qo::test::TestServer;

namespace {

// The staff windows: enabled controls, sign-offs and settings refreshes counted.
class RecordingStaffWindows : public StaffWindows {
public:
    void enableStaffControl(StaffControl c) override { enabled.append(c); }
    void signOff() override { ++disconnects; }
    void serverSettingsChanged() override { ++refreshes; }
    QList<StaffControl> enabled;
    int disconnects = 0, refreshes = 0;
};

struct Fixture {
    qo::test::ContextFixture c;
    StaffState staff;
    ServerSettingsModel settings;
    RecordingStaffWindows windows;
    SessionState &session = c.session;
    RecordingChatLog &chat = c.chat;
    RoomUsers &users = c.users;
    QList<StaffControl> &enabled = windows.enabled;
    int &disconnects = windows.disconnects;
    int &redraws = c.view.redraws;
    LineDispatcher dispatcher{c.ctx};
    StaffTags tags{c.ctx, staff, settings, c.view, windows};

    Fixture()
    {
        tags.install(dispatcher);
        users.myName = "Me";
        users[0].setName("Other");
        users[1].setName("Me");
        users.setLastUserIndex(1);
        users.setMyUserIndex(1);
    }
    void line(const QByteArray &sender, const char *tag, const QByteArray &payload = {})
    {
        dispatcher.processServerLine(TestServer::frame(sender, tag, payload));
    }
};

} // namespace

TEST(StaffTags, EmpowerOnlyMeWhenTheSlotHoldsMyName)
{
    Fixture f;
    f.line("Other", "[EMPOWERED ]", "3");
    EXPECT_EQ(f.users[0].staff, 1);
    EXPECT_EQ(f.users[0].badge, 3);
    EXPECT_FALSE(f.staff.empowered);

    // A stale index pointing at another user's slot must not empower me.
    f.users.setMyUserIndex(0);
    f.line("Other", "[EMPOWERED ]", "4");
    EXPECT_FALSE(f.staff.empowered);

    f.users.setMyUserIndex(1);
    f.line("Me", "[EMPOWERED ]", "7x");
    EXPECT_TRUE(f.staff.empowered);
    EXPECT_EQ(f.staff.myBadge, 7);
    f.line("Me", "[REPOWER UP]", "abc");
    EXPECT_EQ(f.users[1].badge, 0);
    EXPECT_TRUE(f.staff.empowered);
    f.line("Me", "[NEMPOWERED]");
    EXPECT_FALSE(f.staff.empowered);
    EXPECT_EQ(f.staff.myBadge, 0);
    EXPECT_EQ(f.users[1].staff, 0);
}

TEST(StaffTags, PowersOnlyEnableControls)
{
    Fixture f;
    f.line(" ", "[MODERATOR ]");
    f.line(" ", "[ADMINISTER]");
    f.line(" ", "[CARPENTER ]");
    f.line(" ", "[SECLEVEL= ]", "50");
    EXPECT_EQ(f.enabled, (QList<StaffControl>{StaffControl::ModerationMenus, StaffControl::ToolBandB,
                                              StaffControl::AdminIcon, StaffControl::ToolBandB,
                                              StaffControl::AuthorIcon, StaffControl::RoomMoveToolBand}));
    EXPECT_EQ(f.session.secLevel, "50");
}

TEST(StaffTags, EveryNoticeWritesItsText)
{
    for (const NoticeRow &row : kNoticeRows) {
        Fixture f;
        f.session.reconnectAttempts = 3;
        f.line(" ", row.tag.data(), "ignored");
        ASSERT_EQ(f.chat.lines.size(), 1) << row.tag;
        EXPECT_EQ(f.chat.lines[0], QByteArray(row.text.data(), row.text.size()));
        const bool leaving = row.effect == NoticeEffect::Kicked || row.effect == NoticeEffect::Killed;
        EXPECT_EQ(f.session.disconnectExpected.load(), leaving) << row.tag;
        EXPECT_EQ(f.session.reconnectAttempts, leaving ? 0 : 3) << row.tag;
        EXPECT_EQ(f.disconnects, row.effect == NoticeEffect::Kicked ? 1 : 0) << row.tag;
    }
    EXPECT_EQ(kNoticeRows.size(), 26u);
}

TEST(StaffTags, PinNoticesSetThePinnedFlag)
{
    Fixture f;
    f.line(" ", "[PINNED YOU]");
    EXPECT_TRUE(f.staff.iAmPinned);
    f.line(" ", "[UN PINNED ]");
    EXPECT_FALSE(f.staff.iAmPinned);
    EXPECT_EQ(f.redraws, 2);
}

TEST(StaffTags, UsageLinesAppendThePayload)
{
    Fixture f;
    f.line(" ", "[CACHEUSAGE]", "12 MB");
    f.line(" ", "[TOTALUSAGE]", "99");
    EXPECT_EQ(f.chat.lines, (QList<QByteArray>{"Scache usage: 12 MB", "Total usage: 99"}));
}

TEST(StaffTags, SettingsLinesFillTheModel)
{
    Fixture f;
    f.line(" ", "[SERVERNAME]", "YMy Server");
    f.line(" ", "[DIR SERVER]", "Nhost");
    f.line(" ", "[DIRSERVER2]", "two");
    f.line(" ", "[DIRSERVER3]", "three");
    f.line(" ", "[DIRPIC URL]", "Yhttp://pic");
    f.line(" ", "[DIRDESCURL]", "yhttp://desc");
    f.line(" ", "[SETQOPORTS]", "[example.org]7000,8080");
    f.line(" ", "[SET UPAGES]", "ON");
    f.line(" ", "[SETULPAGES]", "OFF");
    f.line(" ", "[SERVER PIN]", "pinprop");
    f.line(" ", "[BASE URL  ]", "http://base");
    f.line(" ", "[ADIRSERVER]", "N");
    f.line(" ", "[SET ADMIN ]", "[50]keeper");
    f.line(" ", "[SET MEMBER]", "[1]");
    const auto &s = f.settings;
    EXPECT_TRUE(s.srPrivateServerCheckBox);
    EXPECT_EQ(s.chatNameEdit, "My_Server");
    EXPECT_FALSE(s.logDirUpdates);
    EXPECT_EQ(s.dirServerEdit1, "host");
    EXPECT_EQ(s.dirServerEdit2, "two");
    EXPECT_EQ(s.dirServerEdit3, "three");
    EXPECT_TRUE(s.adultServer);
    EXPECT_EQ(s.picUrlEdit, "http://pic");
    EXPECT_FALSE(s.autoDetectIpCheckBox); // only "Y" exactly checks
    EXPECT_EQ(s.descUrlEdit, "http://desc");
    EXPECT_EQ(s.sDomainEdit, "example.org");
    EXPECT_EQ(s.sPortEdit, "7000");
    EXPECT_EQ(s.sMediaPortEdit, "8080");
    EXPECT_TRUE(s.srArrivalPageCheckBox);
    EXPECT_FALSE(s.exitPages);
    EXPECT_EQ(s.srPinProp, "pinprop");
    EXPECT_EQ(s.srBaseUrl, "http://base");
    EXPECT_FALSE(s.actAsADirServer);
    EXPECT_EQ(s.roles[static_cast<int>(Role::Administrator)].secLevel, "50");
    EXPECT_EQ(s.roles[static_cast<int>(Role::Administrator)].handle, "keeper");
    EXPECT_EQ(s.roles[static_cast<int>(Role::Member)].secLevel, "1");
    EXPECT_TRUE(s.roles[static_cast<int>(Role::Member)].handle.isEmpty());
    // The media address line is another tag and leaves the model alone.
    EXPECT_TRUE(f.session.mediaBaseUrl.isEmpty());
    // Each line that wrote the model asked the administration window to read it again.
    EXPECT_EQ(f.windows.refreshes, 14);
}

// Each role line fills its own pair of edits; "[BASE URL= ]" is the media address, not the
// settings line "[BASE URL  ]"; any "[ADIRSERVER]" payload but "N" checks the box.
TEST(StaffTags, RoleLinesAndLookAlikeTags)
{
    const std::pair<const char *, Role> roles[] = {
        {"[SET OWNER ]", Role::Owner}, {"[SET ADMIN ]", Role::Administrator}, {"[SET AUTHOR]", Role::Author},
        {"[SET MODRTR]", Role::Moderator}, {"[SET HOST  ]", Role::Host},     {"[SET MEMBER]", Role::Member},
    };
    Fixture f;
    for (const auto &[tag, role] : roles)
        f.line(" ", tag, "[" + QByteArray::number(static_cast<int>(role) + 10) + "]name" + tag[5]);
    for (const auto &[tag, role] : roles) {
        const RoleSetting &r = f.settings.roles[static_cast<std::size_t>(role)];
        EXPECT_EQ(r.secLevel, QByteArray::number(static_cast<int>(role) + 10)) << tag;
        EXPECT_EQ(r.handle, QByteArray("name") + tag[5]) << tag;
    }

    f.line(" ", "[BASE URL= ]", "http://media");
    EXPECT_TRUE(f.settings.srBaseUrl.isEmpty());
    f.line(" ", "[BASE URL  ]", "http://base");
    EXPECT_EQ(f.settings.srBaseUrl, "http://base");

    for (const char *payload : {"Y", "", "n"}) {
        f.settings.actAsADirServer = false;
        f.line(" ", "[ADIRSERVER]", payload);
        EXPECT_TRUE(f.settings.actAsADirServer) << payload;
    }
}

TEST(StaffTags, MalformedSettingsChangeNothing)
{
    Fixture f;
    f.settings.srArrivalPageCheckBox = true;
    f.settings.sPortEdit = "1";
    f.settings.roles[0] = {"9", "old"};
    f.line(" ", "[SET UPAGES]", "off");
    f.line(" ", "[SETULPAGES]", "on");
    f.line(" ", "[SET UPAGES]", "OFF ");
    f.line(" ", "[SETQOPORTS]", "[host]7000");
    f.line(" ", "[SETQOPORTS]", "host]7000,1");
    f.line(" ", "[SET OWNER ]", "50]x");
    f.line(" ", "[SET OWNER ]", "[50 x");
    EXPECT_TRUE(f.settings.srArrivalPageCheckBox);
    EXPECT_FALSE(f.settings.exitPages);
    EXPECT_EQ(f.settings.sPortEdit, "1");
    EXPECT_TRUE(f.settings.sDomainEdit.isEmpty());
    EXPECT_EQ(f.settings.roles[0].handle, "old");
}
