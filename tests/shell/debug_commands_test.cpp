// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/commands/debug_commands.h"

#include "avatars/prop_record.h"
#include "common/settings_store.h"
#include "support/fakes/command_fixture.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

using qo::Setting;
using qo::shell::DebugCommands;

namespace {

// Runs DebugCommands inside the command fixture against an environment of fixed facts, so that
// report lines can be compared byte for byte. A test prepares settings, the user table or files in
// a temporary folder, runs a typed line, and then looks at three results: the copy that run()
// returns, the lines sent to the server and the lines said locally. Reading the sent lines also
// empties them, so each check sees just what came after the previous read.
class FakeEnvironment : public qo::shell::DebugEnvironment {
public:
    void setRunInDebugMode(bool on) override { debugMode = on; }
    // The slash is added here because TempAppDir gives the path without one, and the report prints
    // the folder with its closing slash.
    QString appDir() const override { return dir + QLatin1Char('/'); }
    QString activePropSetFile() const override { return QStringLiteral("mine.vps"); }
    double clientVersion() const override { return 1.0; }
    qo::platform::KernelVersion kernel() const override { return {6, 1}; }
    qo::shell::DisplayFacts screen() const override { return {1920, 1080, 24, 96}; }
    qo::platform::MemoryStatus memory() const override
    {
        // 16 << 30 and 3 << 30 bytes are 16,384 and 3,072 megabytes, the two figures that the RAM
        // line prints with thousands separators, followed by 81%.
        return {std::uint64_t(16) << 30, std::uint64_t(3) << 30, 81, true};
    }
    // Lies 50,000,000 bytes above the available memory given by memory(), so the difference
    // between the two is positive and the same in every run.
    std::uint64_t startupAvailPhys() const override { return (std::uint64_t(3) << 30) + 50'000'000; }
    QByteArray animStatusText() const override { return "Anim[0]"; }
    QByteArray qocHandler() const override { return "\"/opt/qo/qo\" %u"; }
    int utcOffsetSeconds() const override { return offset; }
    bool webSpotsAllowed() const override { return webSpots; }

    QString dir;
    bool debugMode = false;
    int offset = 3600;
    bool webSpots = false;
};

struct DebugFixture : qo::test::CommandFixture {
    qo::test::TempAppDir dir;
    // Declared before debug because members are built in this order and debug is handed env.
    FakeEnvironment env;
    DebugCommands debug{ctx, env};

    DebugFixture() { env.dir = dir.path(); }
    QList<QByteArray> saidToRoom()
    {
        QList<QByteArray> out;
        for (const QByteArray &l : sent())
            out << (l.startsWith("[ROOMSPEACH];") ? l.mid(12) : "?" + l);
        return out;
    }
};

} // namespace

TEST(DebugCommands, SwitchesAndLocalCountsClearTheCopy)
{
    DebugFixture f;
    EXPECT_TRUE(f.run(f.debug, "'DEBUG ON").isEmpty());
    EXPECT_TRUE(f.env.debugMode);
    f.run(f.debug, "'debug off");
    EXPECT_FALSE(f.env.debugMode);
    f.run(f.debug, "'DEBUG1");
    EXPECT_TRUE(f.c.local.presenceDebug);
    f.run(f.debug, "'DEBUG0");
    EXPECT_FALSE(f.c.local.presenceDebug);
    EXPECT_TRUE(f.sent().isEmpty());

    // The value is the index of the last user, so 2 means three users: 0, 1 and 2.
    f.c.users.setLastUserIndex(2);
    f.run(f.debug, "'DEBUG#");
    f.c.users.setMyUserIndex(0);
    f.c.users[0].av.frameCount = 1;
    // With one frame and a grid position other than 0, the prop counts as tiled and not as
    // animated, and it is counted once in the total.
    f.c.users[0].av.props[0].setGridPos(5);
    f.run(f.debug, "'DEBUG PROPS");
    EXPECT_EQ(f.said(), (QList<QByteArray>{"3 users in the room.",
                                           "Tiled Props = 1 Animated Props= 0 Total Props= 1"}));
    f.run(f.debug, "'DEBUG SERVER");
    // The command name is padded with blanks to ten characters between the brackets, the same
    // width as ROOMSPEACH.
    EXPECT_EQ(f.sent(), QList<QByteArray>{"[DEBUG     ]"});
}

TEST(DebugCommands, RoomReportsAndWhenThePlainReportRuns)
{
    DebugFixture f;
    f.c.users.setLastUserIndex(1);
    f.c.users[0].setName("alice");
    f.c.users[0].x = 10;
    f.c.users[0].y = 20;
    f.c.users[1].setName("Bob");
    // An empty copy shows that the user lines were said and the system report did not follow.
    // Names come out in capitals whatever their stored case.
    EXPECT_EQ(f.run(f.debug, "'DEBUGU"), "");
    EXPECT_EQ(f.saidToRoom(), (QList<QByteArray>{";0=ALICE @ 10,20", ";1=BOB @ 0,0"}));

    // An empty table says no user line and so the system report runs.
    f.c.users.setLastUserIndex(-1);
    EXPECT_EQ(f.run(f.debug, "'DEBUGU"), "          ");
    // Four lines are the whole system report; the two user lines were already taken by the read
    // before.
    EXPECT_EQ(f.saidToRoom().size(), 4);

    // No scripts: nothing said, and no report either.
    EXPECT_EQ(f.run(f.debug, "'DEBUGS"), "");
    EXPECT_TRUE(f.sent().isEmpty());
    // Written out of name order and with a foreign extension, so the result shows both the sorting
    // and the limit to .pas files.
    f.dir.write("Scripts/b.pas", "");
    f.dir.write("Scripts/A.pas", "");
    f.dir.write("Scripts/c.txt", "");
    f.run(f.debug, "'DEBUGS");
    EXPECT_EQ(f.saidToRoom(), (QList<QByteArray>{";A.pas", ";b.pas"}));

    f.c.settings.setText(Setting::DirServerEdit, "http://d1");
    f.c.settings.setText(Setting::DirServerEdit2, "http://d2");
    f.c.settings.setText(Setting::DirServerEdit3, "http://d3");
    f.c.settings.setChecked(Setting::ShowServer1, true);
    f.c.settings.setChecked(Setting::ShowServer2, false);
    f.c.settings.setChecked(Setting::ShowServer3, false);
    f.run(f.debug, "'DEBUGD");
    EXPECT_EQ(f.saidToRoom(), (QList<QByteArray>{";Dir Server 1: http://d1", ";Dir Server 2: http://d2",
                                                 ";Dir Server 3: http://d3", ";Dir 1 on, Dir 2 off, Dir 3 off."}));
    f.c.settings.setChecked(Setting::ShowServer3, true);
    f.run(f.debug, "'DEBUGD");
    // The "on" ending for the third server carries a trailing blank that the "off" ending lacks,
    // so the comparison must keep it.
    EXPECT_EQ(f.saidToRoom().back(), ";Dir 1 on, Dir 2 off, Dir 3 on. ");

    // DEBUGP: a missing set is said locally only.
    f.run(f.debug, "'DEBUGP");
    EXPECT_TRUE(f.sent().isEmpty());
    EXPECT_EQ(f.said(), QList<QByteArray>{"Props: mine.vps not found."});
    // The prop count follows from the file size: two records of kSize bytes give "2 props", even
    // though they hold nothing but zeros.
    f.dir.write("mine.vps", QByteArray(2 * qo::avatars::PropRec::kSize, '\0'));
    f.run(f.debug, "'DEBUGP");
    EXPECT_EQ(f.saidToRoom(), QList<QByteArray>{";Props: mine.vps Found, 2 props."});
}

TEST(DebugCommands, SystemReportTexts)
{
    DebugFixture f;
    f.dir.write("Qochat.cfg", "x");
    // The extension is matched in either case, so a.prp and b.PRP together give Props[2], while
    // c.blb counts as a blob.
    f.dir.write("Cache/a.prp", "");
    f.dir.write("Cache/b.PRP", "");
    f.dir.write("Cache/c.blb", "");
    // The unknown suffix X falls through to the same report that plain 'DEBUG gives.
    f.run(f.debug, "'DEBUGX");
    const QList<QByteArray> lines = f.saidToRoom();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], ";Qo 1, Win 6.1, 1920x1080-24bit-96dpi,  Cfg, NoIni, NoSkin");
    EXPECT_EQ(lines[1], ";Props[1] Cache: Props[2] Blobs[1] QORs[0]");
    // The sign of the zone is turned round: an offset of 3600 seconds east of UTC is printed as
    // -1hrs.
    EXPECT_EQ(lines[2], ";RAM Qo[54m] Avail/Phys[3,072/16,384m 81%] TZ[-1hrs] Anim[0]");
    EXPECT_EQ(lines[3], ";Qo Dir: [" + QFile::encodeName(f.dir.path()) + "/] qoc: [\"/opt/qo/qo\" %u]");

    f.env.webSpots = true;
    f.dir.write("Qo.ini", "");
    f.dir.write("Qodefault.skn", "");
    f.run(f.debug, "'DEBUG");
    // With web spots allowed, the line gains ", Web Spots." at its end, while without them it
    // stops after the skin entry with no full stop.
    EXPECT_EQ(f.saidToRoom().front(), ";Qo 1, Win 6.1, 1920x1080-24bit-96dpi,  Cfg, Ini, Skin, Web Spots.");
}

TEST(DebugCommands, HelpersTimeZoneAndVersion)
{
    struct Tz {
        int offset, hours;
    };
    // Part hours are cut toward zero, not rounded: 19800 seconds are 5.5 hours and give -5, and
    // -9000 seconds are -2.5 hours and give 2.
    for (const Tz &t : {Tz{3600, -1}, Tz{-5 * 3600, 5}, Tz{19800, -5}, Tz{-9000, 2}, Tz{0, 0}})
        EXPECT_EQ(qo::shell::timeZoneHours(t.offset), t.hours) << t.offset;
    // Whole versions lose the decimal point altogether, and a long fraction is cut to five digits.
    EXPECT_EQ(qo::shell::versionText(1.0), "1");
    EXPECT_EQ(qo::shell::versionText(1.25), "1.25");
    EXPECT_EQ(qo::shell::versionText(1.0 / 3), "0.33333");
}
