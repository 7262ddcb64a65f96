// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/commands/help_commands.h"

#include "room/frame_composer.h"
#include "support/fakes/command_fixture.h"
#include "support/fakes/manual_timers.h"
#include "support/fakes/recording_frame_host.h"
#include "support/fakes/recording_spot_target.h"

#include <gtest/gtest.h>

using qo::shell::HelpCommands;

namespace {

// Runs help commands through the command fixture and compares the lines they write back.
// HelpFixture builds HelpCommands on a frame composer fed with fakes and makes slot 0 the local
// user, whose staff flag setStaff() switches. The tests then use lines() to fetch the index,
// single topics or the full list. The staff flag decides whether the staff lines are among them.
struct HelpFixture : qo::test::CommandFixture {
    qo::test::ManualTimers timers;
    qo::test::RecordingFrameHost host;
    qo::test::TestRoomEditor editor;
    qo::test::RecordingSpotTarget spots{c.room};
    // Members are built in the order they are declared, so the fakes must stay above the composer
    // that takes them, and the composer above help.
    qo::room::FrameComposer frame{c.users, c.room, c.local, timers, c.chat, host, editor, spots};
    HelpCommands help{ctx, frame};

    HelpFixture()
    {
        // setStaff() writes to slot 0, so my own index has to name that slot for the flag to
        // count.
        c.users.setLastUserIndex(0);
        c.users.setMyUserIndex(0);
    }
    void setStaff(bool on) { c.users[0].staff = on ? 1 : 0; }
    QList<QByteArray> lines(const QByteArray &line)
    {
        // The tests rely on getting the output of this one command and nothing older: the same
        // fixture yields 8 lines, then 11, then 8 again.
        run(help, line);
        return said();
    }
};

bool hasLine(const QList<QByteArray> &lines, const QByteArray &line)
{
    return lines.contains(line);
}

} // namespace

TEST(HelpCommands, IndexOnlyForTheBareCommandWithStaffLinesForStaff)
{
    HelpFixture f;
    const QList<QByteArray> user = f.lines("'HELP");
    ASSERT_EQ(user.size(), 8);
    EXPECT_EQ(user.front(), "  Available Text Box Command Topics");
    EXPECT_EQ(user.back(), "   HELP USERS - Lists USERS related commands.");
    EXPECT_FALSE(hasLine(user, "   HELP MODS - Lists MODERATION commands."));

    f.setStaff(true);
    // Either quote mark starts a command, and the letters may be in lower case.
    const QList<QByteArray> staff = f.lines("`help");
    ASSERT_EQ(staff.size(), 11);
    // The three staff lines take places 7 to 9 of 11, which leaves one line after them.
    EXPECT_EQ(staff[7], "   HELP MODS - Lists MODERATION commands.");
    EXPECT_EQ(staff[8], "   HELP STAFF - Lists AUTHORING commands.");
    EXPECT_EQ(staff[9], "   HELP ADMIN - Lists ADMIN commands.");

    // Without a slot of my own there is no staff flag to read.
    f.c.users.setMyUserIndex(30);
    // Slot 0 still has its staff flag set, so the drop from 11 lines to 8 comes from the index
    // alone.
    EXPECT_EQ(f.lines("'HELP").size(), 8);
    f.c.users.setMyUserIndex(-1);
    EXPECT_EQ(f.lines("'HELP").size(), 8);
}

TEST(HelpCommands, TopicsFromPositionSevenAndAllInTableOrder)
{
    HelpFixture f;
    struct Case {
        QByteArray line;
        QByteArray first; // "" when nothing is written
    };
    // Counting the quote mark as position 1, HELP fills 2 to 5 and the topic starts at 7.
    // "'HELPCHAT" therefore has "HAT" there and finds nothing, while "CHATTY" still matches
    // because it begins with CHAT.
    const Case cases[] = {
        {"'HELP chat", "   PAGE <text> - Pages the moderators."},
        {"'HELP CHATTY", "   PAGE <text> - Pages the moderators."},
        {"'HELPCHAT", ""},
        {"'HELPX", ""},
        {"'HELP MODS", ""}, // not staff
        {"'HELP ADMIN", ""},
        {"'HELP ICONS ON", ""},
        {"'HELP AVS", "   NAKED - Takes off all your props."},
        {"'HELP DEBUG", "   DEBUG - Tells the room about your Qo and computer."},
    };
    for (const Case &c : cases) {
        const QList<QByteArray> out = f.lines(c.line);
        // front() must not be called on an empty list, so no output becomes a null array, which Qt
        // treats as equal to "".
        EXPECT_EQ(out.isEmpty() ? QByteArray() : out.front(), c.first) << c.line.constData();
    }
    EXPECT_TRUE(f.frame.helpScreenShown());

    // ALL on three characters: ALLX lists everything the user may see, topics in order.
    const QList<QByteArray> all = f.lines("'HELP ALLX");
    const QList<QByteArray> again = f.lines("'help all");
    EXPECT_EQ(all, again);
    // indexOf() gives -1 for a missing line. As chat has to be 0 and the other two have to rise
    // from there, the comparisons below also fail when a line is absent.
    const qsizetype chat = all.indexOf("   PAGE <text> - Pages the moderators.");
    const qsizetype effects = all.indexOf("   CIRCLE <blob name> - Makes a circle of blobs where you point.");
    const qsizetype debug = all.indexOf("   DEBUGD - Tells the room your directory settings.");
    EXPECT_EQ(chat, 0);
    EXPECT_LT(chat, effects);
    EXPECT_LT(effects, debug);
    EXPECT_FALSE(hasLine(all, "   BADGE <#> - Selects badge 0-9 (0=off, 1-9 = colors)."));
    EXPECT_EQ(all.back(), "   DEBUG SERVER - Shows the server's information.");

    f.setStaff(true);
    // The staff topics come after the ones for everybody: the list ended with DEBUG SERVER before
    // and now ends with BADGE.
    const QList<QByteArray> staff = f.lines("'HELP ALL");
    EXPECT_EQ(staff.back(), "   BADGE <#> - Selects badge 0-9 (0=off, 1-9 = colors).");
    EXPECT_GT(staff.size(), all.size());
    EXPECT_EQ(f.lines("'HELP MODS").front(), "   KICK <name> - Disconnects a user.");
}

TEST(HelpCommands, QuotedLinesVerbatim)
{
    HelpFixture f;
    // The BADGE line quoted below is listed for staff and hidden from other users, so the flag
    // must be on before the list is fetched.
    f.setStaff(true);
    const QList<QByteArray> all = f.lines("'HELP ALL");
    // Whole lines are compared, so indentation, double spaces and spellings such as "doesnt" are
    // part of what must not change.
    for (const char *line : {
             "   SCRIPT <scriptname> - executes a script EX: 'script myscript (NOT 'script myscript.pas).",
             "   HEART <blob name> <blob name> <blob name> <blob name> - Makes a heart where you point from 1 to 4 "
             "blobs. (omit \".blb\" from the names).",
             "       Usage:   FLYN <blob name>, FLYS <blob name>, FLYE <blob name>, FLYW <blob name>.",
             "   SETNAMEY <Y> - Sets your name location(0-130).",
             "   SETTALKXY <X>,<Y> - Sets your talk location(0-224,0-224).",
             "   BADGE <#> - Selects badge 0-9 (0=off, 1-9 = colors).",
             "   CLEARDLS - clears the download buffers (use if a prop doesnt fully DL).",
         })
        EXPECT_TRUE(hasLine(all, line)) << line;
    const auto tilde = std::find_if(all.begin(), all.end(), [](const QByteArray &l) { return l.startsWith("   ~<text>"); });
    // An ASSERT is needed here, since it leaves the test before the end iterator is dereferenced
    // below.
    ASSERT_NE(tilde, all.end());
    EXPECT_TRUE(tilde->contains("\"speaking\""));
    EXPECT_TRUE(tilde->contains("MyTalk.pas"));
}
