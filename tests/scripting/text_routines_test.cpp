// SPDX-License-Identifier: GPL-3.0-or-later
// Argument words, token values, time texts, random numbers and the counting routines: the
// algorithms on their own, then from a room script on the script thread.
#include "host_fixture.h"

#include "scripting/text_routines.h"

#include <QRegularExpression>

using namespace qo;
using namespace qo::scripting;

TEST(TextRoutines, ArgumentWords)
{
    struct Case {
        const char *args;
        int num;
        const char *word;
    };
    for (const Case &c : {Case{"a b c", 0, "3"}, Case{"a b c", 2, "b"}, Case{"a b c", 4, ""}, Case{"a b c", 3, "c"},
                          Case{"", 0, "0"}, Case{"", 1, ""}, Case{"a  b", 0, "3"}, Case{"a  b", 2, ""},
                          Case{"a  b", 3, "b"}, Case{" a", 1, ""}, Case{"a ", 2, ""}, Case{"one", -7, "1"},
                          Case{"one", 1, "one"}}) {
        SCOPED_TRACE(std::string(c.args) + " / " + std::to_string(c.num));
        EXPECT_EQ(argumentWord(c.args, c.num), c.word);
    }
}

TEST(TextRoutines, TokenValues)
{
    struct Case {
        int from;
        const char *token, *text, *value;
    };
    for (const Case &c : {
             Case{1, "name", "x NAME=  Bob Smith", "Bob"},
             Case{1, " name= ", "name=Ann;age=3", "Ann;age=3"},
             Case{1, "age", "name=Ann age=3 x", "3"},
             Case{1, "zip", "name=Ann", ""},
             Case{1, "", "a=1 =2", "1"},      // an empty token is "="
             Case{8, "a", "a=1 b=2 a=3", "3"}, // from character 8 on
             Case{0, "a", "a=1", "1"},
             Case{-5, "a", "a=1", "1"},
             Case{99, "a", "a=1", ""},
             Case{1, "a", "a=", ""},
             Case{1, "a", "A=\t\tv w", "v"},
         }) {
        SCOPED_TRACE(std::string(c.token) + " in " + c.text);
        EXPECT_EQ(tokenValue(c.from, c.token, c.text), c.value);
    }
}

TEST(TextRoutines, TimeOfDayWithoutZone)
{
    const QByteArray noon = timeOfDayText(45000.5);
    EXPECT_TRUE(noon.contains("12")) << noon.constData();
    EXPECT_TRUE(noon.contains("00")) << noon.constData();
    EXPECT_FALSE(QString::fromLatin1(noon).contains(QRegularExpression("[A-Z]{3}"))) << noon.constData();
    // Before the epoch the time is the fraction's magnitude.
    EXPECT_EQ(timeOfDayText(-1.25), timeOfDayText(1.25));
    EXPECT_EQ(timeOfDayText(std::nan("")), "");
}

// Megabyte texts: every walk is linear, so this returns at once.
TEST(TextRoutines, MegabyteTexts)
{
    const QByteArray blanks(4 << 20, ' ');
    EXPECT_EQ(argumentWord(blanks, 0), QByteArray::number(blanks.size() + 1));
    EXPECT_EQ(argumentWord(blanks, int(blanks.size())), "");
    const QByteArray text = QByteArray(4 << 20, 'x') + "key=v";
    EXPECT_EQ(tokenValue(1, QByteArray(1 << 20, 'k'), text), "");
    EXPECT_EQ(tokenValue(1, "key", text), "v");
}

using TextRoutinesInAScript = test::HostFixture;

// On the script thread, over the run's own argument string; Inc and Dec wrap at 32 bits and
// keep every form of the built-ins.
TEST_F(TextRoutinesInAScript, ArgsRandomIntIncAndDec)
{
    ASSERT_TRUE(loadRoomScript(
        "var I, J, K: Integer; B: Byte; R: Integer; Ok: Boolean;\n"
        "begin\n"
        "  I := 2147483647; Inc(I); J := -2147483648; Dec(J); K := 10; Inc(K, 5); Dec(K, 2); B := 255; Inc(B);\n"
        "  Ok := (RandomInt(0) = 0) and (RandomInt(-3) = 0) and (RandomInt(1) = 0);\n"
        "  R := RandomInt(10); if (R < 0) or (R > 9) then Ok := False;\n"
        "  if Ok then SendData(Args(0) + '|' + Args(2) + '|' + Args(4) + '|' + IntToStr(I) + '|' + IntToStr(J) + '|' +\n"
        "    IntToStr(K) + '|' + IntToStr(B) + '|' + GetByToken(1, 'n', WhoSpoke));\n"
        "end."));
    host->runRoomScript(1, "a b c", "x n=Me", {});
    ASSERT_TRUE(idle());
    EXPECT_EQ(sender.taken(), QByteArrayList{"[SEND DATA ]3|b||-2147483648|2147483647|13|0|Me"});
    EXPECT_TRUE(chat.lines.isEmpty()) << chat.lines.join('\n').constData();
}
