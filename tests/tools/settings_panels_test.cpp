// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window's profile, friends, buddies, speech and macro panels and their files: the
// profile record's layout, the colour parsing and triangle, the list files, the cache purge.
#include "avatars/prop_set_file.h"
#include "avatars/record_file.h"
#include "common/text_codec.h"
#include "room/user_menu_commands.h"
#include "support/fakes/recording_panels_host.h"
#include "support/temp_app_dir.h"
#include "tools/cache_purge.h"
#include "tools/color_palette.h"
#include "tools/profile_record.h"
#include "tools/setup_list_files.h"
#include "tools/ui/friends_panel.h"
#include "tools/ui/profile_panel.h"
#include "tools/ui/setup_form.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qo;

namespace {

// Returns a std::string so that gtest compares and prints the range whole, zero bytes included. A
// range that runs past the end comes back shorter, so a record that is too small fails the
// comparison instead of reading out of bounds.
std::string bytesAt(const QByteArray &b, int off, int n)
{
    return b.mid(off, n).toStdString();
}

TEST(ProfileRecord, FieldsLieAtTheirOffsetsAndReadBack)
{
    // Gives each field its own text, so that two fields swapped in the layout cannot pass. Each
    // text is stored as one length byte followed by its characters, which is why the checks below
    // go in pairs: the length at one offset, the text one byte later.
    tools::ProfileRecord r;
    r.propId = "PROP";
    r.name = "Ann";
    r.email = "a@b";
    r.url = "http://u";
    for (int i = 0; i < 5; ++i)
        r.about[std::size_t(i)] = "line" + QByteArray::number(i + 1);
    r.enabled = true;
    r.colour = "1,2,3";
    const QByteArray b = r.toBytes();
    ASSERT_EQ(b.size(), 892);
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(bytesAt(b, 1, 4), "PROP");
    EXPECT_EQ(b[33], 3);
    EXPECT_EQ(bytesAt(b, 34, 3), "Ann");
    EXPECT_EQ(bytesAt(b, 115, 3), "a@b");
    EXPECT_EQ(bytesAt(b, 196, 8), "http://u");
    // The five lines lie 101 bytes apart, one length byte and room for 100 characters: 276, 276 +
    // 101 = 377, and so on to 680.
    const int about[] = {276, 377, 478, 579, 680};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(b[about[i]], 5);
        EXPECT_EQ(bytesAt(b, about[i] + 1, 5), "line" + std::to_string(i + 1));
    }
    // The flag follows the last line directly: 680 + 101 = 781.
    EXPECT_EQ(b[781], 1);
    EXPECT_EQ(b[782], 0);
    EXPECT_EQ(bytesAt(b, 784, 4), std::string(4, '\0'));
    EXPECT_EQ(b[788], 5);
    EXPECT_EQ(bytesAt(b, 789, 5), "1,2,3");
    // The colour's length byte at 788 and its 100 characters end at 888. The three zero bytes from
    // 889 bring the record to 892.
    EXPECT_EQ(bytesAt(b, 889, 3), std::string(3, '\0'));

    const auto back = tools::ProfileRecord::fromBytes(b);
    ASSERT_TRUE(back);
    // Encoding the decoded record again checks every byte at once, including the zero bytes that
    // belong to no field.
    EXPECT_EQ(back->toBytes(), b);
    // The size must match exactly: 891 bytes and 893 bytes are both refused, so a cut or
    // lengthened file is never read as a profile.
    EXPECT_FALSE(tools::ProfileRecord::fromBytes(b.left(891)));
    EXPECT_FALSE(tools::ProfileRecord::fromBytes(b + '\0'));
}

TEST(ProfileRecord, ALengthBytePastItsFieldIsClampedAndTextsAreCut)
{
    QByteArray b = tools::ProfileRecord{}.toBytes();
    // The length byte claims 200 characters in a field that holds 32. The reader has to stop at
    // 32, because byte 33 already belongs to the name. The record is still accepted; only the
    // length is corrected.
    b[0] = char(200); // prop ID string[32]
    const auto r = tools::ProfileRecord::fromBytes(b);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->propId.size(), 32);

    tools::ProfileRecord longOne;
    longOne.name = QByteArray(90, 'n');
    // Writing cuts in the same way: of 90 characters 80 are kept, and the length byte must say 80,
    // not 90. The cast keeps the comparison free of the sign of char.
    EXPECT_EQ(static_cast<unsigned char>(longOne.toBytes()[33]), 80);
}

TEST(ProfileRecord, TheFileIsOwnerOnly)
{
    test::TempAppDir dir;
    ASSERT_TRUE(tools::writeProfileFile(dir.file("profile.dat"), tools::ProfileRecord{}, nullptr));
    // Qt reports the owner's rights a second time as those of the current user, so both pairs are
    // expected. Comparing for equality also proves that group and others have no bit set.
    EXPECT_EQ(QFile::permissions(dir.file("profile.dat")),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(QFileInfo(dir.file("profile.dat")).size(), 892);
}

TEST(ParseRgbSwatch, CommaRules)
{
    // The text before the first comma is red, the text between the first and second is green, and
    // whatever is left is blue. So "7" has no comma and is all blue, while "1,2" gives red 1, blue
    // 2 and green 0. A part without digits counts as 0, and letters after the digits are ignored.
    const struct {
        const char *text;
        tools::Rgb8 want;
    } cases[] = {
        {"10,20,30", {10, 20, 30}}, {",5,6", {0, 5, 6}},   {"1,,3", {1, 0, 3}},  {"1,2", {1, 0, 2}},
        {"7", {0, 0, 7}},           {"", {0, 0, 0}},       {"1,2,", {1, 2, 0}},  {"12x,34y,56z", {12, 34, 56}},
        {",,9", {0, 0, 9}},         {"a,b,c", {0, 0, 0}},  {" 4, 5, 6", {4, 5, 6}},
    };
    for (const auto &c : cases) {
        const tools::Rgb8 got = tools::parseRgbSwatch(c.text);
        EXPECT_EQ(got, c.want) << c.text << " gave " << got.red << "," << got.green << "," << got.blue;
    }
}

// Pixels worked out by hand from the two passes; the ties (195.5, 42.5, 7.5) go to the even value.
TEST(ColorPalette, TrianglePixels)
{
    const QImage p = tools::makeColorPalette();
    ASSERT_EQ(p.size(), QSize(108, 108));
    // The samples (30, 10) and (10, 30) mirror each other across the diagonal, and their channels
    // add up to 255: 255 + 0, 34 + 221 and 67 + 188. A change to one pass alone therefore shows up
    // as a broken pair.
    const struct {
        int x, y;
        QRgb want;
    } cases[] = {
        {53, 0, qRgb(255, 0, 255)},  // first pass, y = 107, x = 54: b = c = 0.5
        {60, 0, qRgb(196, 0, 255)},  // 195.5 rounds to 196
        {91, 1, qRgb(42, 3, 255)},   // 42.5 rounds to 42
        {103, 1, qRgb(8, 2, 255)},   // 7.5 rounds to 8
        {53, 106, qRgb(255, 0, 0)},  // second pass, the complement with red and green exchanged
        {1, 16, qRgb(0, 252, 213)},  // 42.5 -> 42, 255 - 42
        {30, 10, qRgb(255, 34, 67)}, {10, 30, qRgb(0, 221, 188)},
        {0, 0, qRgb(0, 0, 0)},       {5, 4, qRgb(0, 0, 0)},      {5, 6, qRgb(0, 0, 0)}, // the diagonal
        {107, 0, qRgb(128, 128, 128)}, {0, 107, qRgb(128, 128, 128)},                 // never painted
    };
    for (const auto &c : cases)
        EXPECT_EQ(p.pixel(c.x, c.y), c.want) << c.x << "," << c.y << " is " << std::hex << p.pixel(c.x, c.y);
}

TEST(SetupListFiles, FriendsGroupsOfFourAndSaveDropsBlankNames)
{
    test::TempAppDir dir;
    // Mixes both line endings and stops in the middle of Bob's group. The group still counts as a
    // friend, and the two values it lacks read as empty.
    dir.write("friends.dat", "Ann\r\n1\r\n2\r\n3\r\nBob\r\n4\n");
    const auto friends = tools::readFriendsFile(dir.file("friends.dat"));
    ASSERT_TRUE(friends);
    ASSERT_EQ(friends->size(), 2);
    EXPECT_EQ(friends->at(1).name, "Bob");
    EXPECT_EQ(friends->at(1).red, "4");
    EXPECT_TRUE(friends->at(1).green.isEmpty() && friends->at(1).blue.isEmpty());

    // Values are trimmed on the way out, and an entry whose name is only blanks goes with all four
    // of its lines. Cy's empty red stays as an empty line: without it the following values would
    // move up and each later group would be read one line off.
    ASSERT_TRUE(tools::writeFriendsFile(dir.file("friends.dat"),
                                        {{"Ann", " 1 ", "2", "3"}, {"  ", "9", "9", "9"}, {"Cy", "", "5", "6"}}, nullptr));
    EXPECT_EQ(dir.read("friends.dat"), "Ann\r\n1\r\n2\r\n3\r\nCy\r\n\r\n5\r\n6\r\n");
}

TEST(SetupListFiles, BuddiesAreExactlyTwelvePairs)
{
    test::TempAppDir dir;
    // Fourteen pairs make 28 lines, two pairs more than the table holds. The reader keeps indexes
    // 0 to 11 and ignores the rest, so the file written back has 12 × 2 = 24 lines.
    QByteArray many;
    for (int i = 0; i < 14; ++i)
        many += "n" + QByteArray::number(i) + "\nid" + QByteArray::number(i) + "\n";
    dir.write("QoBuddies.dat", many);
    const auto t = tools::readBuddiesFile(dir.file("QoBuddies.dat"));
    ASSERT_TRUE(t);
    EXPECT_EQ((*t)[11].first, "n11");
    ASSERT_TRUE(tools::writeBuddiesFile(dir.file("QoBuddies.dat"), *t, nullptr));
    EXPECT_EQ(dir.read("QoBuddies.dat").count("\r\n"), 24);

    dir.write("QoBuddies.dat", "Ann\nA1\nBob\n");
    const auto shortOne = tools::readBuddiesFile(dir.file("QoBuddies.dat"));
    ASSERT_TRUE(shortOne);
    EXPECT_EQ((*shortOne)[1].first, "Bob");
    EXPECT_TRUE((*shortOne)[1].second.isEmpty());
    ASSERT_TRUE(tools::writeBuddiesFile(dir.file("QoBuddies.dat"), *shortOne, nullptr));
    // Three lines carry text, so 24 - 3 = 21 empty ones must follow, the first of them Bob's
    // missing ID. The 21 zero bytes are only a way to build that many line ends.
    EXPECT_EQ(dir.read("QoBuddies.dat"), "Ann\r\nA1\r\nBob\r\n" + QByteArray(21, '\0').replace('\0', "\r\n"));
}

// The purge counts local calendar days: 15 days old stays at CacheDays 15, 16 goes.
TEST(CachePurge, FifteenDaysStaySixteenGo)
{
    test::TempAppDir dir;
    QDir().mkpath(dir.file("Cache/sub"));
    // Half past midnight makes the two ways of counting differ. The 15-day file dates from 5 March
    // 23:50, only 14 days and 40 minutes earlier, and the 16-day file from 4 March 23:50, which is
    // 15 days and 40 minutes. Counted in whole 24-hour spans, the second would be 15 days old and
    // would stay.
    const QDateTime now(QDate(2026, 3, 20), QTime(0, 30));
    auto make = [&](const QString &name, int daysAgo) {
        dir.write(name, "x");
        QFile f(dir.file(name));
        // Qt sets a file's time only through an open file, so the file just written is opened
        // again.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // late in the day: a count of whole 24-hour spans would say one day less
        ASSERT_TRUE(f.setFileTime(QDateTime(now.date().addDays(-daysAgo), QTime(23, 50)),
                                  QFileDevice::FileModificationTime));
    };
    make("Cache/a15.prp", 15);
    make("Cache/b16.prp", 16);
    make("Cache/.hidden16", 16);
    make("Cache/sub/deep.prp", 40);
    test::RecordingChatLog chat;
    // The two deleted files are b16.prp and the hidden one, so hidden files must be listed too.
    // The 40-day-old file in the subfolder is not counted.
    EXPECT_EQ(tools::purgeCache(dir.file("Cache"), "15", now, chat), 2);
    EXPECT_TRUE(QFile::exists(dir.file("Cache/a15.prp")));
    EXPECT_FALSE(QFile::exists(dir.file("Cache/b16.prp")));
    EXPECT_FALSE(QFile::exists(dir.file("Cache/.hidden16")));
    EXPECT_TRUE(QFile::exists(dir.file("Cache/sub/deep.prp"))); // only the folder's own files
    EXPECT_EQ(chat.lines, (QList<QByteArray>{"Deleting Files Older Than: 15", "Total Deleted: 2"}));
    EXPECT_EQ(tools::fileAgeDays(dir.file("Cache/a15.prp"), now), 15);
    // A folder and a path that does not exist both report age 0 instead of an error.
    EXPECT_EQ(tools::fileAgeDays(dir.file("Cache/sub"), now), 0);
    EXPECT_EQ(tools::fileAgeDays(dir.file("Cache/none"), now), 0);
}

TEST(CachePurge, DaysThatAreNoWholeNumberDeleteNothing)
{
    test::TempAppDir dir;
    QDir().mkpath(dir.file("Cache"));
    dir.write("Cache/old.prp", "x");
    // With the clock 400 days ahead, the new file is older than 15 days or any similar limit. If
    // it survives, that is because the text was refused and not because the file was too young.
    const QDateTime later = QDateTime::currentDateTime().addDays(400);
    // "15x" and "1.5" begin with a usable number, yet must be refused whole and not read as 15 or
    // 1.
    for (const char *days : {"abc", "", "15x", "1.5"}) {
        test::RecordingChatLog chat;
        // The result -1 tells refused text apart from 0, a purge that ran and found nothing to
        // delete.
        EXPECT_EQ(tools::purgeCache(dir.file("Cache"), days, later, chat), -1) << days;
        EXPECT_TRUE(QFile::exists(dir.file("Cache/old.prp"))) << days;
        // Just the error is logged, without the line that announces a purge. The assertion also
        // guards the index below.
        ASSERT_EQ(chat.lines.size(), 1);
        EXPECT_TRUE(chat.lines[0].endsWith("is not a valid integer value")) << chat.lines[0].constData();
    }
}

// The form is built by create() and not with the fixture, because it reads its files and asks the
// host while it is being set up. A test therefore writes files and sets host values first. The
// form is declared last and so destroyed first, while the store, log and host handed to it still
// exist.
struct PanelsFixture {
    test::TempAppDir dir;
    SettingsStore store;
    shell::StartupLog log{QStringLiteral("QoStartUpLog.txt")};
    test::RecordingPanelsHost host;
    std::unique_ptr<tools::ui::SetupForm> form;

    void create() { form = std::make_unique<tools::ui::SetupForm>(store, log, "0A1B2C3D", host); }
    // Gives null if no child has both this name and this type. Most callers use the result
    // unchecked, so a renamed widget ends the test run with a crash.
    template <typename W>
    W *get(const char *name)
    {
        return form->findChild<W *>(QString::fromLatin1(name));
    }
    void click(const char *name)
    {
        QToolButton *b = get<QToolButton>(name);
        // ASSERT_NE leaves only this helper: the failure is recorded, but the calling test goes on
        // with its next line.
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
};

TEST(ProfilePanel, ANewProfileIsWrittenAndSaveBlanksEmptyTextsButKeepsTheColour)
{
    PanelsFixture f;
    f.create();
    // With no file in the folder, creating the form writes a default record at once, before any
    // click on save.
    ASSERT_EQ(f.dir.read("profile.dat"), tools::ProfileRecord{}.toBytes());
    f.get<QLabel>("ProfileColorLabelR")->setText("12");
    f.get<QLineEdit>("SetupProfileName")->setText("Ann");
    // Saving collects the record from the widgets. Each empty text becomes a single blank, while
    // the colour is joined from the three labels: "12" for red and the untouched zeros give
    // "12,0,0".
    f.click("SpeedButton3");
    const auto saved = tools::ProfileRecord::fromBytes(f.dir.read("profile.dat"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, "Ann");
    EXPECT_EQ(saved->propId, " ");
    EXPECT_EQ(saved->email, " ");
    EXPECT_EQ(saved->about[4], " ");
    EXPECT_EQ(saved->colour, "12,0,0");
}

TEST(ProfilePanel, AProfileOfTheWrongSizeIsNamedAndLeftUntilSave)
{
    PanelsFixture f;
    f.dir.write("profile.dat", "short");
    f.create();
    ASSERT_EQ(f.host.chatLog.lines.size(), 1);
    EXPECT_TRUE(f.host.chatLog.lines[0].contains("profile.dat"));
    // The form may report the bad file but not replace it, so its contents survive until the user
    // saves. Only then does a full record of 892 bytes take their place.
    EXPECT_EQ(f.dir.read("profile.dat"), "short");
    f.click("SpeedButton3");
    EXPECT_EQ(f.dir.read("profile.dat").size(), 892);
}

TEST(ProfilePanel, AStoredProfileFillsTheEditsAndTheSwatch)
{
    PanelsFixture f;
    tools::ProfileRecord r;
    r.name = "Bea";
    r.about[2] = "third";
    r.enabled = true;
    // The empty first part counts as red 0, so the swatch must be painted (0, 5, 6).
    r.colour = ",5,6";
    f.dir.write("profile.dat", r.toBytes());
    f.create();
    EXPECT_EQ(f.get<QLineEdit>("SetupProfileName")->text(), "Bea");
    // The edits are numbered from 1 and the record's lines from 0, so about[2] belongs in edit 3.
    EXPECT_EQ(f.get<QLineEdit>("SetupProfileEdit3")->text(), "third");
    EXPECT_TRUE(f.store.checked(Setting::SetupEnableProfileCheckBox));
    EXPECT_EQ(f.get<QLabel>("ProfileColorLabelG")->text(), "5");
    EXPECT_EQ(f.get<QLabel>("ProfileColorImage32")->pixmap().toImage().pixel(3, 3), qRgb(0, 5, 6));
}

TEST(FriendsPanel, DeleteKeepsTheLastRowAndABadColourKeepsTheSwatch)
{
    PanelsFixture f;
    // Bob's red is no number. Ann's row comes first so that the swatch already has a known colour
    // when Bob's is refused.
    f.dir.write("friends.dat", "Ann\n1\n2\n3\nBob\nx\n2\n3\n");
    f.create();
    auto *grid = f.get<QTableWidget>("FriendsGrid");
    ASSERT_EQ(grid->rowCount(), 2);
    tools::ui::FriendsPanel &panel = f.form->friendsPanel();
    panel.rowClicked(0);
    const QImage before = f.get<QLabel>("FriendColorImage32")->pixmap().toImage();
    EXPECT_EQ(before.pixel(0, 0), qRgb(1, 2, 3));
    panel.rowClicked(1);
    EXPECT_EQ(f.get<QLineEdit>("FriendNameEdit")->text(), "Bob");
    // The label takes the text as it stands, though the swatch cannot use it. The swatch keeps
    // Ann's (1, 2, 3), and the chat names the value that failed.
    EXPECT_EQ(f.get<QLabel>("FriendColorLabelR")->text(), "x");
    EXPECT_EQ(f.get<QLabel>("FriendColorImage32")->pixmap().toImage().pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(f.host.chatLog.lines.value(0), "'x' is not a valid integer value");

    // Delete works on the current row, so Ann is selected explicitly. The first click removes her;
    // the second finds a single row and must leave it, so Bob is still listed at the end.
    grid->setCurrentCell(0, 0);
    f.click("DeleteFriend");
    ASSERT_EQ(grid->rowCount(), 1);
    f.click("DeleteFriend");
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(f.form->friendColours().value(0).name, "Bob");
}

TEST(FriendsPanel, AddTakesTheLabelsAndSaveWritesTheFile)
{
    PanelsFixture f;
    f.dir.write("friends.dat", "Ann\n1\n2\n3\n");
    f.create();
    f.get<QLineEdit>("FriendNameEdit")->setText("Cy");
    // Only blue is set. Red and green keep the labels' starting value 0, so the new row is saved
    // as 0, 0, 200.
    f.get<QLabel>("FriendColorLabelB")->setText("200");
    f.click("AddFriend");
    EXPECT_TRUE(f.get<QLineEdit>("FriendNameEdit")->text().isEmpty());
    f.click("SaveFriends");
    EXPECT_EQ(f.dir.read("friends.dat"), "Ann\r\n1\r\n2\r\n3\r\nCy\r\n0\r\n0\r\n200\r\n");
}

TEST(TtsPanel, FirstOpeningReadsTheVoiceAndASliderCutsTheSentence)
{
    PanelsFixture f;
    f.dir.write("TTSAliases.txt", "Ann\nAnnie\nBob\nmute\n");
    // These must be set before the panel is opened, because the first opening copies the engine's
    // volume and rate into the store.
    f.host.speech.engineVolume = 70;
    f.host.speech.engineRate = -3;
    f.host.speech.voiceNames = {QStringLiteral("first"), QStringLiteral("second")};
    f.create();
    EXPECT_EQ(f.form->spokenName("Ann"), "Ann"); // nothing loaded before the first opening
    f.click("TTSSpeedButton");
    EXPECT_EQ(f.store.number(Setting::VoiceVolume), 70);
    EXPECT_EQ(f.store.number(Setting::VoiceSpeed), -3);
    EXPECT_EQ(f.get<QLabel>("VoiceVolumeLabel")->text(), "70");
    // The only call is the choice of the first voice. Filling the sliders from the engine must not
    // send the same values back as if the user had moved them.
    EXPECT_EQ(f.host.speech.calls, QStringList{QStringLiteral("voice 0")});
    EXPECT_EQ(f.form->spokenName("Ann"), "Annie");
    // Aliases match by exact case, so "ann" has none and is spoken as written.
    EXPECT_EQ(f.form->spokenName("ann"), "ann");

    f.host.speech.calls.clear();
    f.get<QSlider>("VoiceVolume")->setValue(20);
    // The order matters: the running sentence is stopped before the new volume is set.
    EXPECT_EQ(f.host.speech.calls, (QStringList{QStringLiteral("stop"), QStringLiteral("volume 20")}));
    EXPECT_EQ(f.get<QLabel>("VoiceVolumeLabel")->text(), "20");

    auto *grid = f.get<QTableWidget>("TTSAliasesGrid");
    grid->setCurrentCell(0, 0);
    f.click("TTSDel");
    f.click("TTSDel"); // the last row is emptied, not removed
    EXPECT_EQ(grid->rowCount(), 1);
    QString error;
    ASSERT_TRUE(f.form->saveTtsAliases(&error));
    // The one emptied row still writes its two lines, name and alias, both blank.
    EXPECT_EQ(f.dir.read("TTSAliases.txt"), "\r\n\r\n");
}

TEST(MacrosPanel, NewOpensTheFileDeleteAsksAndPurgeUsesTheClock)
{
    PanelsFixture f;
    f.dir.write("hello.lst", "hi\n");
    f.create();
    auto *list = f.get<QListWidget>("MacroFileListBox");
    ASSERT_EQ(list->count(), 1);
    f.click("SpeedButton7");
    EXPECT_EQ(f.dir.read("New Macro.lst"), "\r\n");
    ASSERT_EQ(f.host.opened.size(), 1);
    EXPECT_TRUE(f.host.opened[0].endsWith("New Macro.lst"));
    // Fills the file with other text, so the second click would be caught if it wrote the blank
    // starting line again.
    f.dir.write("New Macro.lst", "mine");
    f.click("SpeedButton7");
    EXPECT_EQ(f.dir.read("New Macro.lst"), "mine"); // an existing one is opened unchanged

    f.click("SpeedButton5");
    ASSERT_EQ(list->count(), 2);
    list->setCurrentRow(0); // "hello.lst", before "New Macro.lst"
    // The signal is emitted by hand, which runs the handler without the positions and timing of a
    // real double click.
    emit list->itemDoubleClicked(list->currentItem());
    ASSERT_EQ(f.host.played.size(), 1);
    EXPECT_TRUE(f.host.played[0].endsWith("hello.lst"));
    // The host now answers no, so the question must be asked and the file must stay.
    f.host.answer = false;
    f.click("SpeedButton16");
    EXPECT_EQ(f.host.asked, QStringList{QStringLiteral("Delete hello.lst")});
    EXPECT_TRUE(QFile::exists(f.dir.file("hello.lst")));

    QDir().mkpath(f.dir.file("Cache"));
    f.dir.write("Cache/x.prp", "x");
    // The file was written a moment ago. Moving the host's clock 20 days ahead makes it old
    // enough, which proves that the purge asks the host for the time and not the system.
    f.host.clock = QDateTime::currentDateTime().addDays(20);
    f.click("SpeedButton1");
    EXPECT_FALSE(QFile::exists(f.dir.file("Cache/x.prp")));
    EXPECT_EQ(f.host.chatLog.lines.value(1), "Total Deleted: 1");
}

TEST(BuddiesGrid, ReadAtCreationAndSavedWhole)
{
    PanelsFixture f;
    f.dir.write("QoBuddies.dat", "Ann\nID-A\n");
    f.create();
    // Eleven of the twelve rows are empty and must not add empty IDs to the list.
    EXPECT_EQ(f.form->buddyIds(), QByteArrayList{"ID-A"});
    room::BuddyRows &rows = f.form->buddies();
    ASSERT_EQ(rows.rowCount(), 12);
    // Leaves rows 1 and 2 empty on purpose. Saving must write them as four blank lines, so that
    // Bob is found in row 3 again on the next read.
    rows.setRow(3, "Bob", "ID-B");
    QString error;
    ASSERT_TRUE(f.form->saveBuddiesSettings(&error));
    const QByteArray file = f.dir.read("QoBuddies.dat");
    EXPECT_TRUE(file.startsWith("Ann\r\nID-A\r\n\r\n\r\n\r\n\r\nBob\r\nID-B\r\n"));
    EXPECT_EQ(file.count("\r\n"), 24);
}

} // namespace

namespace {

// Sets a single pixel and leaves the others as the record starts out, which the preview shows as
// transparent. One coloured point is enough to tell which record was drawn and where.
avatars::PropRec propWithPixels(const QByteArray &id, int x, int y, avatars::PlanePixel p)
{
    avatars::PropRec rec;
    rec.setId(id);
    rec.setPixel(x, y, p);
    return rec;
}

} // namespace

// The preview takes the cached prop first, else the active prop set's record of the same ID;
// transparent pixels show (96, 96, 116); an unknown ID leaves the preview as it was.
TEST(ProfilePanel, PreviewFromTheCacheThenTheActiveSet)
{
    PanelsFixture f;
    QDir().mkpath(f.dir.file("Cache"));
    ASSERT_TRUE(avatars::writeCachedProp(propWithPixels("CACHED", 10, 20, {1, 2, 3, 200}), nullptr));
    avatars::PropSetFile set(f.dir.file("Default Prop Set.vps"));
    // INSET is the second record, so the lookup has to go past the first one to find it.
    ASSERT_TRUE(set.create(propWithPixels("OTHER", 0, 0, {9, 9, 9, 9})));
    ASSERT_TRUE(set.append(propWithPixels("INSET", 5, 6, {40, 50, 60, 255})));
    f.create();
    tools::ui::ProfilePanel &panel = f.form->profilePanel();

    f.host.myProp = "CACHED";
    f.click("SpeedButton2");
    EXPECT_EQ(panel.record().propId, "CACHED");
    EXPECT_EQ(panel.preview().pixel(10, 20), qRgba(1, 2, 3, 200));
    // The neighbour of the only painted pixel shows the backdrop, so the picture is neither
    // shifted nor smeared.
    EXPECT_EQ(panel.preview().pixel(11, 20), qRgb(96, 96, 116));

    f.host.myProp = "INSET";
    f.click("SpeedButton2");
    EXPECT_EQ(panel.preview().pixel(5, 6), qRgb(40, 50, 60));
    // CACHED had its pixel here. Seeing the backdrop again proves that the whole preview is
    // redrawn and not painted over the previous prop.
    EXPECT_EQ(panel.preview().pixel(10, 20), qRgb(96, 96, 116));

    f.host.myProp = "INS"; // a prefix is no match
    f.click("SpeedButton2");
    EXPECT_EQ(panel.preview().pixel(5, 6), qRgb(40, 50, 60));
}

// Releasing the mouse over a palette takes the pixel under the pointer into the swatch and labels.
TEST(ProfilePanel, APaletteReleaseTakesThePixelsColour)
{
    PanelsFixture f;
    f.create();
    QLabel *palette = f.get<QLabel>("ProfilePaletteSelectGrid");
    ASSERT_NE(palette, nullptr);
    // Position (53, 0) is the palette's magenta pixel, (255, 0, 255), as the triangle test
    // establishes. The held-buttons argument is empty because in a release event the button is
    // already up.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(53, 0), palette->mapToGlobal(QPointF(53, 0)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(palette, &release);
    EXPECT_EQ(f.get<QLabel>("ProfileColorLabelR")->text(), "255");
    EXPECT_EQ(f.get<QLabel>("ProfileColorLabelG")->text(), "0");
    EXPECT_EQ(f.get<QLabel>("ProfileColorLabelB")->text(), "255");
    EXPECT_EQ(f.get<QLabel>("ProfileColorImage32")->pixmap().toImage().pixel(5, 5), qRgb(255, 0, 255));
    // Saving shows that the picked colour reaches the record through the labels, as "255,0,255".
    f.click("SpeedButton3");
    EXPECT_EQ(tools::ProfileRecord::fromBytes(f.dir.read("profile.dat"))->colour, "255,0,255");
}
