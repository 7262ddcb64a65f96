// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/mod_user_record.h"

#include "connection/field_length.h"
#include "support/temp_app_dir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qo::connection;

// Checks a user record in three forms: a fixed 677-byte block, a one-line text payload and a file
// of such blocks. The block keeps length-prefixed strings at fixed offsets, so the first test
// reads the raw bytes before it goes back through fromBytes. The line parser must cut its fields
// from left to right, also when the input is short or promises too much. The file writer must put
// the blocks end to end.
TEST(ModUserRecord, LayoutAndOffsets)
{
    ModUserRec r;
    r.name = "Alice";
    r.userId = "UID";
    r.hash1 = "H1";
    r.hash2 = "H2";
    r.room = "123456"; // cut to 5
    r.notes = "note";
    r.flags[0] = true;  // B
    r.flags[12] = true; // E
    const QByteArray b = r.toBytes();
    ASSERT_EQ(b.size(), 677);
    // A slot is one length byte followed by its text. The length is read as unsigned, because a
    // text over 127 bytes would give a negative count where char is signed.
    auto str = [&b](int off) { return b.mid(off + 1, static_cast<unsigned char>(b[off])); };
    EXPECT_EQ(str(0), "Alice");
    EXPECT_EQ(str(51), "UID");
    EXPECT_EQ(str(102), "H1");
    EXPECT_EQ(str(153), "H2");
    EXPECT_EQ(str(204), "12345");
    EXPECT_EQ(str(210), "T");
    EXPECT_EQ(str(212), "F");
    EXPECT_EQ(str(234), "T");
    // Slots that were not set still hold "F". The spacing shows their widths: 246 to 257 leaves 10
    // characters after the length byte, 268 to 319 leaves 50, and the notes at 421 take the last
    // 256 bytes.
    for (int off : {236, 238, 240, 242, 244, 246, 257, 268, 319, 370})
        EXPECT_EQ(str(off), "F") << off;
    EXPECT_EQ(str(421), "note");
    const ModUserRec back = ModUserRec::fromBytes(b);
    EXPECT_EQ(back.name, "Alice");
    EXPECT_EQ(back.room, "12345");
    EXPECT_EQ(back.flags, r.flags);
    EXPECT_EQ(back.notes, "note");
}

TEST(ModUserRecord, ParsesAnAddLine)
{
    const QByteArray name = "Bobby";
    // "BJ" and eleven blanks make thirteen flag characters, so the room starts at the fourteenth
    // and runs to the comma.
    const QByteArray line = "BJ           12," + *lengthCodedField(name) + "[hashA|hashB|user-id]was rude";
    const ModUserRec r = parseModUserLine(line);
    for (int i = 0; i < kModUserFlags; ++i) {
        const char letter = kModUserFlagLetters[i];
        EXPECT_EQ(r.flags[static_cast<std::size_t>(i)], letter == 'B' || letter == 'J') << letter;
    }
    EXPECT_EQ(r.room, "12");
    EXPECT_EQ(r.name, "Bobby");
    EXPECT_EQ(r.hash1, "hashA");
    EXPECT_EQ(r.hash2, "hashB");
    EXPECT_EQ(r.userId, "user-id");
    EXPECT_EQ(r.notes, "was rude");
}

TEST(ModUserRecord, ParsesInSequenceWithBoundedLengths)
{
    struct Case {
        QByteArray line;
        QByteArray room, name, hash1, hash2, userId, notes;
    };
    const Case cases[] = {
        // "||" reads as " | | "; empty notes become one blank.
        {"0000000000000,3Ann[||]", "", "Ann", " ", " ", " ", " "},
        // A "," and "[" inside the flags or the name do not move the fields.
        {"B[,,,,,,,,,,,7,5a,b[c[x|y|z]n", "7", "a,b[c", "x", "y", "z", "n"},
        // The length character promises more than is left: the name ends with the payload.
        {"U            1,Zab", "1", "ab", "", "", "", " "},
        // No bracket: no hashes, notes blank.
        {"W            9,2xy", "9", "xy", "", "", "", " "},
        {"short", "", "", "", "", "", " "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.constData());
        const ModUserRec r = parseModUserLine(c.line);
        EXPECT_EQ(r.room, c.room);
        EXPECT_EQ(r.name, c.name);
        EXPECT_EQ(r.hash1, c.hash1);
        EXPECT_EQ(r.hash2, c.hash2);
        EXPECT_EQ(r.userId, c.userId);
        EXPECT_EQ(r.notes, c.notes);
    }
}

TEST(ModUserRecord, FileIsWrittenWhole)
{
    qo::test::TempAppDir dir;
    ModUserRec a, b;
    a.name = "a";
    b.name = "b";
    QString error;
    ASSERT_TRUE(writeModUsersFile(dir.file("modusers.dat"), {a, b}, &error));
    const QByteArray bytes = dir.read("modusers.dat");
    // Records follow each other without header or separator, which is why the second one starts at
    // byte 677.
    ASSERT_EQ(bytes.size(), 2 * 677);
    EXPECT_EQ(ModUserRec::fromBytes(bytes.mid(677)).name, "b");
}
