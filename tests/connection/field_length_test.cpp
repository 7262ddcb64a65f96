// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/field_length.h"

#include <gtest/gtest.h>

using namespace qo::connection;

// Checks the one-character length code that precedes a field, for lengths 0 to 100. The encoder,
// the decoder and the splitter are tested against a table and against each other, so a changed
// code shows up on both sides. "0" stands for an empty field and is also what fieldLengthChar
// gives outside the range.
TEST(FieldLength, EncodesTheTable)
{
    struct Case { int length; char code; };
    const Case cases[] = {
        {0, '0'}, {1, '1'}, {9, '9'}, {10, 'A'}, {35, 'Z'}, {36, 'a'}, {40, 'e'}, {61, 'z'},
        {62, '~'}, {63, '!'}, {76, '|'}, {77, '\\'}, {84, '"'}, {88, '`'}, {89, ' '}, {90, '\x08'},
        {91, '\x01'}, {97, '\x07'}, {98, '\t'}, {99, '\x0B'}, {100, '\x0C'},
    };
    for (const Case c : cases) {
        EXPECT_EQ(fieldLengthChar(c.length), c.code) << c.length;
        const auto coded = encodeFieldLength(QByteArray(c.length, 'x'));
        ASSERT_TRUE(coded.has_value()) << c.length;
        EXPECT_EQ(*coded, c.code) << c.length;
    }
    EXPECT_EQ(fieldLengthChar(101), '0');
    EXPECT_EQ(fieldLengthChar(-1), '0');
}

TEST(FieldLength, RefusesFieldsOverOneHundred)
{
    // Here a field that is too long yields nullopt, since a "0" before it would make a reader take
    // it for empty.
    EXPECT_FALSE(encodeFieldLength(QByteArray(101, 'x')).has_value());
    EXPECT_FALSE(encodeFieldLength(QByteArray(5000, 'x')).has_value());
    EXPECT_FALSE(lengthCodedField(QByteArray(101, 'x')).has_value());
    EXPECT_EQ(lengthCodedField("Bob"), QByteArray("3Bob"));
    EXPECT_EQ(lengthCodedField(""), QByteArray("0"));
}

TEST(FieldLength, DecodeInvertsEncodeAndRejectsTheRest)
{
    int coded = 0;
    for (int n = 0; n <= 101; ++n) {
        const char c = fieldLengthChar(n);
        // 0 and 101 both encode as "0" and so decode to 0.
        EXPECT_EQ(decodeFieldLength(c), (n >= 1 && n <= 100) ? n : 0) << n;
    }
    for (int byte = 0; byte < 256; ++byte) {
        const int value = decodeFieldLength(char(byte));
        if (value != 0) {
            ++coded;
            EXPECT_EQ(fieldLengthChar(value), char(byte)) << byte;
        }
    }
    EXPECT_EQ(coded, 100); // the table is one-to-one
    for (const char c : {'0', '-', '*', '\'', '(', ')', '\n', '\r', '\0', '\x1F', '\x7F'})
        EXPECT_EQ(decodeFieldLength(c), 0) << int(c);
    // These bytes are negative where char is signed, and must still decode to 0.
    EXPECT_EQ(decodeFieldLength(char(0x80)), 0);
    EXPECT_EQ(decodeFieldLength(char(0xFF)), 0);
    EXPECT_EQ(decodeFieldLength(QByteArrayView()), 0);
    // Only the first character counts.
    EXPECT_EQ(decodeFieldLength(QByteArrayView("Zignored")), 35);
}

TEST(FieldLength, SplitsACodedFieldWithinBounds)
{
    struct Case { const char *text; const char *field; const char *rest; };
    // A length beyond the end takes what there is. An unknown code such as "-" counts as length 0
    // but is still consumed, so the rest starts after it.
    const Case cases[] = {
        {"3Bobhello", "Bob", "hello"},
        {"3Bob", "Bob", ""},
        {"5Bob", "Bob", ""}, // promises more than there is
        {"0rest", "", "rest"},
        {"-rest", "", "rest"},
        {"", "", ""},
    };
    for (const Case c : cases) {
        const CodedField f = splitLengthCodedField(c.text);
        EXPECT_EQ(f.field, QByteArrayView(c.field)) << c.text;
        EXPECT_EQ(f.rest, QByteArrayView(c.rest)) << c.text;
    }
}
