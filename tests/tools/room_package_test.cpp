// SPDX-License-Identifier: GPL-3.0-or-later
// The room package: its names, its content and the archive the worker writes.
#include "tools/room_package.h"

#include "support/fakes/recording_sender.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace qo::tools {
namespace {

// Covers the room package from its entry name to the finished archive. planPackage turns a room
// record into a list of copies, a list of refusals and the record's own bytes, and
// RoomPackage::start zips that plan in the background, reports each entry to the chat and signals
// finished. The fixture keeps media, cache and temp folders under one temporary directory that
// goes away with the test.
TEST(RoomPackage, TheQorEntryIsTheNameUpToTheDotOfItsFirstZip)
{
    EXPECT_EQ(packageQorName(QStringLiteral("MyGame.zip")), QStringLiteral("MyGame.qor"));
    EXPECT_EQ(packageQorName(QStringLiteral("Room1.ZIP")), QStringLiteral("Room1.qor"));
    // The search takes .zip wherever it first stands and in either case, so the .bak after it is
    // dropped too; a name without .zip gives no entry name.
    EXPECT_EQ(packageQorName(QStringLiteral("a.zip.bak")), QStringLiteral("a.qor"));
    EXPECT_EQ(packageQorName(QStringLiteral("MyGame")), std::nullopt);
    EXPECT_EQ(packageQorName(QStringLiteral("Qochat.cfg")), std::nullopt);
}

struct PackageFixture : ::testing::Test {
    // Declared before the three paths because their initialisers call it.
    QTemporaryDir dir;
    QString media = dir.filePath(QStringLiteral("Media/srv"));
    QString cache = dir.filePath(QStringLiteral("Cache"));
    QString temp = dir.filePath(QStringLiteral("Cache/ziptemp"));
    void SetUp() override
    {
        QDir().mkpath(media);
        QDir().mkpath(temp);
    }
    void write(const QString &path, const QByteArray &bytes = "data")
    {
        QFile f(path);
        // A failed ASSERT here returns from this helper only; the calling test is marked failed
        // but runs on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

using RoomPackageTest = PackageFixture;

TEST_F(RoomPackageTest, ContentInOrderFoundWithoutRegardToCase)
{
    for (const char *f : {"Room.JPG", "enter.wav", "game.pas", "pic.png", "snd.mid"})
        write(QDir(media).filePath(QString::fromLatin1(f)));
    write(QDir(cache).filePath(QStringLiteral("P1.prp")));
    write(QDir(cache).filePath(QStringLiteral("P2.prp")));
    connection::RoomRec room;
    room.setImage("room.jpg");
    room.setEnterSound("enter.wav");
    // A named file that is not on disk is left out without an entry among the refusals.
    room.setMovie("absent.avi");
    room.setScript("game");
    room.setImageName(1, "pic.png");
    room.setImageName(2, "PIC.png"); // the same file once
    room.setMediaName(3, "snd.mid");
    room.setMediaName(4, "../escape.wav");
    room.setUserPassword("u");
    room.setOwnerPassword("o");
    room.setAvCount(1);
    room.setRoomAvPropId(1, 1, "P1");
    room.setRoomAvPropId(2, 1, "P2"); // beyond AVCount
    const PackagePlan plan = planPackage(room, dir.filePath(QStringLiteral("a.zip")), temp,
                                         QStringLiteral("a.qor"), media, cache);
    QStringList names;
    for (const auto &c : plan.copies)
        names << c.second;
    // The copies keep the spelling on disk, so room.jpg in the record gives Room.JPG here. The
    // script name gets .pas and the prop id .prp.
    EXPECT_EQ(names, (QStringList{"Room.JPG", "enter.wav", "game.pas", "pic.png", "snd.mid", "P1.prp"}));
    EXPECT_EQ(plan.refused, QByteArrayList{"File name refused: ../escape.wav"});
    const auto qor = connection::RoomRec::fromBytes(plan.qor);
    ASSERT_TRUE(qor.has_value());
    // The packed record carries blank passwords, while its file names stay as the room spelled
    // them.
    EXPECT_EQ(qor->userPassword(), "");
    EXPECT_EQ(qor->ownerPassword(), "");
    EXPECT_EQ(qor->image(), "room.jpg");
}

TEST_F(RoomPackageTest, TheWorkerZipsTheFilesAndReportsEachEntry)
{
    // Equal bytes would deflate well, so finding this entry stored below shows the method is
    // picked for the file and not forced by its data.
    write(QDir(media).filePath(QStringLiteral("pic.png")), QByteArray(5000, 'p'));
    write(QDir(temp).filePath(QStringLiteral("stale.txt"))); // emptied with the package
    connection::RoomRec room;
    room.setImageName(1, "pic.png");
    emptyFolder(temp);
    const QString archive = dir.filePath(QStringLiteral("Room1.ZIP"));
    test::RecordingChatLog chat;
    RoomPackage package(chat);
    bool done = false, ok = false;
    QObject::connect(&package, &RoomPackage::finished, [&](bool result) {
        done = true;
        ok = result;
    });
    ASSERT_TRUE(package.start(planPackage(room, archive, temp, QStringLiteral("Room1.qor"), media, cache)));
    EXPECT_TRUE(package.running());
    // start returns while the worker is still busy, so the archive may be opened only after
    // finished has set done.
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(chat.lines, (QByteArrayList{"Added: Room1.qor", "Added: pic.png"}));
    EXPECT_TRUE(QDir(temp).entryList(QDir::Files).isEmpty());

    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(zip_get_num_entries(zip, 0), 2);
    zip_stat_t st;
    ASSERT_EQ(zip_stat(zip, "Room1.qor", 0, &st), 0);
    // The entry's unpacked size is that of one whole room record.
    EXPECT_EQ(st.size, zip_uint64_t(connection::RoomRec::kSize));
    EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    ASSERT_EQ(zip_stat(zip, "pic.png", 0, &st), 0);
    EXPECT_EQ(st.comp_method, ZIP_CM_STORE);
    zip_close(zip);
}

} // namespace
} // namespace qo::tools
