// SPDX-License-Identifier: GPL-3.0-or-later
// modusers.dat under the panel: the first list, navigation storing the panel, New, Delete down to
// the last record, and files that are not whole records.
#include "tools/mod_users_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qo;
using connection::ModUserRec;
using tools::ModUsersFile;

namespace {

ModUserRec named(const char *name)
{
    ModUserRec r;
    r.name = name;
    return r;
}

QList<QByteArray> names(const ModUsersFile &file)
{
    QList<QByteArray> out;
    for (const ModUserRec &r : file.readAll(nullptr).value_or(QList<ModUserRec>{}))
        out << r.name;
    return out;
}

struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("modusers.dat"));
    ModUsersFile file{path};
    void write(const QList<ModUserRec> &records) { ASSERT_TRUE(connection::writeModUsersFile(path, records, nullptr)); }
};

} // namespace

TEST(ModUsersFile, AMissingFileBecomesOneRecordNamedNan)
{
    Fixture f;
    EXPECT_FALSE(f.file.hasRecord());
    QString error;
    const auto first = f.file.reload(&error);
    ASSERT_TRUE(first) << error.toStdString();
    EXPECT_EQ(first->name, "nan");
    EXPECT_EQ(QFileInfo(f.path).size(), connection::kModUserRecSize);
    EXPECT_EQ(f.file.index(), 0);
    EXPECT_EQ(f.file.last(), 0);
}

TEST(ModUsersFile, NavigationStoresThePanelFirst)
{
    Fixture f;
    f.write({named("a"), named("b"), named("c")});
    ASSERT_TRUE(f.file.reload(nullptr));
    EXPECT_EQ(f.file.last(), 2);

    // Next from the first: the edited panel is written to record 0 before moving.
    ModUserRec edited = named("a2");
    edited.flags[3] = true;
    auto shown = f.file.move(ModUsersFile::Move::Next, edited, nullptr);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->name, "b");
    EXPECT_EQ(names(f.file), (QList<QByteArray>{"a2", "b", "c"}));
    EXPECT_TRUE(f.file.readAll(nullptr)->at(0).flags[3]);

    const struct {
        ModUsersFile::Move move;
        int index;
    } steps[] = {{ModUsersFile::Move::Last, 2}, {ModUsersFile::Move::Next, 2}, // Next on the last stays
                 {ModUsersFile::Move::Prior, 1}, {ModUsersFile::Move::First, 0}, {ModUsersFile::Move::Prior, 0}};
    for (const auto &s : steps) {
        const ModUserRec here = f.file.readAll(nullptr)->at(f.file.index());
        shown = f.file.move(s.move, here, nullptr);
        ASSERT_TRUE(shown);
        EXPECT_EQ(f.file.index(), s.index);
        EXPECT_EQ(shown->name, names(f.file)[s.index]);
    }
}

TEST(ModUsersFile, NewAndDeleteKeepTheFileWhole)
{
    Fixture f;
    f.write({named("a"), named("b"), named("c")});
    ASSERT_TRUE(f.file.reload(nullptr));
    auto shown = f.file.append(named("a"), nullptr);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->name.isEmpty());
    EXPECT_EQ(f.file.index(), 3);
    EXPECT_EQ(names(f.file), (QList<QByteArray>{"a", "b", "c", ""}));

    // Delete "b": the later records move down and the new last record is shown.
    shown = f.file.move(ModUsersFile::Move::First, *shown, nullptr);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(f.file.move(ModUsersFile::Move::Next, *shown, nullptr));
    shown = f.file.removeCurrent(nullptr);
    ASSERT_TRUE(shown);
    EXPECT_EQ(names(f.file), (QList<QByteArray>{"a", "c", ""}));
    EXPECT_EQ(f.file.index(), 2);
    EXPECT_EQ(f.file.last(), 2);
    EXPECT_EQ(QFileInfo(f.path).size(), 3 * connection::kModUserRecSize);

    // Down to the only record: the file goes and the panel has no record until New.
    ASSERT_TRUE(f.file.removeCurrent(nullptr));
    ASSERT_TRUE(f.file.removeCurrent(nullptr));
    shown = f.file.removeCurrent(nullptr);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(QFile::exists(f.path));
    EXPECT_FALSE(f.file.hasRecord());
    EXPECT_TRUE(shown->name.isEmpty());
    shown = f.file.append(named("ignored"), nullptr);
    ASSERT_TRUE(shown);
    EXPECT_EQ(f.file.index(), 0);
    EXPECT_EQ(names(f.file), (QList<QByteArray>{""}));
}

TEST(ModUsersFile, PartRecordsAreIgnoredWithAWarningAndAnUnreadableFileChangesNothing)
{
    Fixture f;
    QByteArray bytes = named("a").toBytes() + named("b").toBytes() + QByteArray(100, 'x');
    QFile out(f.path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    QString error, warning;
    ASSERT_TRUE(f.file.reload(&error, &warning));
    EXPECT_EQ(f.file.last(), 1);
    EXPECT_TRUE(warning.contains(QStringLiteral("not whole records")));

    // A folder where the file should be cannot be read, by any user.
    ASSERT_TRUE(QFile::remove(f.path));
    ASSERT_TRUE(QDir().mkdir(f.path));
    EXPECT_FALSE(f.file.move(ModUsersFile::Move::Next, named("a"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(f.file.index(), 0);
}
