// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/skin_file.h"

#include "support/fakes/recording_sender.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

using namespace qo::tools;

namespace {

// A record whose pixel (x, y) is R = x, G = y, B = record number, A = 255 - x.
QByteArray record(int n)
{
    QByteArray r(kSkinRecordSize, '\0');
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y) {
            // Columns are the outer order, four bytes a pixel: (5, 2) lies at (5 * 16 + 2) * 4 =
            // 328. The last byte written is 1023, so a record has to hold at least 1024 bytes.
            const int at = (x * 16 + y) * 4;
            r[at] = char(x);
            r[at + 1] = char(y);
            r[at + 2] = char(n);
            r[at + 3] = char(255 - x);
        }
    return r;
}

} // namespace

// The expected pixels have different x and y where it matters: at (5, 2) a reader going row by row
// would return R = 2 and G = 5. Alpha is part of the check too, 255 - 5 = 250.
TEST(SkinFile, PixelsAreStoredColumnByColumnAsRgba)
{
    const QImage icon = skinIcon(record(3));
    EXPECT_EQ(icon.pixel(0, 0), qRgba(0, 0, 3, 255));
    EXPECT_EQ(icon.pixel(5, 2), qRgba(5, 2, 3, 250));
    EXPECT_EQ(icon.pixel(15, 15), qRgba(15, 15, 3, 240));

    // Set, not blended: a transparent skin pixel makes the target's pixel transparent.
    QImage target(96, 16, QImage::Format_ARGB32);
    target.fill(qRgba(200, 200, 200, 255));
    QByteArray clear(kSkinRecordSize, '\0');
    // The icon covers x 32 to 47. The pixels at 31 and 48 are checked below to show that its
    // neighbours in the strip stay as they were.
    drawSkinIcon(target, 32, skinIcon(clear));
    EXPECT_EQ(target.pixel(32, 0), qRgba(0, 0, 0, 0));
    EXPECT_EQ(target.pixel(47, 15), qRgba(0, 0, 0, 0));
    EXPECT_EQ(target.pixel(31, 0), qRgba(200, 200, 200, 255));
    EXPECT_EQ(target.pixel(48, 0), qRgba(200, 200, 200, 255));
}

TEST(SkinFile, RecordsMapToTheirCells)
{
    // Within a strip the left edge is 16 times the distance from the strip's first record: record
    // 6 is the sixth of ToolBand, 5 * 16 = 80, and record 11 the fifth of RoomAVsImage32, 4 * 16 =
    // 64.
    const std::tuple<int, const char *, int> cells[] = {
        {1, "ToolBand", 0}, {6, "ToolBand", 80}, {7, "RoomAVsImage32", 0}, {11, "RoomAVsImage32", 64},
        {12, "AdminIcon", 0}, {13, "LockedImage32", 0}, {14, "UnlockedImage32", 0}, {15, "ToolBandB", 0},
        {16, "ToolBandCop", 0}, {17, "AuthorIcon", 0}};
    for (const auto &[n, target, left] : cells) {
        EXPECT_STREQ(skinCell(n).target, target) << n;
        EXPECT_EQ(skinCell(n).left, left) << n;
    }
    // One past the last record gives a null target instead of a cell, so a caller has to test the
    // target before using it.
    EXPECT_EQ(skinCell(18).target, nullptr);
}

// A short file gives the records it holds whole and names the first missing one once.
TEST(SkinFile, AShortFileStopsAtItsEnd)
{
    qo::test::TempAppDir dir;
    QByteArray all;
    for (int n = 1; n <= 17; ++n)
        all += record(n);
    dir.write("full.skn", all);
    // Five whole records and 100 bytes of the sixth; the partial record must be dropped, not
    // padded.
    dir.write("short.skn", all.left(5 * kSkinRecordSize + 100));
    qo::test::RecordingChatLog chat;
    const QList<QImage> full = readSkin(dir.file("full.skn"), chat);
    ASSERT_EQ(full.size(), 17);
    // The list counts from 0 and the records from 1, so index 16 holds record 17.
    EXPECT_EQ(full[16].pixel(1, 1), qRgba(1, 1, 17, 254));
    EXPECT_TRUE(chat.lines.isEmpty());
    EXPECT_EQ(readSkin(dir.file("short.skn"), chat).size(), 5);
    EXPECT_EQ(chat.lines, QList<QByteArray>{"The skin file ends before icon 6 of 17."});
    EXPECT_TRUE(readSkin(dir.file("none.skn"), chat).isEmpty());
    // A file that cannot be found gives an empty list without a chat line; the one line counted
    // here is still that of the short file.
    EXPECT_EQ(chat.lines.size(), 1);
}
