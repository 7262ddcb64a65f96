// SPDX-License-Identifier: GPL-3.0-or-later
// The room definition record: offsets, signed fields, checked indexes and the cache file.
#include "connection/room_record.h"
#include "support/temp_app_dir.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace qo::connection;

namespace {

// Checks the room definition record against its fixed byte layout: a value goes in through a
// setter and is looked for in the raw bytes, or raw bytes go in and must come back unchanged. Of
// the two helpers, one makes repeatable filler from a seed and the other finds the first byte that
// a setter altered in a blank record. The later tests cover signed values, index limits and the
// cache file, which stores a record under its uid and must give back an equal one.
QByteArray randomBytes(qsizetype n, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray b(n, '\0');
    for (auto &c : b)
        c = static_cast<char>(rng.bounded(256));
    return b;
}

// Sets one field through its accessor and returns the offset of the first changed byte.
template <class F>
qsizetype firstChange(F &&set)
{
    // The search relies on a blank record being all zeros. A value that is stored as zeros would
    // come out as -1, so the cases below pass something nonzero.
    RoomRec r;
    set(r);
    const QByteArray b = r.bytes();
    for (qsizetype i = 0; i < b.size(); ++i)
        if (b[i] != 0)
            return i;
    return -1;
}

} // namespace

TEST(RoomRecord, SizeAndFieldOffsets)
{
    EXPECT_EQ(RoomRec().bytes().size(), 229439);
    // Spots lie (191612 - 218) / 63 = 3038 bytes apart. They count from 1 but states count from 0,
    // so the Target word of state 5 sits 2 * 5 bytes into its column. ImageZ is set to 0x100
    // because its low byte is then zero: the first nonzero byte is the high one at 3037, the very
    // last byte of spot 64.
    const std::pair<qsizetype, std::function<void(RoomRec &)>> cases[] = {
        {0, [](RoomRec &r) { r.setNumber(1); }},
        {2, [](RoomRec &r) { r.setUid("u"); }},
        {33, [](RoomRec &r) { r.setName("n"); }},
        {118, [](RoomRec &r) { r.setOwnerPassword("p"); }},
        {131, [](RoomRec &r) { r.setUserPassword("p"); }},
        {180, [](RoomRec &r) { r.setArrivalAv(1); }},
        {218, [](RoomRec &r) { r.setSpotRect(1, {1, 0, 0, 0}); }},
        {191612, [](RoomRec &r) { r.setSpotRect(64, {1, 0, 0, 0}); }},
        {191612 + 3037, [](RoomRec &r) { r.setStateCoord(64, 200, StateCoord::ImageZ, 0x100); }},
        {218 + 23 + 2 * 5, [](RoomRec &r) { r.setStateWord(1, 5, StateWord::Target, 1); }},
        {218 + 827, [](RoomRec &r) { r.setStateWord(1, 0, StateWord::Delay, 1); }},
        {218 + 1430 + 200, [](RoomRec &r) { r.setStateByte(1, 200, StateByte::Image, 1); }},
        {218 + 2234, [](RoomRec &r) { r.setStateCoord(1, 0, StateCoord::ImageY, 1); }},
        {194650, [](RoomRec &r) { r.setSpotWord(1, 1); }},
        {194778 + 101, [](RoomRec &r) { r.setUrl(2, "x"); }},
        {201242, [](RoomRec &r) { r.setLabelText(1, "x"); }},
        {206490 + 63, [](RoomRec &r) { r.setLabelByte(64, LabelByte::Url, 1); }},
        {206554 + 5 * 64, [](RoomRec &r) { r.setLabelByte(1, LabelByte::Size, 1); }},
        {207066, [](RoomRec &r) { r.setLabelY(1, 1); }},
        {207194, [](RoomRec &r) { r.setImageName(1, "i"); }},
        {209498 + 63 * 36, [](RoomRec &r) { r.setMediaName(64, "m"); }},
        {211838, [](RoomRec &r) { r.setMovieX(1); }},
        {211842, [](RoomRec &r) { r.setAvCount(1); }},
        {211843 + 31 * 528 + 15 * 33, [](RoomRec &r) { r.setRoomAvPropId(32, 16, "p"); }},
        {228740, [](RoomRec &r) { r.setLandingX(1); }},
        {228744, [](RoomRec &r) { r.setAccessLevel(1); }},
        {228747 + 11, [](RoomRec &r) { r.setFlag(RoomFlag::Unlisted, true); }},
        {228759, [](RoomRec &r) { r.setScript("s"); }},
        {228802 + 3 * 129, [](RoomRec &r) { r.setWebUrl(4, "w"); }},
        {229318 + 3 * 8 + 6, [](RoomRec &r) { r.setWebCoord(4, WebCoord::H, 1); }},
        {229352, [](RoomRec &r) { r.setRoomKind(2); }},
    };
    for (const auto &[offset, set] : cases)
        EXPECT_EQ(firstChange(set), offset);
}

TEST(RoomRecord, RandomRoundTripAndSignedFields)
{
    const QByteArray raw = randomBytes(RoomRec::kSize, 11);
    auto r = RoomRec::fromBytes(raw);
    ASSERT_TRUE(r);
    (void)r->uid(), (void)r->spotRect(64), (void)r->labelText(64), (void)r->webUrl(4);
    // The getters above ran on arbitrary content, so this also shows that reading a field leaves
    // the record as it was.
    EXPECT_EQ(r->bytes(), raw);
    EXPECT_FALSE(RoomRec::fromBytes(raw.left(229438)));

    RoomRec s;
    s.setLandingX(-1);
    s.setLandingY(-1);
    s.setSpotRect(3, {-5, -6, 7, 8});
    s.setStateCoord(3, 9, StateCoord::ImageX, -300);
    s.setLabelX(2, -40);
    s.setMovieY(-2);
    // Unlike the coordinates, this word is unsigned: read as signed 16 bits, 65000 would come back
    // as -536.
    s.setStateWord(3, 9, StateWord::Delay, 65000);
    EXPECT_EQ(s.landingX(), -1);
    EXPECT_EQ(s.landingY(), -1);
    EXPECT_EQ(s.spotRect(3).x, -5);
    EXPECT_EQ(s.stateCoord(3, 9, StateCoord::ImageX), -300);
    EXPECT_EQ(s.labelX(2), -40);
    EXPECT_EQ(s.movieY(), -2);
    EXPECT_EQ(s.stateWord(3, 9, StateWord::Delay), 65000);

    s.setUid(QByteArray(50, 'u'));
    EXPECT_EQ(s.uid(), QByteArray(30, 'u'));
}

TEST(RoomRecord, IndexesOutOfRangeGiveNone)
{
    RoomRec r;
    for (int bad : {0, 65, -1})
        r.setSpotByte(bad, SpotByte::Kind, 9); // ignored
    EXPECT_EQ(r, RoomRec());
    // States run from 0 to 200, so 201 is the first index past the end; a read there gives 0.
    EXPECT_EQ(r.stateByte(1, 201, StateByte::Image), 0);

    r.setStateByte(1, 0, StateByte::Image, 64);
    r.setStateByte(1, 1, StateByte::Image, 65);
    r.setStateByte(1, 3, StateByte::Av, 33);
    r.setStateByte(1, 4, StateByte::Av, 32);
    r.setStateWord(1, 5, StateWord::Target, 64);
    // Cut to one byte, 300 would become 44, which is a valid spot number, so the range check has
    // to see the whole word.
    r.setStateWord(1, 6, StateWord::Target, 300);
    r.setLabelByte(1, LabelByte::Url, 200);
    EXPECT_EQ(r.stateImageIndex(1, 0), 64);
    EXPECT_EQ(r.stateImageIndex(1, 1), std::nullopt);
    EXPECT_EQ(r.stateImageIndex(1, 2), std::nullopt); // 0: none
    EXPECT_EQ(r.stateAvIndex(1, 3), std::nullopt);
    EXPECT_EQ(r.stateAvIndex(1, 4), 32);
    EXPECT_EQ(r.stateTargetSpot(1, 5), 64);
    EXPECT_EQ(r.stateTargetSpot(1, 6), std::nullopt);
    EXPECT_EQ(r.labelUrlIndex(1), std::nullopt);
    r.setAvCount(200);
    // The count is held to the 32 room AVs the record has space for, so a loop up to avCount()
    // stays inside the table.
    EXPECT_EQ(r.avCount(), 32);
}

TEST(RoomRecord, CacheFileIsSecretAndDamageIsReported)
{
    qo::test::TempAppDir dir;
    RoomRec r;
    r.setUid("room-1");
    r.setOwnerPassword("secret");
    QString error;
    ASSERT_TRUE(writeRoomCache(r, &error)) << error.toStdString();
    const QString path = dir.file("Cache/room-1.qor");
    const auto perms = QFile::permissions(path);
    EXPECT_TRUE(perms & QFile::ReadOwner);
    // The record carries the owner password, so nobody but the file's owner may read or write it.
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    auto back = readRoomCache("ROOM-1", &error); // found case-blind
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, r);

    EXPECT_FALSE(readRoomCache("none", &error));
    dir.write("Cache/bad.qor", QByteArray(1000, '\0'));
    // Emptied first, so that text left by an earlier call cannot satisfy the checks on the message
    // below.
    error.clear();
    EXPECT_FALSE(readRoomCache("bad", &error));
    EXPECT_TRUE(error.contains(QLatin1String("bad.qor")) && error.contains(QLatin1String("1000")) &&
                error.contains(QLatin1String("229439")));

    RoomRec evil;
    evil.setUid("../escape");
    EXPECT_FALSE(writeRoomCache(evil, &error));
    EXPECT_FALSE(roomCachePath("a/b"));
    // The uid becomes the file name, and "Cache/../escape.qor" would land here, one level above
    // the cache folder.
    EXPECT_FALSE(QFile::exists(dir.file("escape.qor")));
}
