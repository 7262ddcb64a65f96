// SPDX-License-Identifier: GPL-3.0-or-later
// The update check's parsing and report, the empty-media purge, the welcome screen and the card table.
#include "room/card_table.h"
#include "room/media_cleanup.h"
#include "room/update_check.h"
#include "room/welcome_screen.h"

#include "support/fakes/recording_sender.h"
#include "support/temp_app_dir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace qo::room {
namespace {

// Drives four separate room helpers, with no state shared between the tests. The update check is
// fed reply text directly and judged by its signal and the chat lines it logs. The media purge
// works on a temporary directory, so its count can be compared with what is left on disk. The
// welcome screen and the card table draw into images, which are checked by sampling pixels at
// fixed offsets; where the text falls is searched over an area instead.
TEST(UpdateCheck, ParsesVersionsInAnyLocale)
{
    // A reply that holds no usable number gives 0. "2" fails for want of a dot, "1,5" shows that a
    // comma is no decimal point, and "nan." has a dot but must not become a not-a-number. The last
    // text has 70000 digits, far beyond what a double can hold.
    const std::pair<QByteArray, double> cases[] = {
        {" 1.05\r\n", 1.05}, {"2", 0}, {"", 0}, {"abc.d", 0}, {"1,5", 0}, {"nan.", 0}, {QByteArray(70000, '1') + ".0", 0},
    };
    // The text is cut to 20 characters so that a failure on the 70002-character case stays
    // readable.
    for (const auto &[text, v] : cases)
        EXPECT_DOUBLE_EQ(parseWebVersion(text), v) << text.left(20).constData();
    EXPECT_EQ(shownVersion(1.05), QByteArray("1.050"));
    EXPECT_EQ(shownVersion(0), QByteArray("0.000"));
    // The slash before the file name is added when the address lacks one and is not doubled when
    // it is there.
    EXPECT_EQ(versionFileUrl("http://up.example/dir").toString(), QStringLiteral("http://up.example/dir/qoclientversion.txt"));
    EXPECT_EQ(versionFileUrl("https://up.example/").toString(), QStringLiteral("https://up.example/qoclientversion.txt"));
    // A scheme other than http or https, or an empty address, gives an invalid URL.
    EXPECT_FALSE(versionFileUrl("file:///etc/").isValid());
    EXPECT_FALSE(versionFileUrl("").isValid());
}

TEST(UpdateCheck, ReportsUpgradeOrNot)
{
    qo::test::RecordingChatLog log;
    int shown = 0;
    // The running version is 1.0, so a reply of 1.05 counts as an upgrade and a reply that parses
    // to 0 does not.
    UpdateCheck check(&log, 1.0, nullptr);
    QObject::connect(&check, &UpdateCheck::upgradeAvailable, [&] { ++shown; });
    check.finish("1.05");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(log.lines.last(), QByteArray("An upgrade is available, 1.050 click UPGRADE below to upgrade."));
    // An empty reply parses to 0, so it is reported as 0.000 and the signal count stays at 1.
    check.finish("");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(log.lines.last(), QByteArray("Version on web = 0.000 which is not an upgrade."));
    log.lines.clear();
    check.start("ftp://nowhere"); // refused at once, never blocking
    // The log was cleared just before, so all three lines come from this start.
    EXPECT_EQ(log.lines.size(), 3);
    EXPECT_EQ(log.lines[0], QByteArray("Checking for upgrade."));
    EXPECT_TRUE(log.lines[1].startsWith("Error checking for upgrade: "));
}

TEST(MediaCleanup, CountsOnlyFilesReallyDeleted)
{
    qo::test::TempAppDir dir;
    QDir().mkpath(dir.file("Media/My_Server/empty_sub"));
    dir.write("Media/My_Server/a.wav", "");
    dir.write("Media/My_Server/b.mid", "");
    dir.write("Media/My_Server/c.wav", "data");
    // Empty like the files to be purged, but outside Media: it would vanish if a server name of
    // ".." led the purge up into the application directory.
    dir.write("other.txt", "");
    qo::test::RecordingChatLog log;
    EXPECT_EQ(deleteEmptyMediaFiles("", &log, dir.path()), 0);
    EXPECT_EQ(deleteEmptyMediaFiles("..", &log, dir.path()), 0);
    EXPECT_TRUE(QFile::exists(dir.file("other.txt")));
    // The folder is found although the case differs. Two files go, a.wav and b.mid; c.wav has
    // data, and the empty subfolder is neither counted nor removed.
    EXPECT_EQ(deleteEmptyMediaFiles("my_server", &log, dir.path()), 2);
    // One line in all, so the two refused calls above logged nothing.
    EXPECT_EQ(log.lines, QList<QByteArray>{"Deleted [2] 0 byte file(s)."});
    EXPECT_TRUE(QFile::exists(dir.file("Media/My_Server/c.wav")));
    EXPECT_TRUE(QDir(dir.file("Media/My_Server/empty_sub")).exists());
    // A second run finds nothing to delete and stays silent.
    EXPECT_EQ(deleteEmptyMediaFiles("My_Server", &log, dir.path()), 0);
    EXPECT_EQ(log.lines.size(), 1);
}

TEST(WelcomeScreen, IconsAndShadowedTexts)
{
    QImage pic(1014, 694, QImage::Format_RGB32);
    // The background is neither the title's colour nor black, so a match in the search below must
    // come from drawn text.
    pic.fill(qRgb(47, 47, 128));
    // Six 16 by 16 icons side by side. Red tells the icon, green and blue the position inside it,
    // so one pixel shows which icon was copied and from where.
    QImage band(96, 16, QImage::Format_RGB32);
    for (int k = 0; k < 6; ++k)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                band.setPixel(16 * k + x, y, qRgb(10 * k, x, y));
    showWelcomeText(pic, band);
    for (int k = 0; k < 6; ++k) {
        // Icon k has its top left at (36, 342 + 20k), so icon 5 starts at y 442; the next line
        // checks its last pixel, 15 further each way. Setting the alpha byte leaves the colour
        // alone to be compared.
        EXPECT_EQ(pic.pixel(36, 342 + 20 * k) | 0xFF000000u, qRgb(10 * k, 0, 0));
        EXPECT_EQ(pic.pixel(51, 357 + 20 * k) | 0xFF000000u, qRgb(10 * k, 15, 15));
    }
    // The title's colour and its black shadow both appear near (3, 6).
    bool title = false, shadow = false;
    // Which pixels a letter covers depends on the font, so an area is searched.
    for (int y = 6; y < 30; ++y)
        for (int x = 3; x < 300; ++x) {
            title |= (pic.pixel(x, y) | 0xFF000000u) == qRgb(255, 255, 120);
            shadow |= (pic.pixel(x, y) | 0xFF000000u) == qRgb(0, 0, 0);
        }
    EXPECT_TRUE(title);
    EXPECT_TRUE(shadow);
}

TEST(WelcomeScreen, HelpIconsSwitchReadsFromTheSecondCharacter)
{
    // The first character is skipped, be it ' or `, so the line without one loses its H and does
    // not match. Case and trailing text do not matter, but the spacing does.
    const std::pair<const char *, std::optional<bool>> cases[] = {
        {"'HELP ICONS ON", true},     {"`help icons on", true},  {"'HELP ICONS ON please", true},
        {"'HELP ICONS OFF", false},   {"'Help Icons Off!", false}, {"'HELP ICONS", std::nullopt},
        {"HELP ICONS ON", std::nullopt}, {"'HELP  ICONS ON", std::nullopt}, {"'HELP", std::nullopt},
    };
    for (const auto &[line, want] : cases)
        EXPECT_EQ(helpIconsSwitch(line), want) << line;
}

TEST(CardTable, BorderCornersPipsAndFaces)
{
    CardTable t;
    // State 0 is the back. Above it, row is (state - 1) / 13 + 1 and card is (state - 1) % 13 + 1:
    // state 40 gives 39 / 13 + 1 = 4 and 0 + 1 = 1.
    const struct {
        int state, row, card;
    } states[] = {{0, 1, 0}, {1, 1, 1}, {13, 1, 13}, {14, 2, 1}, {40, 4, 1}, {52, 4, 13}};
    for (const auto &s : states) {
        CardFace f;
        ASSERT_TRUE(cardForState(s.state, &f));
        EXPECT_EQ(f.row, s.row) << s.state;
        EXPECT_EQ(f.card, s.card) << s.state;
    }
    CardFace none;
    EXPECT_FALSE(cardForState(53, &none));

    t.draw(9, 5); // an unknown row: the blank card with its border
    const QImage &c = t.image();
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    EXPECT_EQ(c.pixel(0, 0), black);
    EXPECT_EQ(c.pixel(69, 0), black);
    EXPECT_EQ(c.pixel(70, 0), black);  // the right line starts there
    EXPECT_EQ(c.pixel(70, 95), black); // the bottom line starts there
    EXPECT_EQ(c.pixel(0, 95), black);
    EXPECT_EQ(c.pixel(1, 1), black);
    EXPECT_EQ(c.pixel(69, 94), black);
    EXPECT_EQ(c.pixel(2, 2), white);
    EXPECT_EQ(c.pixel(35, 48), white);

    // Ace of spades: one pip, at (28, 40); nothing where the two's pips go.
    t.draw(1, 1);
    // The sample lies inside the pip; the limit of 64 allows for a dark shade that is not pure
    // black.
    EXPECT_LT(qRed(t.image().pixel(28 + 7, 40 + 10)), 64);
    EXPECT_EQ(t.image().pixel(28 + 7, 9 + 10), white);
    // Ace of diamonds: red corner suits at (5, 16) and (59, 70).
    t.draw(4, 1);
    EXPECT_EQ(t.image().pixel(5 + 5, 16 + 5), qRgb(255, 0, 0));
    EXPECT_EQ(t.image().pixel(59 + 5, 70 + 5), qRgb(255, 0, 0));
    // Ten of spades: the small pictures at (31, 24) and (31, 66) among ten pips.
    t.draw(1, 10);
    for (QPoint p : {QPoint(31 + 5, 24 + 5), QPoint(31 + 5, 66 + 5), QPoint(15 + 7, 28 + 7), QPoint(40 + 7, 72 + 7)})
        EXPECT_LT(qRed(t.image().pixel(p)), 64) << p.x() << "," << p.y(); // inside a dark suit
    EXPECT_EQ(t.image().pixel(28 + 7, 40 + 7), white); // no centre pip on a ten
    // The back covers the card inside its border.
    t.draw(1, 0);
    EXPECT_NE(t.image().pixel(35, 48), white);
    EXPECT_EQ(t.image().pixel(0, 0), black);
    // A king's face at (18, 29).
    t.draw(3, 13);
    EXPECT_NE(t.image().pixel(18, 29), white);
}

} // namespace
} // namespace qo::room
