// SPDX-License-Identifier: GPL-3.0-or-later
// Script record files: the three records byte for byte, the file name rule, missing and empty
// files, the index limits, names found without regard to case, I/O errors as run-time errors, and
// the room scripts' caps; the routines' Var parameters through a script.
#include "library_fixture.h"

#include "common/record_bytes.h"
#include "scripting/record_files.h"

#include <QDir>
#include <QFile>

using namespace qo;
using namespace qo::scripting;
using qo::test::LibraryFixture;

namespace {

// Builds the expected image of one text field by hand: a length byte, then the text, then zero
// bytes up to the capacity. field(40, "Ann") gives 41 bytes: 3, the three letters and 37 zeros.
// The text must fit the capacity, since a longer one would make the array grow and shift the
// fields after it.
QByteArray field(int capacity, const QByteArray &text)
{
    QByteArray f(capacity + 1, '\0');
    f[0] = char(text.size());
    // Replaces as many bytes as the text has, so the size stays at capacity + 1.
    f.replace(1, text.size(), text);
    return f;
}

QByteArray le32(qint32 v)
{
    QByteArray b(4, '\0');
    rec::setI32(b.data(), 0, v);
    return b;
}

} // namespace

TEST(RecordFiles, RecordsAreLaidOutByteForByte)
{
    // The size is 256 + 4 * 81 + 2 * 4 = 588. The empty third answer still takes its full 81
    // bytes, so the later fields keep their offsets.
    const QByteArray quiz = field(255, "Q?") + field(80, "a1") + field(80, "a2") + field(80, "") + field(80, "a4")
                          + le32(3) + le32(-7);
    ASSERT_EQ(quiz.size(), 588);
    EXPECT_EQ(encodeRecord(RecordKind::Quiz, {{"Q?", "a1", "a2", "", "a4"}, {3, -7}}), quiz);

    // The four texts take 41 + 41 + 101 + 256 = 439 bytes. The extra zero byte at offset 439 puts
    // the first integer at 440, a multiple of four, and five integers bring the total to 460.
    const QByteArray user = field(40, "Ann") + field(40, "010203") + field(100, "ok") + field(255, "data") + QByteArray(1, '\0')
                          + le32(1) + le32(2) + le32(3) + le32(4) + le32(0x01020304);
    ASSERT_EQ(user.size(), 460);
    EXPECT_EQ(encodeRecord(RecordKind::User, {{"Ann", "010203", "ok", "data"}, {1, 2, 3, 4, 0x01020304}}), user);
    EXPECT_EQ(user[439], '\0');
    // Spells out the last integer, at 440 + 4 * 4 = 456, lowest byte first, so the byte order is
    // pinned by literal bytes and not just by the helper that built the expected record.
    EXPECT_EQ(user.mid(456, 4), QByteArray("\x04\x03\x02\x01", 4));

    // Two texts of 256 bytes end at 512, already a multiple of four, so no filler byte comes
    // before the integers: 512 + 8 = 520.
    const QByteArray phrase = field(255, "p") + field(255, "h") + le32(5) + le32(6);
    ASSERT_EQ(phrase.size(), 520);
    EXPECT_EQ(encodeRecord(RecordKind::Phrase, {{"p", "h"}, {5, 6}}), phrase);
    EXPECT_EQ(decodeRecord(RecordKind::Phrase, phrase), (QuizRecord{{"p", "h"}, {5, 6}}));

    // Texts are cut to their fields; bytes are kept as they are, with no text conversion.
    const QuizRecord cut = decodeRecord(RecordKind::Quiz, encodeRecord(RecordKind::Quiz, {{QByteArray(300, 'q'), "\xE9\x80"}, {}}));
    // 300 bytes go in and 255 come back, the field's capacity and also the largest count one
    // length byte can hold.
    EXPECT_EQ(cut.texts[0], QByteArray(255, 'q'));
    EXPECT_EQ(cut.texts[1], "\xE9\x80");
}

TEST(RecordFiles, FileNameKeepsLettersOfTheFirstEightCharacters)
{
    // The cut comes before the replacement: the first eight characters are "my quiz ", whose two
    // spaces become underscores, and the "2" is the ninth character and is lost.
    EXPECT_EQ(quizFileName("my quiz 2"), "ScriptQuiz-my_quiz_.Dat");
    EXPECT_EQ(quizFileName(""), "ScriptQuiz-Blank.Dat");
    EXPECT_EQ(quizFileName("abcdefghijk"), "ScriptQuiz-abcdefgh.Dat");
    // Dots, the slash and the byte above ASCII turn into one underscore apiece, so this name
    // cannot lead out of the folder.
    EXPECT_EQ(quizFileName("../\xE9Zz"), "ScriptQuiz-____Zz.Dat");
}

TEST(RecordFiles, MissingEmptyAndExistingFilesAndTheirIndexes)
{
    test::TempAppDir dir;
    RecordFiles files;
    const RecordCaps none;
    const QString app = dir.path();
    // A missing file counts as -1, not 0. Counting does not create it, or the read below would not
    // find it missing.
    EXPECT_EQ(files.count(app, RecordKind::Quiz, "q"), -1);

    QuizRecord got;
    // False means that no record was there to read. The file is still made, with a single blank
    // record although index 5 was asked for, and the output is filled with blank values.
    EXPECT_FALSE(files.read(app, RecordKind::Quiz, "q", 5, &got, none)) << "a missing file is created";
    EXPECT_EQ(got, (QuizRecord{{"", "", "", "", ""}, {0, 0}}));
    EXPECT_EQ(dir.read("Scripts/ScriptQuiz-q.Dat"), QByteArray(588, '\0'));
    EXPECT_EQ(files.count(app, RecordKind::Quiz, "q"), 1);

    // Writing a missing file makes the record record 0, whatever the index.
    EXPECT_FALSE(files.write(app, RecordKind::User, "u", 7, {{"Ann"}, {1}}, none));
    // Index 1 equals the count at that moment, as does 2 on the next pass, so both writes append,
    // and they return true because the file now exists.
    for (int i = 1; i <= 2; ++i)
        EXPECT_TRUE(files.write(app, RecordKind::User, "u", i, {{"P" + QByteArray::number(i)}, {i}}, none));
    EXPECT_EQ(files.count(app, RecordKind::User, "u"), 3);
    EXPECT_TRUE(files.write(app, RecordKind::User, "u", 99, {{"end"}, {}}, none)); // appends as record 3
    EXPECT_TRUE(files.write(app, RecordKind::User, "u", -2, {{"first"}, {}}, none)); // overwrites record 0
    EXPECT_EQ(files.count(app, RecordKind::User, "u"), 4);
    // An index past the end reads the last record, here 3, and a negative one reads record 0, the
    // same limits that the writes follow, except that a write past the end appends.
    EXPECT_TRUE(files.read(app, RecordKind::User, "u", 99, &got, none));
    EXPECT_EQ(got.texts[0], "end");
    EXPECT_TRUE(files.read(app, RecordKind::User, "u", -1, &got, none));
    EXPECT_EQ(got.texts[0], "first");
    EXPECT_EQ(QFileInfo(dir.file("Scripts/ScriptQuiz-u.Dat")).size(), 4 * 460);

    // An existing empty file (or one without a whole record) counts as missing.
    dir.write("Scripts/ScriptQuiz-e.Dat", {});
    EXPECT_EQ(files.count(app, RecordKind::Phrase, "e"), -1);
    EXPECT_FALSE(files.read(app, RecordKind::Phrase, "e", 0, &got, none));
    // The read has replaced the empty file with one blank phrase record of 520 bytes.
    EXPECT_EQ(dir.read("Scripts/ScriptQuiz-e.Dat").size(), 520);

    // Names are found without regard to case, the folder's too.
    QDir(dir.path()).rename("Scripts", "scripts");
    dir.write("scripts/scriptquiz-CASE.dat", encodeRecord(RecordKind::Phrase, {{"found"}, {}}));
    EXPECT_TRUE(files.read(app, RecordKind::Phrase, "case", 0, &got, none));
    EXPECT_EQ(got.texts[0], "found");
    // On a file system that tells case apart, a second folder would show up here if the lookup had
    // missed the renamed one.
    EXPECT_FALSE(QFileInfo::exists(dir.file("Scripts")));
}

TEST(RecordFiles, IoErrorsAndCapsNameTheFile)
{
    test::TempAppDir dir;
    RecordFiles files;
    const QString app = dir.path();
    // A folder under the record file's own name gives a path that exists but cannot be opened as a
    // file.
    QDir(dir.path()).mkpath("Scripts/ScriptQuiz-dir.Dat");
    QuizRecord got;
    try {
        files.read(app, RecordKind::Quiz, "dir", 0, &got, {});
        ADD_FAILURE() << "no error";
    } catch (const RecordFileError &e) {
        EXPECT_STREQ(e.what(), "Record file error (ScriptQuiz-dir.Dat): a folder is in its place");
    }
    // Counting reports the error too; the -1 is kept for files that are missing or hold no whole
    // record.
    EXPECT_THROW(files.count(app, RecordKind::Quiz, "dir"), RecordFileError);

    // The first limit is for one file, 1176 bytes, the second for the ScriptQuiz files together,
    // 2352 bytes.
    const RecordCaps caps{2 * 588, 4 * 588};
    EXPECT_FALSE(files.write(app, RecordKind::Quiz, "cap", 0, {}, caps));
    EXPECT_TRUE(files.write(app, RecordKind::Quiz, "cap", 1, {}, caps));
    EXPECT_TRUE(files.write(app, RecordKind::Quiz, "cap", 0, {}, caps)) << "an overwrite does not grow the file";
    try {
        // Index 2 would append a third record, 1764 bytes against the 1176 allowed. The count
        // below shows that the refused write left the file at two records.
        files.write(app, RecordKind::Quiz, "cap", 2, {}, caps);
        ADD_FAILURE() << "no error";
    } catch (const RecordFileError &e) {
        EXPECT_STREQ(e.what(), "Record file limit reached: ScriptQuiz-cap.Dat");
    }
    EXPECT_EQ(files.count(app, RecordKind::Quiz, "cap"), 2);
    // All ScriptQuiz files together: 2 + 1 + 1 records fit, the fifth does not.
    EXPECT_FALSE(files.write(app, RecordKind::Quiz, "b", 0, {}, caps));
    // A read that creates its file uses up space like a write. This one brings the total to
    // exactly 4 * 588, which is still allowed.
    EXPECT_FALSE(files.read(app, RecordKind::Quiz, "c", 0, &got, caps));
    EXPECT_THROW(files.read(app, RecordKind::Quiz, "d", 0, &got, caps), RecordFileError);
    // False shows that the refused read above left no usable file behind.
    EXPECT_FALSE(files.write(app, RecordKind::Quiz, "d", 0, {}, {})) << "created";
    EXPECT_EQ(files.count(app, RecordKind::Quiz, "d"), 1) << "no caps, no limit";
}

using RecordRoutines = LibraryFixture;

TEST_F(RecordRoutines, ScriptsReadAndWriteThroughTheirVariables)
{
    const QByteArray vars = "Q, A1, A2, A3, A4, N, D, S, X : String; T, P, L, R, K, M, Z : Integer; Ok : Boolean";
    // The wrapper ends the test if the helper fails fatally, because such a failure by itself
    // returns just from the helper.
    ASSERT_NO_FATAL_FAILURE(runRoom(
        "Ok := WriteAQuizRec('my quiz', 0, 'Q?', 'a', 'b', 'c', 'd', 3, 7);"
        "if ReadAQuizRec('my quiz', 0, Q, A1, A2, A3, A4, T, P) then SendData(Q + A1 + A4 + IntToStr(T) + IntToStr(P));"
        "if not Ok then SendData('created');"
        "SendData(IntToStr(GetMaxQuizRec('my quiz')) + IntToStr(GetMaxUserRec('none')) + IntToStr(GetMaxPhraseRec('')));"
        "Ok := ReadAUserRec('players', 4, N, D, S, X, L, R, K, M, Z);"
        "if not Ok then SendData('empty ' + N + IntToStr(Z));"
        "Ok := WriteAUserRec('players', 5, 'Ann', 'today', 'in', 'x', 1, 2, 3, 4, 5);"
        "if ReadAUserRec('players', 9, N, D, S, X, L, R, K, M, Z) then SendData(N + IntToStr(Z));"
        "Ok := WriteAPhraseRec('', 0, 'phrase', 'hint', 8, 9);"
        "if ReadAPhraseRec('', 0, N, D, T, P) then SendData(N + D + IntToStr(T + P));",
        vars));
    // "Q?ad37" joins Q, A1, A4, T and P, all filled by the routine. "1-1-1" is one quiz record and
    // two missing files. "Ann5" comes from record 1: the earlier read created the blank record 0,
    // the write at 5 appended, and the read at 9 went to the last record.
    EXPECT_EQ(sender.taken(), (QByteArrayList{"[SEND DATA ]Q?ad37", "[SEND DATA ]created", "[SEND DATA ]1-1-1",
                                              "[SEND DATA ]empty 0", "[SEND DATA ]Ann5", "[SEND DATA ]phrasehint17"}));
    EXPECT_EQ(dir.read("Scripts/ScriptQuiz-my_quiz.Dat"),
              encodeRecord(RecordKind::Quiz, {{"Q?", "a", "b", "c", "d"}, {3, 7}}));
    EXPECT_TRUE(QFile::exists(dir.file("Scripts/ScriptQuiz-Blank.Dat")));
    EXPECT_TRUE(chatLines().isEmpty());

    // A room script past its cap stops with the run-time error; a client script has none.
    services->caps.recordFileBytes = 588;
    // The write would grow the file to 1176 bytes against a cap of 588. The error ends the run, so
    // the SendData after it sends nothing.
    ASSERT_NO_FATAL_FAILURE(runRoom("WriteAQuizRec('my quiz', 1, '', '', '', '', '', 0, 0); SendData('on');"));
    EXPECT_TRUE(sender.taken().isEmpty());
    const QByteArrayList log = chatLines();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("[Room Script Runtime Error] : Record file limit reached: ScriptQuiz-my_quiz.Dat"))
        << log[0].constData();
    ASSERT_NO_FATAL_FAILURE(runClient("WriteAQuizRec('my quiz', 1, '', '', '', '', '', 0, 0);"));
    EXPECT_TRUE(chatLines().isEmpty());
    // Two records: the room script's attempt added nothing and the client script's added one.
    EXPECT_EQ(QFileInfo(dir.file("Scripts/ScriptQuiz-my_quiz.Dat")).size(), 2 * 588);
}
