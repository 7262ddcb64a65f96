// SPDX-License-Identifier: GPL-3.0-or-later
// Prop sets, AV macros, macro files and named AVs.
#include "avatars/av_macro.h"
#include "avatars/prop_set_file.h"
#include "common/record_bytes.h"
#include "support/temp_app_dir.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace qo::avatars;

namespace {

// The first letter of the ID also goes into the red plane, so records differ in their picture
// bytes as well as in their ID.
PropRec named(const char *id)
{
    PropRec p;
    p.setId(id);
    p.setPixel(0, 0, {std::uint8_t(id[0]), 0, 0, 255});
    return p;
}

// The result of read is used without a check, which holds because the index stays below count.
QByteArrayList idsOf(const PropSetFile &set)
{
    QByteArrayList out;
    for (int i = 0; i < set.count(); ++i)
        out << set.read(i)->id();
    return out;
}

struct ThreeSet {
    // The folder is declared before the set because the set's path is built from it; members are
    // initialised in this order and destroyed in reverse.
    qo::test::TempAppDir dir;
    PropSetFile set{dir.file("My Set.vps")};
    ThreeSet()
    {
        set.create(named("a"));
        set.append(named("b"));
        set.append(named("c"));
    }
};

} // namespace

TEST(PropSet, InsertDeleteExchangeOnThreeRecords)
{
    ThreeSet t;
    const QByteArray original = t.dir.read("My Set.vps");
    // A set file is its records end to end with no header: 3 * 200802 = 602406.
    ASSERT_EQ(original.size(), 602406);
    EXPECT_EQ(idsOf(t.set), (QByteArrayList{"a", "b", "c"}));

    // Insert moves the records from index 1 up by one, and remove closes the gap again. Comparing
    // the whole file afterwards shows that every byte came back, not only the IDs.
    ASSERT_TRUE(t.set.insert(1, named("n")));
    EXPECT_EQ(idsOf(t.set), (QByteArrayList{"a", "n", "b", "c"}));
    ASSERT_TRUE(t.set.remove(1));
    EXPECT_EQ(t.dir.read("My Set.vps"), original);

    // Exchange swaps a record with the one after it, so doing it twice restores the file.
    ASSERT_TRUE(t.set.exchange(1));
    EXPECT_EQ(idsOf(t.set), (QByteArrayList{"a", "c", "b"}));
    ASSERT_TRUE(t.set.exchange(1));
    EXPECT_EQ(t.dir.read("My Set.vps"), original);

    ASSERT_TRUE(t.set.remove(2)); // the last: one record shorter, nothing moved
    EXPECT_EQ(t.dir.read("My Set.vps"), original.left(2 * kPropRecSize));

    // The shuffles leave no temporary file beside the set.
    EXPECT_EQ(QDir(t.dir.path()).entryList(QDir::Files), QStringList{"My Set.vps"});
}

TEST(PropSet, IndexesAreCheckedAndOneRecordRefusesDelete)
{
    ThreeSet t;
    QString error;
    // With three records, read and remove accept 0 to 2, insert accepts 0 to 3, and exchange
    // accepts 0 to 1 because it needs a following record.
    EXPECT_FALSE(t.set.read(3, &error));
    EXPECT_FALSE(t.set.read(-1, &error));
    EXPECT_FALSE(t.set.insert(4, named("x"), &error));
    EXPECT_FALSE(t.set.remove(3, &error));
    EXPECT_FALSE(t.set.exchange(2, &error));
    EXPECT_TRUE(t.set.insert(3, named("d"))); // at n appends
    EXPECT_EQ(t.set.count(), 4);

    PropSetFile one(t.dir.file("one.vps"));
    ASSERT_TRUE(one.create(named("z")));
    // A set keeps at least one record, so removing the only one fails and leaves the file as it
    // was.
    EXPECT_FALSE(one.remove(0, &error));
    EXPECT_EQ(one.count(), 1);
}

TEST(PropSet, PartialTailNeverCounts)
{
    ThreeSet t;
    // The file is now 602506 bytes, and count takes only whole records: three, with 100 bytes
    // over.
    t.dir.write("tail.vps", t.dir.read("My Set.vps") + QByteArray(100, 'x'));
    PropSetFile tail(t.dir.file("tail.vps"));
    EXPECT_EQ(tail.count(), 3);
    EXPECT_FALSE(tail.read(3));
    ASSERT_TRUE(tail.append(named("d")));
    // Append writes at the end of the last whole record, not at the end of the file. Otherwise the
    // 100 stray bytes would shift the new record and every later one.
    EXPECT_EQ(t.dir.read("tail.vps").size(), 4 * kPropRecSize);
    EXPECT_EQ(tail.read(3)->id(), QByteArray("d"));

    PropSetFile target(t.dir.file("other.vps"));
    // The target file does not exist yet, so copying record 1 creates it with that record alone.
    ASSERT_TRUE(t.set.copyTo(1, target));
    EXPECT_EQ(idsOf(target), QByteArrayList{"b"});
    EXPECT_EQ(t.set.findById("c")->first, 2);
}

TEST(PropSet, NewAndDefaultSetRecords)
{
    const PropRec blank = newSetBlankProp();
    EXPECT_EQ(blank.id(), QByteArray(kBlankPropId));
    // Byte 200796 is the reserved byte after Delay: 255 in the blank prop, 0 in the default set's
    // prop below.
    EXPECT_EQ(static_cast<std::uint8_t>(blank.bytes()[200796]), 255);
    EXPECT_EQ(blank.anchor(Anchor::TalkX), 75);
    EXPECT_EQ(blank.anchor(Anchor::NameY), 95);

    // A 78 by 78 picture is centred at (224 - 78) / 2 = 73, so it covers 73 to 150 and leaves 151
    // empty. Its pixel (5, 6) lands on (78, 79).
    QImage pic(78, 78, QImage::Format_ARGB32);
    pic.fill(qRgba(10, 20, 30, 200));
    pic.setPixel(5, 6, qRgba(0, 0, 0, 255));
    const PropRec def = defaultSetProp(pic);
    EXPECT_EQ(def.pixel(73, 73), (PlanePixel{10, 20, 30, 200}));
    EXPECT_EQ(def.pixel(150, 150), (PlanePixel{10, 20, 30, 200}));
    EXPECT_EQ(def.pixel(151, 151), PlanePixel{});
    EXPECT_EQ(def.pixel(78, 79).a, 0); // black gets alpha 0
    EXPECT_EQ(def.bytes()[200796], 0);
    EXPECT_EQ(def.creator().size(), 10);
    EXPECT_EQ(def.name(), QByteArray("Default Qo Prop"));
    EXPECT_EQ(def.anchor(Anchor::TalkY), 168);
}

TEST(AvMacro, LayoutCountClampAndFiles)
{
    std::array<QByteArray, kAvMacroProps> ids;
    // The array counts from 0 but the macro's props count from 1, so ids[2] is "id3" and is read
    // back as propId(3).
    for (int k = 0; k < kAvMacroProps; ++k)
        ids[std::size_t(k)] = "id" + QByteArray::number(k + 1);
    const AvMacroRec m = makeAvMacro(ids, 2);
    // Sixteen ID slots of 33 bytes take 528, and a four-byte count follows, which makes 532.
    ASSERT_EQ(m.bytes().size(), 532);
    EXPECT_EQ(m.bytes().mid(15 * 33, 5), QByteArray("\x04id16")); // all 16 written whatever the count
    EXPECT_EQ(qo::rec::i32(m.bytes().constData(), 528), 2);
    EXPECT_EQ(m.propId(3), QByteArray("id3"));
    // A prop number past 16 gives an empty ID and does not read on into the count.
    EXPECT_EQ(m.propId(17), QByteArray());

    // The count is limited to 0 to 16 when it is read, so a damaged file cannot send a loop past
    // the slots: -5 gives 0 and 99 gives 16.
    for (auto [raw, want] : {std::pair{-5, 0}, {7, 7}, {99, 16}}) {
        QByteArray b = m.bytes();
        qo::rec::setI32(b.data(), 528, raw);
        EXPECT_EQ(AvMacroRec::fromBytes(b)->propCount(), want);
    }

    EXPECT_EQ(macroFileNameFor(QStringLiteral("My Set.vps")), QLatin1String("My Set.mav"));
    // The default set has a macro file name of its own; other sets only change their extension.
    EXPECT_EQ(macroFileNameFor(QStringLiteral("Default Prop Set.vps")), QLatin1String(kDefaultMacroFile));

    qo::test::TempAppDir dir;
    AvMacros macros = blankAvMacros();
    // The last of the ten macros is filled, so reading it back also checks the offset 9 * 532 =
    // 4788.
    macros[9] = m;
    ASSERT_TRUE(writeAvMacroFile(dir.file("x.mav"), macros, nullptr));
    EXPECT_EQ(dir.read("x.mav").size(), 5320);
    auto back = readAvMacroFile(dir.file("x.mav"), nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)[9], m);
    // A blank macro has the blank prop's ID even in slot 16, although its count is only 1.
    EXPECT_EQ((*back)[0].propId(16), QByteArray(kBlankPropId));
    EXPECT_EQ((*back)[0].propCount(), 1);

    // One byte under 10 * 532 = 5320 is refused, and the error gives both the size found and the
    // size needed.
    dir.write("short.mav", QByteArray(5319, '\0'));
    QString error;
    EXPECT_FALSE(readAvMacroFile(dir.file("short.mav"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("5319")) && error.contains(QLatin1String("5320")));
}

TEST(AvMacro, NamedAvsGoThroughTheValidator)
{
    qo::test::TempAppDir dir;
    const AvMacroRec m = AvMacroRec::blank();
    ASSERT_TRUE(writeNamedAv(QStringLiteral("party"), m, nullptr));
    EXPECT_EQ(dir.read("avdefs/party.avd").size(), 532);
    EXPECT_EQ(*readNamedAv(QStringLiteral("PARTY"), nullptr), m); // found case-blind
    QString error;
    // Reading and writing refuse the same names: a parent path, a separator, an empty name and a
    // colon.
    for (const char *bad : {"../x", "a/b", "", "c:d"}) {
        EXPECT_FALSE(writeNamedAv(QString::fromLatin1(bad), m, &error)) << bad;
        EXPECT_FALSE(readNamedAv(QString::fromLatin1(bad), &error)) << bad;
    }
}
