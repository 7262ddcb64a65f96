// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/clock.h"
#include "common/record_bytes.h"

#include <gtest/gtest.h>

using namespace qo::rec;

// Checks fixed-layout record access and tick arithmetic. Setters write into a raw buffer at odd
// offsets, and the tests compare both the bytes and what the getters read back, so a matching
// error in setter and getter would still show.
TEST(RecordBytes, LittleEndianUnalignedFields)
{
    QByteArray rec(16, '\0');
    setI32(rec.data(), 1, -2);
    setU16(rec.data(), 7, 0xBEEF);
    EXPECT_EQ(QByteArray(rec.constData() + 1, 4), QByteArray("\xFE\xFF\xFF\xFF", 4));
    EXPECT_EQ(i32(rec.constData(), 1), -2);
    EXPECT_EQ(u32(rec.constData(), 1), 0xFFFFFFFEu);
    EXPECT_EQ(static_cast<unsigned char>(rec[7]), 0xEF);
    EXPECT_EQ(u16(rec.constData(), 7), 0xBEEF);
    EXPECT_EQ(i16(rec.constData(), 7), static_cast<std::int16_t>(0xBEEF));
}

TEST(RecordBytes, ShortStringClampsAndKeepsTrailingBytes)
{
    // The literal is split because "\x09a" would be read as one longer hex escape.
    QByteArray rec("\x09" "abcdefghi", 10); // length 9 in a string[5]
    EXPECT_EQ(shortString(rec.constData(), 0, 5), QByteArray("abcde"));

    setShortString(rec.data(), 0, 5, "xy");
    EXPECT_EQ(static_cast<int>(rec[0]), 2);
    EXPECT_EQ(shortString(rec.constData(), 0, 5), QByteArray("xy"));
    EXPECT_EQ(rec.mid(3), QByteArray("cdefghi")); // bytes past the text stay as they were

    setShortString(rec.data(), 0, 5, "1234567");
    EXPECT_EQ(static_cast<int>(rec[0]), 5);
    // Only five characters fit, so the sixth byte keeps its old "f".
    EXPECT_EQ(rec.mid(1, 6), QByteArray("12345f"));
    EXPECT_EQ(shortStringSize(28), 29u);
}

TEST(Clock, DifferencesWrapAsUnsigned)
{
    // 0x10 ticks up to the wrap and 0x10 after it make 0x20.
    EXPECT_EQ(qo::ticksBetween(0xFFFFFFF0u, 0x10u), 0x20u);
    const auto a = qo::tickCount();
    EXPECT_LE(qo::ticksBetween(a, qo::tickCount()), 1000u);
}
