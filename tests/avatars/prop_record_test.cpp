// SPDX-License-Identifier: GPL-3.0-or-later
// Prop and blob records: sizes, offsets, string[n] clamps, the old layout and the marker rule.
#include "avatars/blob_record.h"
#include "avatars/prop_record.h"
#include "avatars/record_file.h"
#include "support/temp_app_dir.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace qo::avatars;

namespace {

// The fixed seed makes the bytes the same on every run, so a failing comparison can be repeated.
QByteArray randomBytes(qsizetype n, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray b(n, '\0');
    for (auto &c : b)
        c = static_cast<char>(rng.bounded(256));
    return b;
}

// Plain char may be signed, and a stored 200 would then read as -56; the cast keeps comparisons in
// the range 0 to 255.
std::uint8_t byteAt(const QByteArray &b, qsizetype off)
{
    return static_cast<std::uint8_t>(b[off]);
}

} // namespace

TEST(PropRecord, SizesAndFieldOffsets)
{
    // The sizes are four planes plus the fields after them: 4 * 224 * 224 = 200704 and 98 bytes
    // more, 4 * 150 * 150 = 90000 and the same 98, 4 * 64 * 64 = 16384 and 33.
    EXPECT_EQ(PropRec().bytes().size(), 200802);
    EXPECT_EQ(OldPropRec().bytes().size(), 90098);
    EXPECT_EQ(BlobRec().bytes().size(), 16417);

    PropRec p;
    p.setPixel(3, 5, {11, 22, 33, 44});
    // Pixel (3, 5) is byte 3 * 224 + 5 = 677 of its plane, and each later plane starts 224 * 224 =
    // 50176 bytes further on. Unequal coordinates and four different values make a swapped axis or
    // plane show.
    const qsizetype i = 3 * 224 + 5; // column-major
    EXPECT_EQ(byteAt(p.bytes(), i), 11);
    EXPECT_EQ(byteAt(p.bytes(), 50176 + i), 22);
    EXPECT_EQ(byteAt(p.bytes(), 100352 + i), 33);
    EXPECT_EQ(byteAt(p.bytes(), 150528 + i), 44);

    const std::pair<Anchor, qsizetype> anchors[] = {{Anchor::TalkX, 200704}, {Anchor::TalkY, 200705},
                                                    {Anchor::ThinkX, 200706}, {Anchor::ThinkY, 200707},
                                                    {Anchor::StickyX, 200708}, {Anchor::StickyY, 200709},
                                                    {Anchor::NameY, 200710}};
    // Each anchor gets its own value, 100 to 106, so two anchors sharing or swapping a byte would
    // fail.
    std::uint8_t v = 100;
    for (auto [a, off] : anchors) {
        p.setAnchor(a, v);
        EXPECT_EQ(byteAt(p.bytes(), off), v);
        ++v;
    }
    p.setId("ID");
    p.setName("NM");
    p.setCreator("CR");
    p.setDate("010203");
    p.setDelay(7);
    p.setReservedByte(8);
    p.setGridPos(9);
    p.setReservedTail({1, 2, 3, 4});
    // A string field is a length byte followed by room for its longest text. The ID's 28 bytes end
    // at 200739, which puts the name's length byte at 200740.
    EXPECT_EQ(p.bytes().mid(200711, 3), QByteArray("\x02ID"));
    EXPECT_EQ(p.bytes().mid(200740, 3), QByteArray("\x02NM"));
    // The literal is split because C is a hex digit: written as one piece, the escape would
    // swallow it. The date and blob literals below are split for the same reason.
    EXPECT_EQ(p.bytes().mid(200771, 3), QByteArray("\x02" "CR"));
    EXPECT_EQ(p.bytes().mid(200788, 7), QByteArray("\x06" "010203"));
    EXPECT_EQ(byteAt(p.bytes(), 200795), 7);
    EXPECT_EQ(byteAt(p.bytes(), 200796), 8);
    EXPECT_EQ(byteAt(p.bytes(), 200797), 9);
    EXPECT_EQ(p.bytes().mid(200798), QByteArray("\x01\x02\x03\x04"));

    OldPropRec o;
    o.setPixel(1, 2, {5, 6, 7, 8});
    // The old planes are 150 * 150 = 22500 bytes each, so the fourth starts at 67500 and column 1
    // adds 150.
    EXPECT_EQ(byteAt(o.bytes(), 67500 + 150 + 2), 8);
    o.setAnchor(Anchor::NameY, 3);
    EXPECT_EQ(byteAt(o.bytes(), 90006), 3);
    o.setId("A");
    o.setGridPos(5);
    EXPECT_EQ(byteAt(o.bytes(), 90007), 1);
    // GridPos is the last byte of the old record, whereas the new one has it before the four
    // reserved tail bytes.
    EXPECT_EQ(byteAt(o.bytes(), 90097), 5);

    BlobRec b;
    b.setPixel(2, 1, {1, 2, 3, 4});
    EXPECT_EQ(byteAt(b.bytes(), 12288 + 2 * 64 + 1), 4);
    b.setId("blob");
    EXPECT_EQ(b.bytes().mid(16384, 5), QByteArray("\x04" "blob"));
}

TEST(PropRecord, RandomBytesRoundTripAndStringClamp)
{
    // Random bytes give length bytes and field values that no setter would write, and loading must
    // keep them unchanged.
    const QByteArray raw = randomBytes(200802, 7);
    auto p = PropRec::fromBytes(raw);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->bytes(), raw);
    // Reading every field never changes a byte.
    (void)p->id(), (void)p->name(), (void)p->pixel(223, 223), (void)p->reservedTail();
    EXPECT_EQ(p->bytes(), raw);

    QByteArray clamp = raw;
    // The stored length stays 200 in the record; the limit applies when the field is read, which
    // gives all 28 text bytes.
    clamp[200711] = char(200); // length byte above 28
    auto q = PropRec::fromBytes(clamp);
    EXPECT_EQ(q->id().size(), 28);
    EXPECT_EQ(q->id(), clamp.mid(200712, 28));

    // A write cuts to n and leaves the bytes after the text as they were.
    q->setId("ABC");
    // "ABC" takes the length byte and 200712 to 200714, so the 25 bytes from 200715 to 200739 must
    // still hold the old contents.
    EXPECT_EQ(q->bytes().mid(200715, 25), clamp.mid(200715, 25));
    q->setName(QByteArray(40, 'n'));
    EXPECT_EQ(q->name(), QByteArray(30, 'n'));

    // One byte short is enough for a refusal; the record is not padded.
    EXPECT_FALSE(PropRec::fromBytes(raw.left(200801)));
    auto b = BlobRec::fromBytes(randomBytes(16417, 9));
    ASSERT_TRUE(b);
    EXPECT_EQ(BlobRec::fromBytes(b->bytes())->bytes(), b->bytes());
}

// Copying a record is cheap because about 200 KB stay shared. The first write to either copy must
// separate them, or an edit would show in both.
TEST(PropRecord, CopiesShareStorageUntilWritten)
{
    PropRec a;
    a.setId("shared");
    PropRec b = a;
    EXPECT_TRUE(a.sharesStorageWith(b));
    (void)b.pixel(1, 1);
    EXPECT_TRUE(a.sharesStorageWith(b));
    b.setPixel(1, 1, {1, 1, 1, 1});
    EXPECT_FALSE(a.sharesStorageWith(b));
    EXPECT_EQ(a.pixel(1, 1), PlanePixel{});
}

TEST(PropRecord, OldLayoutUpgrade)
{
    auto old = *OldPropRec::fromBytes(randomBytes(90098, 3));
    old.setAnchor(Anchor::TalkX, 10);
    old.setAnchor(Anchor::ThinkY, 250); // + 37 wraps as a byte
    // The old picture is centred in the new one with a margin of (224 - 150) / 2 = 37, so old (0,
    // 0) lands on (37, 37) and old (149, 149) on (186, 186). Columns 36 and 187 are the first ones
    // outside it.
    const PropRec rec = upgradeOldProp(old);

    EXPECT_EQ(rec.pixel(37, 37), old.pixel(0, 0));
    EXPECT_EQ(rec.pixel(186, 186), old.pixel(149, 149));
    EXPECT_EQ(rec.pixel(36, 100), kEmptyPixel);
    EXPECT_EQ(rec.pixel(187, 0), kEmptyPixel);
    // Anchors move with the picture: 10 + 37 = 47, while 250 + 37 = 287 keeps only its low byte,
    // 31.
    EXPECT_EQ(rec.anchor(Anchor::TalkX), 47);
    EXPECT_EQ(rec.anchor(Anchor::ThinkY), 31);
    // Strings as stored, all n bytes; Delay, the reserved bytes and GridPos by the table.
    EXPECT_EQ(rec.bytes().mid(200711, 84), old.bytes().mid(90007, 84));
    EXPECT_EQ(rec.delay(), byteAt(old.bytes(), 90091));
    EXPECT_EQ(rec.reservedByte(), byteAt(old.bytes(), 90092));
    // Both layouts store the same fields here in a different order, so the tail and GridPos are
    // moved one by one and cannot be copied as a single block.
    EXPECT_EQ(rec.bytes().mid(200798, 4), old.bytes().mid(90093, 4));
    EXPECT_EQ(rec.gridPos(), byteAt(old.bytes(), 90097));
}

TEST(PropRecord, MarkerRule)
{
    // The rule turns exactly (1, 0, 0) into (2, 0, 0) and returns how many pixels it changed.
    // Alpha plays no part and is kept: the third pixel changes although it is fully transparent,
    // and the second stays because its blue is 1.
    PropRec p;
    p.setPixel(0, 0, {1, 0, 0, 200});
    p.setPixel(1, 0, {1, 0, 1, 200});
    p.setPixel(2, 0, {1, 0, 0, 0});
    EXPECT_EQ(applyMarkerRule(p), 2);
    EXPECT_EQ(p.pixel(0, 0), (PlanePixel{2, 0, 0, 200}));
    EXPECT_EQ(p.pixel(1, 0), (PlanePixel{1, 0, 1, 200}));
    EXPECT_EQ(p.pixel(2, 0), (PlanePixel{2, 0, 0, 0}));
}

TEST(RecordFile, SizeDecidesTheLayout)
{
    qo::test::TempAppDir dir;
    dir.write("old.prp", OldPropRec().bytes());
    dir.write("new.prp", PropRec().bytes());
    // One byte either side of 90098 matches neither layout, so the sizes are compared exactly. The
    // error must name the file and the size of a current record.
    dir.write("short.prp", QByteArray(90097, '\0'));
    dir.write("long.prp", QByteArray(90099, '\0'));

    QString error;
    auto old = readAnyPropFile(dir.file("old.prp"), &error);
    ASSERT_TRUE(old);
    EXPECT_TRUE(std::holds_alternative<OldPropRec>(*old));
    EXPECT_TRUE(std::holds_alternative<PropRec>(*readAnyPropFile(dir.file("new.prp"), &error)));
    for (const char *name : {"short.prp", "long.prp"}) {
        EXPECT_FALSE(readAnyPropFile(dir.file(name), &error)) << name;
        EXPECT_TRUE(error.contains(QLatin1String(name)));
        EXPECT_TRUE(error.contains(QLatin1String("200802")));
    }
    EXPECT_FALSE(readPropFile(dir.file("missing.prp"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("missing.prp")));

    // An ID becomes a file name, so path separators are refused before any path is built from it.
    EXPECT_FALSE(cachePath("../evil", ".prp"));
    EXPECT_FALSE(cachePath("a/b", ".prp"));
    EXPECT_TRUE(cachePath("1234", ".prp"));
    EXPECT_FALSE(cachePath("", ".prp")); // no ID, no file: never "Cache/.prp"
}

TEST(RecordFile, CacheReadsAndWritesStayInTheCache)
{
    // The cache functions take no folder and work under the application folder, so the temporary
    // one has to exist before the first call.
    qo::test::TempAppDir dir;
    PropRec p;
    p.setId("ABC123");
    QString error;
    ASSERT_TRUE(writeCachedProp(p, &error));
    EXPECT_EQ(dir.read("Cache/ABC123.prp").size(), kPropRecSize);
    // The file is named after the record's own ID, and the lookup ignores case: "abc123" finds
    // ABC123.prp.
    EXPECT_EQ(readCachedProp("abc123", &error)->id(), QByteArray("ABC123"));

    BlobRec b;
    b.setId("b1");
    ASSERT_TRUE(writeCachedBlob(b, &error));
    EXPECT_EQ(*readCachedBlob("b1", &error), b);

    PropRec evil;
    // setId accepts path characters, because a record may hold any text; the refusal comes when
    // the ID has to serve as a file name.
    evil.setId("../../escape");
    // Cleared so that the text checked below can only come from this refused write.
    error.clear();
    EXPECT_FALSE(writeCachedProp(evil, &error));
    EXPECT_TRUE(error.startsWith(QLatin1String("Refused cache name")));
    EXPECT_FALSE(readCachedProp("..\\x", &error));
    EXPECT_FALSE(QFile::exists(dir.file("escape.prp")));
}
