// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/text_codec.h"

#include <gtest/gtest.h>

using namespace qo::text;

// Checks that wire bytes and Unicode text convert both ways without loss for all 256 byte values,
// and that characters outside the code page are replaced.
TEST(TextCodec, EveryByteRoundTrips)
{
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    const QString decoded = fromWire(all);
    ASSERT_EQ(decoded.size(), 256);
    EXPECT_EQ(toWire(decoded), all);
}

TEST(TextCodec, HighBytesUseTheCodePage)
{
    struct Case { unsigned char byte; char16_t unicode; };
    // 0x81 and 0x8D have no character in the code page and map to the code point of equal value,
    // which keeps them reversible.
    const Case cases[] = {
        {0x41, u'A'}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x85, 0x2026}, {0x8D, 0x008D}, {0x92, 0x2019},
        {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}, {0x00, 0x0000},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(toUnicode(c.byte), c.unicode) << int(c.byte);
        EXPECT_EQ(static_cast<unsigned char>(fromUnicode(c.unicode)), c.byte) << int(c.byte);
    }
}

TEST(TextCodec, UnmappableCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(toWire(u"a\u4E2Db\u0100"), QByteArray("a?b?"));
}
