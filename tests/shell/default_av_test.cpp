// SPDX-License-Identifier: GPL-3.0-or-later
// Prop IDs, the built-in default AV, the old default-AV upgrade, the readme and a first start.
#include "avatars/av_macro.h"
#include "avatars/prop_set_file.h"
#include "avatars/record_file.h"
#include "shell/default_av.h"
#include "connection/room_reset.h"
#include "shell/favourites_file.h"
#include "support/temp_app_dir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qo::shell;
using qo::avatars::Anchor;

namespace {

// Checks the prop id generator and the files that a start puts into the application folder: the
// cached default props, the upgraded AV, the readme, the macro table and the prop set. The id
// tests swap the clock, the wait and the serial number for closures with fixed answers, so that a
// whole id can be written out. The sleep closure keeps the raw counter pointer, so the counter
// must outlive the hash. The file tests each work in a temporary folder, where the functions find
// their files without being given a path, and the first-start test runs the steps one after the
// other.
AvHash fixedHash(std::uint32_t serial, int *sleeps)
{
    return AvHash({[] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)); },
                   [sleeps](int ms) { *sleeps += ms; }, [serial] { return serial; }});
}

} // namespace

TEST(AvHash, FormatCounterAndWait)
{
    int slept = 0;
    AvHash hash = fixedHash(0x00AB12CDu, &slept);
    // The id is the serial as eight hex digits, then day, month, two-digit year, hour, minute,
    // second, three-digit millisecond and the counter: 00AB12CD 04 03 26 05 06 07 089 1.
    EXPECT_EQ(hash.next(), QByteArray("00AB12CD0403260506070891"));
    EXPECT_EQ(slept, 2);
    EXPECT_EQ(hash.next(), QByteArray("00AB12CD0403260506070892")); // same millisecond, still different
    // Two calls are already done, so these 97 bring the total to 99 and leave the counter one step
    // before it wraps.
    for (int i = 3; i < 100; ++i)
        hash.next();
    EXPECT_EQ(hash.next(), QByteArray("00AB12CD0403260506070890")); // the 100th call: counter 0
    EXPECT_EQ(hash.next(), QByteArray("00AB12CD0403260506070891")); // the 101st: counter 1
    // Every call waits 2 ms, the wrapped ones included, which makes 202 ms for 101 calls.
    EXPECT_EQ(slept, 2 * 101);

    // The wait function is left empty here, so next() must cope with having none. A serial of 0
    // still fills its eight digits with zeros.
    AvHash unreadable({[] { return QDateTime(QDate(2026, 3, 4), QTime(23, 59, 0, 5)); }, {}, [] { return 0u; }});
    const QByteArray id = unreadable.next();
    EXPECT_EQ(id, QByteArray("000000000403262359000051"));
    EXPECT_LE(id.size(), 28);
    // Uses the real clock and serial number, so only the character set can be checked and not the
    // value.
    for (char c : getAvHash())
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '-');
}

TEST(DefaultAv, VariantColoursAndIds)
{
    // All cases start from the colour 200, 100, 50. Variant 4 gives it back unchanged, and variant
    // 9 turns red into 4 * 50 / 3 = 66 by whole-number division.
    const std::pair<int, VariantRgb> cases[] = {
        {1, {50, 50, 150}}, {5, {50, 100, 150}}, {7, {225, 225, 225}}, {9, {66, 200, 200}}, {4, {200, 100, 50}}};
    for (auto [k, want] : cases)
        EXPECT_EQ(variantColour(k, 200, 100, 50), want) << k;
    EXPECT_EQ(variantColour(9, 0, 0, 255).r, 255); // 4B/3 = 340 clamps
    // With no blue in the source, the blue of variant 5 still reaches its ceiling of 255, from
    // green alone.
    EXPECT_EQ(variantColour(5, 0, 255, 0).b, 255);
    EXPECT_EQ(variantPropId(1), QByteArray("10000000000000001"));
    // The number is appended to a fixed prefix and not padded, so the id grows from 17 characters
    // to 18 once the variant has two digits.
    EXPECT_EQ(variantPropId(18), QByteArray("100000000000000018"));
}

TEST(DefaultAv, CacheWritesNineteenProps)
{
    qo::test::TempAppDir dir;
    // An unusable file under the name of the blank prop; it must be replaced, since the record
    // read below has to be complete.
    dir.write("Cache/0000000000000000.prp", "stale");
    QString error;
    ASSERT_TRUE(cacheDefaultAv(&error)) << error.toStdString();
    // One blank prop and the eighteen variants. The stale file does not add to the count because
    // its name is reused.
    EXPECT_EQ(QDir(dir.file("Cache")).entryList(QDir::Files).size(), 19);

    auto blank = qo::avatars::readPropFile(dir.file("Cache/0000000000000000.prp"), &error);
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->id(), QByteArray("0000000000000000"));
    EXPECT_EQ(blank->anchor(Anchor::ThinkY), 20);
    EXPECT_EQ(blank->anchor(Anchor::TalkX), 136);
    EXPECT_EQ(blank->anchor(Anchor::NameY), 216);
    EXPECT_EQ(blank->delay(), 1);
    EXPECT_EQ(blank->gridPos(), 0);
    EXPECT_EQ(blank->date(), qo::connection::todayStamp());
    EXPECT_EQ(blank->name(), QByteArray("Default Qo Prop"));
    EXPECT_EQ(blank->pixel(0, 0), qo::avatars::kEmptyPixel);

    auto v18 = qo::avatars::readPropFile(dir.file("Cache/100000000000000018.prp"), &error);
    ASSERT_TRUE(v18);
    EXPECT_EQ(v18->anchor(Anchor::ThinkY), 21);
    // A grey variant of an opaque pixel of the picture.
    const QImage src = builtInAvPicture();
    const QRgb c = src.pixel(112, 84);
    // A transparent pixel would have no colour to compare, so the test stops here if the picture
    // no longer covers this point.
    ASSERT_GT(qAlpha(c), 0);
    const auto p = v18->pixel(112, 84);
    // The grey is half the sum of red and green, cut to a whole number, and is written to every
    // channel compared here.
    EXPECT_EQ(p.r, (qRed(c) + qGreen(c)) / 2);
    EXPECT_EQ(p.r, p.b);
}

TEST(DefaultAv, UpgradeOnlyTheOldSize)
{
    qo::test::TempAppDir dir;
    qo::avatars::OldPropRec old;
    old.setAnchor(Anchor::TalkX, 10);
    old.setId("oldid");
    dir.write("defaultAV.prp", old.bytes());
    QString error;
    EXPECT_EQ(upgradeDefaultAvFile(&error), UpgradeResult::Upgraded);
    auto rec = qo::avatars::readPropFile(dir.file("defaultAV.prp"), &error);
    ASSERT_TRUE(rec);
    EXPECT_EQ(dir.read("defaultAV.prp").size(), 200802);
    // Anchors move with the picture when it is placed in the larger record: 10 becomes 47, a shift
    // of 37. The id is carried over as it was.
    EXPECT_EQ(rec->anchor(Anchor::TalkX), 47);
    EXPECT_EQ(rec->id(), QByteArray("oldid"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"defaultAV.prp"}); // no temppropset.tmp

    // The old form is known by its exact size alone: 90097 and 90099 lie one byte either side of
    // 90098, and 200802 is the size after the upgrade. None of these files may be touched.
    for (qsizetype size : {90097, 90099, 200802}) {
        dir.write("defaultAV.prp", QByteArray(size, 'q'));
        EXPECT_EQ(upgradeDefaultAvFile(&error), UpgradeResult::NotNeeded);
        EXPECT_EQ(dir.read("defaultAV.prp"), QByteArray(size, 'q'));
    }
}

TEST(DefaultAv, ReadmeWrittenOnceWithCrLf)
{
    qo::test::TempAppDir dir;
    ASSERT_TRUE(writeReadme());
    const QByteArray text = dir.read("QoReadme.txt");
    // Needed beside the count below, which would also hold for a text without any line ends.
    EXPECT_TRUE(text.contains("\r\n"));
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(text.count('\n'), text.count("\r\n"));
    dir.write("QoReadme.txt", "mine");
    // Success means that a readme exists, not that one was written, so the user's own text stays.
    ASSERT_TRUE(writeReadme());
    EXPECT_EQ(dir.read("QoReadme.txt"), QByteArray("mine"));
}

TEST(DefaultAv, MacroFileAtStart)
{
    qo::test::TempAppDir dir;
    // With no file present, the call both writes the default table and returns it.
    auto macros = loadDefaultMacros();
    ASSERT_TRUE(macros);
    EXPECT_EQ(dir.read("Default Prop Set.mav").size(), 5320);
    EXPECT_EQ((*macros)[4].propCount(), 1);

    qo::avatars::AvMacros changed = *macros;
    changed[0].setPropCount(5);
    ASSERT_TRUE(qo::avatars::writeAvMacroFile(dir.file("Default Prop Set.mav"), changed, nullptr));
    // The second load must read the file just written; falling back to the built-in defaults would
    // lose the 5.
    EXPECT_EQ((*loadDefaultMacros())[0].propCount(), 5);

    dir.write("Default Prop Set.mav", QByteArray(100, '\0'));
    QString error;
    // A file of the wrong size is an error that names the found and the expected size. It is not
    // replaced by defaults, so the user's data stays on disk.
    EXPECT_FALSE(loadDefaultMacros(&error));
    EXPECT_TRUE(error.contains(QLatin1String("100")) && error.contains(QLatin1String("5320")));
    EXPECT_EQ(dir.read("Default Prop Set.mav").size(), 100);
}

// A first start in an empty folder, as the main window's creation runs these steps.
TEST(DefaultAv, FirstStartInAnEmptyFolder)
{
    qo::test::TempAppDir dir;
    qo::avatars::OldPropRec old;
    // An old-size AV is put there first, because the upgrade step would otherwise have nothing to
    // convert.
    dir.write("defaultAV.prp", old.bytes());

    QString error;
    ASSERT_TRUE(FavouritesFile().loadConfig(&error)) << error.toStdString();
    ASSERT_EQ(upgradeDefaultAvFile(&error), UpgradeResult::Upgraded);
    ASSERT_TRUE(writeReadme(&error));
    ASSERT_TRUE(cacheDefaultAv(&error));
    ASSERT_TRUE(loadDefaultMacros(&error));
    QByteArrayList log;
    ASSERT_TRUE(writeDefaultPropSetIfMissing([&](QByteArrayView l) { log << l.toByteArray(); }, &error));

    EXPECT_EQ(log, (QByteArrayList{"Creating Default Propset...", "Created Prop Set..."}));
    // 432 bytes are exactly one favourites record, the user's own configuration.
    EXPECT_EQ(dir.read("Qochat.cfg").size(), 432);
    EXPECT_EQ(dir.read("defaultAV.prp").size(), 200802);
    EXPECT_TRUE(QFile::exists(dir.file("QoReadme.txt")));
    EXPECT_EQ(dir.read("Default Prop Set.mav").size(), 5320);
    qo::avatars::PropSetFile set(dir.file("Default Prop Set.vps"));
    EXPECT_EQ(set.count(), 1);
    EXPECT_EQ(set.read(0)->anchor(Anchor::TalkX), 148);
    // Still nineteen: creating the prop set after the cache was filled adds no file there.
    EXPECT_EQ(QDir(dir.file("Cache")).entryList(QDir::Files).size(), 19);

    log.clear();
    // The second call succeeds too, as an existing set is no failure, but it must not announce a
    // creation.
    ASSERT_TRUE(writeDefaultPropSetIfMissing([&](QByteArrayView l) { log << l.toByteArray(); }, &error));
    EXPECT_TRUE(log.isEmpty()); // an existing set is left alone
}

// A folder without "defaultAV.prp" gets one for the own AV; any existing one, in any case, stays.
TEST(DefaultAv, OwnAvPropWrittenOnlyWhenMissing)
{
    qo::test::TempAppDir dir;
    QString error;
    ASSERT_TRUE(writeDefaultAvPropIfMissing(&error)) << error.toStdString();
    auto rec = qo::avatars::readPropFile(dir.file("defaultAV.prp"), &error);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->id(), QByteArray(kDefaultAvPropId));
    EXPECT_EQ(rec->anchor(Anchor::NameY), 188);
    EXPECT_EQ(rec->anchor(Anchor::TalkX), 116);
    EXPECT_EQ(rec->anchor(Anchor::TalkY), 127);
    EXPECT_EQ(rec->anchor(Anchor::ThinkY), 46);
    EXPECT_EQ(rec->anchor(Anchor::StickyY), 207);
    // Unlike the cached default props, which carry today's stamp, this one has no date.
    EXPECT_TRUE(rec->date().isEmpty());
    EXPECT_EQ(rec->gridPos(), 0);
    EXPECT_EQ(rec->pixel(0, 0), qo::avatars::kEmptyPixel);
    const QRgb face = builtInAvPicture().pixel(112, 70);
    // The pixel must be fully opaque for its red value to be compared directly with the stored
    // one.
    ASSERT_EQ(qAlpha(face), 255);
    EXPECT_EQ(rec->pixel(112, 70).r, qRed(face));
    EXPECT_EQ(rec->pixel(112, 70).a, 255);

    // Not a readable prop at all, which shows that the name alone decides and the content is not
    // examined.
    dir.write("defaultAV.prp", "mine");
    ASSERT_TRUE(writeDefaultAvPropIfMissing(&error));
    EXPECT_EQ(dir.read("defaultAV.prp"), QByteArray("mine"));
    // Removed first so that the folder holds just the upper-case name; otherwise the lower-case
    // file would satisfy the check.
    QFile::remove(dir.file("defaultAV.prp"));
    dir.write("DEFAULTAV.PRP", "upper");
    ASSERT_TRUE(writeDefaultAvPropIfMissing(&error));
    // Both spellings are listed, so a second file written beside the existing one would show up.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.prp"), QStringLiteral("*.PRP")}, QDir::Files),
              QStringList{QStringLiteral("DEFAULTAV.PRP")});
}
