// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/sound_lists.h"

#include "support/temp_app_dir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace qo::tools;

namespace {

// Checks the list logic behind picking sounds, music files and radio stations, without a window.
// Sound searches run on rows built in memory, while the music and folder tests build a real tree
// in a temporary directory, since case, file kind and symbolic links have to come from the file
// system. The expected lists are compared in full, so order and duplicates count as much as
// content.
QList<SoundRow> rows(std::initializer_list<const char *> files)
{
    QList<SoundRow> out;
    for (const char *f : files)
        out.append({QByteArray("shown ") + f, f});
    return out;
}

// The optional is read without a test, so it must hold a list. Searches that are expected to give
// none are checked directly instead.
QList<QByteArray> filesOf(const std::optional<QList<SoundRow>> &found)
{
    QList<QByteArray> out;
    for (const SoundRow &r : *found)
        out << r.file;
    return out;
}

} // namespace

TEST(SoundLists, SearchTakesMatchingFileNamesAndOneSpareRowOnlyForFewHits)
{
    const QList<SoundRow> list = rows({"ZAP.WAV", "bell.wav", "zoo.wav"});
    struct Case {
        QByteArray text;
        QList<QByteArray> files;
    };
    // Matching ignores case and looks anywhere in the name, so "z" finds both ZAP.WAV and zoo.wav.
    // With fewer than two hits a row with an empty file name is added, which is why "nothing"
    // still gives one row.
    const Case cases[] = {
        {"*", {"ZAP.WAV", "bell.wav", "zoo.wav"}},
        {"z", {"ZAP.WAV", "zoo.wav"}},   // two hits: no spare row
        {"bell", {"bell.wav", ""}},      // one hit and the spare row
        {"nothing", {""}},
        {"WAV", {"ZAP.WAV", "bell.wav", "zoo.wav"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(filesOf(searchSounds(list, c.text)), c.files) << c.text.constData();
    // No result at all differs from a search without hits: an empty text gives none, and neither
    // does a list of a single row, even for "*".
    EXPECT_FALSE(searchSounds(list, ""));
    EXPECT_FALSE(searchSounds(rows({"only.wav"}), "*"));
}

TEST(SoundLists, Mp3RowsListEachFolderByKindAndSortStably)
{
    qo::test::TempAppDir dir;
    // Two of the names differ in case alone, so this needs a file system that tells them apart.
    for (const char *f : {"b song.WAV", "a tune.mp3", "c track.Wma", "notes.txt", "A TUNE.MP3"})
        dir.write(QStringLiteral("music/") + QString::fromLatin1(f), "x");
    // A folder with a music extension must not be listed as a file.
    QDir().mkpath(dir.file("music/folder.mp3"));
    // The empty second folder name adds no rows.
    const QList<Mp3Row> listed = listMp3Files({dir.file("music"), QString()});
    QList<QByteArray> shown;
    QStringList real;
    for (const Mp3Row &r : listed) {
        shown << r.shown;
        real << r.realName;
    }
    // Both spellings of the tune become the same shown name and keep their listing order.
    EXPECT_EQ(shown, (QList<QByteArray>{"A Tune.mp3", "A Tune.mp3", "B Song.wav", "C Track.wma"}));
    EXPECT_EQ(real, (QStringList{"A TUNE.MP3", "a tune.mp3", "b song.WAV", "c track.Wma"}));
    // The clean name is the stem, " - ", then the file name with its extension in lower case; the
    // stem keeps its own case, unlike the shown name.
    EXPECT_EQ(listed[2].clean, "b song - b song.wav");
    EXPECT_EQ(listed[0].folder, dir.file("music"));

    const QList<Mp3Row> hits = searchMp3Rows(listed, "track");
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].realName, QStringLiteral("c track.Wma"));
    EXPECT_TRUE(searchMp3Rows(listed, "jazz").isEmpty());
}

// "Find Subs" lists every sub-folder at any depth once; a symbolic link back up the tree is a
// folder already listed, so the walk ends.
TEST(SoundLists, FindSubFoldersEndsOnASymlinkLoop)
{
    qo::test::TempAppDir dir;
    QDir().mkpath(dir.file("root/A/B"));
    QDir().mkpath(dir.file("root/C"));
    // The link sits in root/A/B and leads back to root. A walk that took it for a new folder would
    // go on through up/A/B/up without end.
    ASSERT_EQ(::symlink(QFile::encodeName(dir.file("root")).constData(),
                        QFile::encodeName(dir.file("root/A/B/up")).constData()),
              0);
    const QString root = dir.file("root");
    EXPECT_EQ(findSubFolders({root}), (QStringList{root, root + "/A", root + "/A/B", root + "/C"}));
    // Start folders may overlap: A is also reached from root, yet the result stays at four.
    EXPECT_EQ(findSubFolders({root, root + "/A"}).size(), 4);
}

TEST(SoundLists, RadioDeleteAndAddresses)
{
    QList<RadioStation> one = {{"Jazz", "http://jazz.example/stream"}};
    deleteStation(one, 0);
    // Deleting the last station leaves one blank entry, not an empty list.
    EXPECT_EQ(one, (QList<RadioStation>{RadioStation{}}));
    QList<RadioStation> three = {{"a", "1"}, {"b", "2"}, {"c", "3"}};
    deleteStation(three, 1);
    EXPECT_EQ(three, (QList<RadioStation>{{"a", "1"}, {"c", "3"}}));

    EXPECT_TRUE(radioUrl("http://jazz.example/stream"));
    // Blanks around the address, an upper-case scheme and a port are all accepted.
    EXPECT_TRUE(radioUrl(" HTTPS://radio.example:8000/a "));
    // Refused are other schemes, a host without a scheme, a scheme without a host, and nothing at
    // all.
    for (const QByteArray bad : {"file:///etc/passwd", "javascript:alert(1)", "jazz.example", "http://", ""})
        EXPECT_FALSE(radioUrl(bad)) << bad.constData();
}
