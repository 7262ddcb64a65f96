// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/app_dir.h"
#include "common/atomic_file.h"
#include "support/temp_app_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qo;

// Checks the file and path helpers by their effect on disk and in the environment. The file tests
// write through the helpers, then look at raw bytes, mode and folder listing, so a true return
// value alone is not enough. TempAppDir supplies the folder that resolveAppDir finds, while tests
// that set QO_HOME or XDG_DATA_HOME change state shared by the whole process.
TEST(Files, AtomicWriteReplacesAndSecretIsOwnerOnly)
{
    test::TempAppDir home;
    QString error;
    ASSERT_TRUE(files::writeAtomically(home.file("a.bin"), "first", files::Access::Normal, &error));
    ASSERT_TRUE(files::writeAtomically(home.file("a.bin"), "second", files::Access::Secret, &error));
    EXPECT_EQ(home.read("a.bin"), QByteArray("second"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(home.file("a.bin")).constData(), &st), 0);
    // The mask drops the file type bits. The first write was Normal, so 0600 shows that the mode
    // follows the latest write and not the file it replaced.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{"a.bin"}); // no temporary left

    // Missing parent folders are not created: the write fails and the error names the path.
    EXPECT_FALSE(files::writeAtomically(home.file("missing/dir/b.bin"), "x", files::Access::Normal, &error));
    EXPECT_TRUE(error.contains("missing/dir/b.bin"));
}

TEST(Files, LinesAreWrittenCrLfAndReadEitherWay)
{
    test::TempAppDir home;
    ASSERT_TRUE(files::writeLines(home.file("t.txt"), {"one", "", "three"}));
    EXPECT_EQ(home.read("t.txt"), QByteArray("one\r\n\r\nthree\r\n"));

    // Mixed endings, and a last line without one that must still be read.
    home.write("lf.txt", "a\nb\r\nc");
    QList<QByteArray> lines;
    ASSERT_TRUE(files::readLines(home.file("lf.txt"), &lines));
    EXPECT_EQ(lines, (QList<QByteArray>{"a", "b", "c"}));
    EXPECT_FALSE(files::readLines(home.file("none.txt"), &lines));
}

TEST(AppDir, ResolvesFromQoHomeAndEntersIt)
{
    test::TempAppDir home;
    EXPECT_EQ(paths::resolveAppDir(), QDir(home.path()).absolutePath());
    qputenv("QO_HOME", (home.path() + "/sub").toLocal8Bit());
    ASSERT_TRUE(paths::enterAppDir());
    // canonicalPath is empty for a folder that does not exist, and the test never creates "sub",
    // so this passes only if enterAppDir made it.
    EXPECT_EQ(QDir::currentPath(), QDir(home.path() + "/sub").canonicalPath());
}

TEST(AppDir, FallsBackToXdgDataHome)
{
    const QByteArray oldHome = qgetenv("QO_HOME"), oldXdg = qgetenv("XDG_DATA_HOME");
    qunsetenv("QO_HOME");
    qputenv("XDG_DATA_HOME", "/tmp/xdg-data");
    EXPECT_EQ(paths::resolveAppDir(), QStringLiteral("/tmp/xdg-data/Qo"));
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(paths::resolveAppDir(), QDir::homePath() + "/.local/share/Qo");
    qputenv("QO_HOME", oldHome);
    qputenv("XDG_DATA_HOME", oldXdg);
}

TEST(AppDir, FindsExistingFileWithoutRegardToCase)
{
    test::TempAppDir home;
    home.write("Cache/AbC.prp", "x");
    EXPECT_EQ(paths::findNoCase(home.file("Cache"), "abc.PRP"), home.file("Cache/AbC.prp"));
    // Without a match the name comes back as asked for, where the line above gets the spelling on
    // disk.
    EXPECT_EQ(paths::findNoCase(home.file("Cache"), "new.prp"), home.file("Cache/new.prp"));
    EXPECT_EQ(*paths::pathInFolder(home.file("Cache"), QByteArrayView("ABC.prp")), home.file("Cache/AbC.prp"));
}

TEST(SafeName, RefusesNamesThatLeaveTheirFolder)
{
    struct Case { QString name; bool ok; };
    // Two adjacent dots are refused even inside a name, single ones are not. The limit counts
    // UTF-8 bytes, so 255 one-byte letters still pass.
    const Case cases[] = {
        {"room.qor", true}, {"A B-c_d.prp", true}, {"caf\u00e9.wav", true}, {".hidden", true}, {"a.b.c", true},
        {QString(255, 'x'), true},
        {"", false}, {"..", false}, {"a..b", false}, {"../etc", false}, {"a/b", false}, {"/abs", false},
        {"a\\b", false}, {"c:x", false}, {QString("a") + QChar(0) + "b", false}, {"tab\tname", false},
        {"new\nline", false}, {"del\x7F", false}, {QString(256, 'x'), false},
        {QString(128, QChar(0xE9)), false}, // 256 bytes once stored as UTF-8
        {QString("c1") + QChar(0x8D), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(paths::isSafeName(c.name), c.ok) << c.name.toStdString();
    EXPECT_FALSE(paths::pathInFolder("/tmp", QByteArrayView("../x")).has_value());
}
