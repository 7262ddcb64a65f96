// SPDX-License-Identifier: GPL-3.0-or-later
// The administration window's outgoing lists: the 19 settings lines, the staff line and its
// refusals, and the moderated-user line.
#include "tools/server_admin_lines.h"

#include <gtest/gtest.h>

using namespace qo;
using tools::OutLines;

namespace {

// Checks how server settings, staff rows and moderated users become lines for the server. Each
// builder returns an OutLines holding either the lines to send or one refusal text, so one bad
// field holds back the whole list. A line keeps its tag, payload and failure text apart, and this
// helper joins tag and payload into the text the server would see.
QList<QByteArray> whole(const OutLines &out)
{
    QList<QByteArray> lines;
    for (const tools::OutLine &l : out.lines)
        lines << l.tag + l.payload;
    return lines;
}

} // namespace

TEST(ServerAdminLines, FilterServerNameWorksOnTheWireBytes)
{
    // Bars, brackets, backslashes, control bytes and bytes beyond ASCII each become one
    // underscore, so the length never changes; blanks and tildes pass.
    const struct {
        QByteArray in, out;
    } cases[] = {
        {"", ""},
        {"My|Chat[1]", "My_Chat_1_"},
        {"back\\slash", "back_slash"},
        {"caf\xe9", "caf_"}, // one Windows-1252 byte, one "_"
        {QByteArray("a\x01\x7f~ ", 5), "a__~ "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tools::filterServerName(c.in), c.out) << c.in.constData();
}

TEST(ServerAdminLines, SettingsSaveSendsNineteenLinesInOrder)
{
    connection::ServerSettingsModel s;
    s.srPrivateServerCheckBox = true;
    s.chatNameEdit = "Big|Chat[x]";
    s.sDomainEdit = "chat.example";
    s.sPortEdit = "9998";
    s.sMediaPortEdit = "9999";
    s.actAsADirServer = false;
    s.srBaseUrl = "http://base/";
    s.srArrivalPageCheckBox = true;
    s.exitPages = false;
    // Some flags have no line of their own but lead another field's payload as a letter: see the Y
    // before dir1, the N before pic.jpg and the Y before desc.txt.
    s.logDirUpdates = true;
    s.dirServerEdit1 = "dir1";
    s.dirServerEdit2 = "dir2";
    // An empty address is still sent, as a bare tag, so the count stays at nineteen.
    s.dirServerEdit3 = "";
    s.adultServer = false;
    s.picUrlEdit = "pic.jpg";
    s.autoDetectIpCheckBox = true;
    s.descUrlEdit = "desc.txt";
    s.srPinProp = "12345";
    const char *levels[] = {"100", "90", "50", "40", "20", "0"};
    // Roles go out by index from owner to member, each with its own tag: role 0 gives "[SET OWNER
    // ][100]h0".
    for (int r = 0; r < 6; ++r)
        s.roles[r] = {levels[r], "h" + QByteArray::number(r)};
    const OutLines out = tools::settingsSaveLines(s);
    ASSERT_TRUE(out.refusal.isEmpty());
    const QList<QByteArray> expected = {
        "[SERVERNAME]YBig_Chat_x_",
        "[SETQOPORTS][chat.example]9998,9999",
        "[ADIRSERVER]N",
        "[BASE URL  ]http://base/",
        "[SET UPAGES]ON",
        "[SETULPAGES]OFF",
        "[DIR SERVER]Ydir1",
        "[DIRSERVER2]dir2",
        "[DIRSERVER3]",
        "[DIRPIC URL]Npic.jpg",
        "[DIRDESCURL]Ydesc.txt",
        "[SERVER PIN]12345",
        "[SET OWNER ][100]h0",
        "[SET ADMIN ][90]h1",
        "[SET AUTHOR][50]h2",
        "[SET MODRTR][40]h3",
        "[SET HOST  ][20]h4",
        "[SET MEMBER][0]h5",
        "[SAVE SETUP]",
    };
    EXPECT_EQ(whole(out), expected);
    EXPECT_EQ(out.lines.size(), tools::kSettingsSaveLines);
    // Shorter tags are filled with blanks inside the brackets, as in "[BASE URL  ]", to reach 12
    // bytes.
    for (const tools::OutLine &l : out.lines)
        EXPECT_EQ(l.tag.size(), 12) << l.tag.constData();
}

TEST(ServerAdminLines, SettingsWithALineBreakAreRefusedWhole)
{
    connection::ServerSettingsModel s;
    s.chatNameEdit = "two\nlines"; // filtered, not refused
    ASSERT_TRUE(tools::settingsSaveLines(s).refusal.isEmpty());
    // The name is filtered before the check for line breaks, so its break has already become an
    // underscore. The N is the private flag's default.
    EXPECT_EQ(tools::settingsSaveLines(s).lines[0].payload, "Ntwo_lines");
    s.dirServerEdit2 = "a\nb";
    OutLines out = tools::settingsSaveLines(s);
    EXPECT_TRUE(out.lines.isEmpty());
    EXPECT_EQ(out.refusal, "Settings not saved: Dir Serv 2: holds a line break.");
    // Cleared so that the role's handle is the only cause left for a refusal.
    s.dirServerEdit2.clear();
    s.roles[4].handle = "x\r";
    out = tools::settingsSaveLines(s);
    EXPECT_TRUE(out.lines.isEmpty());
    // The refusal uses the role's own title, so index 4 reads Squire although its line is tagged
    // "[SET HOST  ]".
    EXPECT_EQ(out.refusal, "Settings not saved: Squire: holds a line break.");
}

TEST(ServerAdminLines, StaffLinePadsEachColumn)
{
    // A name of the full 36 characters leaves no blank before the level. The columns are password
    // 17, name 36 and level 6 wide, then the note and one closing blank.
    const QByteArray name36(36, 'N');
    EXPECT_EQ(tools::staffLine({name36, "abc", "5", "note"}),
              "abc" + QByteArray(14, ' ') + name36 + "5" + QByteArray(5, ' ') + "note ");
    EXPECT_EQ(tools::staffLine({"Al", QByteArray(16, 'p'), "100", ""}),
              QByteArray(16, 'p') + " " + "Al" + QByteArray(34, ' ') + "100   " + " ");
}

TEST(ServerAdminLines, StaffListGoesAsMakeAddSaveOrIsRefusedWhole)
{
    const QList<tools::StaffRow> rows = {{"Ann", "pa", "9", "a"}, {"Bob", "pb", "5", ""}, {"Cy", "pc", "1", "c"}};
    const OutLines out = tools::staffSaveLines(rows);
    ASSERT_TRUE(out.refusal.isEmpty());
    // Three rows make four lines, and the last row travels on the save line itself.
    ASSERT_EQ(out.lines.size(), 4);
    const QByteArray tags[] = {"[MAKE STAFF]", "[ADDTOSTAFF]", "[ADDTOSTAFF]", "[SAVE STAFF]"};
    const QByteArray failures[] = {"Error creating server staff list.", "Error adding to server staff list.",
                                   "Error adding to server staff list.", "Error saving server staff list."};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out.lines[i].tag, tags[i]);
        EXPECT_EQ(out.lines[i].failure, failures[i]);
    }
    EXPECT_EQ(out.lines[3].payload, tools::staffLine(rows[2]));

    // Each length here is one over its limit: 17, 37 and 7 characters.
    const struct {
        tools::StaffRow bad;
        QByteArray refusal;
    } refused[] = {
        {{"Bob", QByteArray(17, 'p'), "5", ""}, "Staff list not saved: row 2: the password is longer than 16 characters."},
        {{QByteArray(37, 'n'), "p", "5", ""}, "Staff list not saved: row 2: the name is longer than 36 characters."},
        {{"Bob", "p", "1234567", ""}, "Staff list not saved: row 2: the level is longer than 6 characters."},
        {{"Bob", "p", "5", "two\nlines"}, "Staff list not saved: row 2: the note holds a line break."},
    };
    for (const auto &c : refused) {
        // The bad row stands between two good ones, to show that rows are counted from one and
        // that the good ones are held back too.
        const OutLines r = tools::staffSaveLines({rows[0], c.bad, rows[2]});
        EXPECT_TRUE(r.lines.isEmpty()) << c.refusal.constData();
        EXPECT_EQ(r.refusal, c.refusal);
    }
}

TEST(ServerAdminLines, ModUserLineOrdersFlagsForTheServer)
{
    connection::ModUserRec banned;
    banned.name = "Alice"; // 5 characters: length code "5"
    banned.room = "12";
    // Banned (B) and No Users (U), by their letters in the record's order.
    banned.flags[0] = true;
    // The distance of the letter from the start of the table is its flag index. The letter must be
    // in the table, or strchr returns null.
    banned.flags[std::strchr(connection::kModUserFlagLetters, 'U') - connection::kModUserFlagLetters] = true;
    // Thirteen flag places with 0 for each one unset, the room and a comma, the name behind its
    // length, then a blank for each empty hash, id and note.
    EXPECT_EQ(tools::modUserLine(banned), "B" + QByteArray(11, '0') + "U" + "12," + "5Alice" + "[ | | ]" + " ");

    connection::ModUserRec all;
    all.flags.fill(true);
    all.name = "Bob";
    all.hash1 = "h1";
    all.hash2 = "h2";
    all.userId = "ID9";
    all.notes = "calm down";
    // With each flag set, the letters show the order they are sent in. An empty room leaves just
    // the comma.
    EXPECT_EQ(tools::modUserLine(all), "BIJGPESRAMNWU,3Bob[h1|h2|ID9]calm down");

    const OutLines out = tools::modUsersSaveLines({banned, all, banned});
    ASSERT_TRUE(out.refusal.isEmpty());
    QList<QByteArray> tags;
    for (const tools::OutLine &l : out.lines)
        tags << l.tag;
    // The same shape as the staff list: three records make four lines.
    EXPECT_EQ(tags, (QList<QByteArray>{"[MAKEMUSERS]", "[ADD2MUSERS]", "[ADD2MUSERS]", "[SAVEMUSERS]"}));
    EXPECT_EQ(out.lines[0].failure, "Error creating server modusers list.");
    EXPECT_EQ(out.lines[1].failure, "Error adding to server modusers list.");

    // A copy of a record that passed, so the changed note alone brings the refusal.
    connection::ModUserRec broken = all;
    broken.notes = "a\nb";
    const OutLines refused = tools::modUsersSaveLines({all, broken});
    EXPECT_TRUE(refused.lines.isEmpty());
    EXPECT_EQ(refused.refusal, "Mod users not saved: record 2: Note: holds a line break.");
}
