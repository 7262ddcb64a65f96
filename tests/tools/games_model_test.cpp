// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/games_model.h"

#include "support/fakes/context_fixture.h"
#include "support/temp_app_dir.h"

#include <QFile>
#include <gtest/gtest.h>

#include <deque>

using namespace qo;
using namespace qo::tools;

namespace {

// Rolls taken from a list, then from a seeded generator.
struct ListDice : GameDice {
    explicit ListDice(std::deque<int> r = {}) : rolls(std::move(r)) {}
    // A listed value is cut to n at the top but is not raised at the bottom: a listed 3 rolled
    // with n = 2 gives 2. When the list runs out, the fixed seed takes over, so a test that lists
    // no rolls still gets the same sequence on each run.
    int roll(int n) override
    {
        if (rolls.empty())
            return after.roll(n);
        const int v = rolls.front();
        rolls.pop_front();
        return std::min(v, n);
    }
    std::deque<int> rolls;
    SeededDice after{5};
};

// The member order matters: the model keeps working with the context, quiz and dice, so they are
// built before it and outlive it, and the folder comes before them all. create() runs in the
// constructor body, once the session is connected, and leaves the word list and the default set on
// disk.
struct Games {
    test::TempAppDir dir;
    test::ContextFixture c;
    shell::ChatQuiz quiz;
    ListDice dice;
    GamesModel model{c.ctx, quiz, dice};
    Games()
    {
        c.session.connected = true;
        model.create();
    }
    // Each call returns only what was sent since the previous one, so a test that needs several
    // lines must keep the list.
    QList<QByteArray> said() { return c.sender.taken(); }
};

// The last two arguments are indexes, not values: points index 3 is worth 50, and type 0 is a
// plain question, 1 true or false, 2 multiple choice.
TriviaQuestion question(const QByteArray &q, const QByteArray &a, int points = 0, int type = 0)
{
    TriviaQuestion t;
    t.question = q;
    t.answer = a;
    t.pointsIndex = points;
    t.typeIndex = type;
    return t;
}

} // namespace

// The layout keeps one array per field, each with 51 slots, so that question n sits in slot n and
// slot 0 stays in front. Questions take 201 bytes a slot, which puts the answers at 51 * 201 =
// 10251. Answers take 51 bytes, which puts choice A at 10251 + 51 * 51 = 12852.
TEST(TriviaSet, RecordLayoutAndRoundTrip)
{
    TriviaSet set;
    set.at(1) = question("Capital of France?", "Paris", 3, 0);
    set.at(1).choiceA = "Rome";
    set.at(1).hint = "Seine";
    set.at(1).used = true;
    // Both texts are too long on purpose, 250 against a width of 200 and 60 against 50, and slot
    // 50 is the last one, so an overrun would show in the fields behind it.
    set.at(50) = question(QByteArray(250, 'q'), QByteArray(60, 'a'), 2, 2);
    const QByteArray bytes = encodeTriviaSet(set);
    ASSERT_EQ(bytes.size(), 31368);
    // One length byte, 0x12 = 18, and then the 18 characters. The literal is split because C is a
    // hex digit and would otherwise be read as part of the escape.
    EXPECT_EQ(bytes.mid(201, 19), QByteArray("\x12" "Capital of France?"));
    EXPECT_EQ(bytes.mid(10251 + 51, 6), QByteArray("\x05Paris"));
    EXPECT_EQ(bytes.mid(12852 + 51, 5), QByteArray("\x04Rome"));
    // Three choice arrays of 2601 bytes lie between 12852 and 20655. The used flags take one byte
    // each, so the hints begin 51 bytes later, at 20706.
    EXPECT_EQ(bytes.at(20655 + 1), 1);
    EXPECT_EQ(bytes.mid(20706 + 201, 6), QByteArray("\x05Seine"));
    // The hints end at 20706 + 10251 = 30957. Three zero bytes bring the four-byte integers that
    // follow to a multiple of four.
    EXPECT_EQ(bytes.mid(30957, 3), QByteArray(3, '\0'));
    EXPECT_EQ(bytes.mid(30960 + 4, 4), QByteArray("\x03\0\0\0", 4));
    // Slot 50 of the types starts at 31164 + 50 * 4 = 31364, so these are the last four bytes of
    // the 31368.
    EXPECT_EQ(bytes.mid(31164 + 200, 4), QByteArray("\x02\0\0\0", 4));
    const std::optional<TriviaSet> back = decodeTriviaSet(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->at(1), set.at(1));
    EXPECT_EQ(back->at(50).question.size(), 200); // texts cut to their widths
    EXPECT_EQ(back->at(50).answer.size(), 50);
    // The size must match exactly: one byte less or one byte more and nothing is decoded.
    EXPECT_FALSE(decodeTriviaSet(bytes.left(31367)));
    EXPECT_FALSE(decodeTriviaSet(bytes + 'x'));
    EXPECT_EQ(triviaPoints(3), 50);
    // An index outside the table falls back to 10 points, the same as index 0.
    EXPECT_EQ(triviaPoints(7), 10);
}

TEST(TriviaSet, WordsAreThirtyCharacterRecords)
{
    const QByteArray bytes = encodeWords({"APPLE", QByteArray(40, 'Z')});
    // Two records of 31 bytes, a length byte and 30 characters each; the 40 letters are cut to 30.
    ASSERT_EQ(bytes.size(), 62);
    EXPECT_EQ(decodeWords(bytes), (QList<QByteArray>{"APPLE", QByteArray(30, 'Z')}));
    // Five extra bytes do not fill a record, so they are ignored and the whole words before them
    // still load.
    EXPECT_EQ(decodeWords(bytes + "short"), decodeWords(bytes));
}

// A short or long set file leaves the set in memory and says why in the chat log.
TEST(GamesModel, CreationMakesTheFilesAndABadSetKeepsTheOldOne)
{
    Games g;
    EXPECT_EQ(QFile(g.dir.file("words.dat")).size(), 13 * 31);
    EXPECT_EQ(g.model.words().size(), 13);
    EXPECT_EQ(QFile(g.dir.file("Default Trivia.set")).size(), 31368);
    g.model.saveEditorQuestion(question("Q1", "A1"));
    g.dir.write("short.set", QByteArray(100, '\0'));
    g.model.openSet(g.dir.file("short.set"));
    EXPECT_EQ(g.model.set().at(1).question, "Q1");
    ASSERT_FALSE(g.c.chat.lines.isEmpty());
    EXPECT_TRUE(g.c.chat.lines.last().contains("short.set"));
}

// The editor saves the shown question on every move, and the moves stop at 1 and 50.
TEST(GamesModel, EditorSavesOnEveryMoveAndStopsAtTheEnds)
{
    Games g;
    g.model.stepEditor(GamesModel::EditorStep::Previous, question("first", "one"));
    EXPECT_EQ(g.model.editorQuestionNo(), 1);
    g.model.stepEditor(GamesModel::EditorStep::Last, question("first", "one"));
    // Next at 50 cannot move, but it must still save what the editor shows, or the last question
    // would be lost.
    g.model.stepEditor(GamesModel::EditorStep::Next, question("last", "fifty"));
    EXPECT_EQ(g.model.editorQuestionNo(), 50);
    TriviaSet onDisk;
    QString error;
    // Reading the file back shows that the moves alone wrote it, as no separate save was called.
    ASSERT_TRUE(readTriviaSet(g.dir.file("Default Trivia.set"), &onDisk, &error)) << error.toStdString();
    EXPECT_EQ(onDisk.at(1).question, "first");
    EXPECT_EQ(onDisk.at(50).answer, "fifty");
}

TEST(GamesModel, SendSaysEachTypeAndStopsAtFifty)
{
    struct Case {
        int type, points;
        QByteArray line;
        int expectedPoints;
    };
    const Case cases[] = {
        {0, 0, "Question [1 of 10]: Q?", 10},
        {1, 3, "Question [1 of 10]: True or False (T/F): Q?", 50},
        {2, 7, "Question [1 of 10]: Multiple Choice (A,B,C or D): Q?", 10},
    };
    for (const Case &k : cases) {
        // A new game for each case starts again at question 1 with nothing sent, so first() is
        // this case's own line.
        Games g;
        g.model.saveEditorQuestion(question("Q?", "t", k.points, k.type));
        // The question reaches the game through the file: the editor saves it there and
        // loadForPlay reads it again.
        g.model.loadForPlay(g.dir.file("Default Trivia.set"));
        g.model.send();
        const QList<QByteArray> said = g.said();
        ASSERT_FALSE(said.isEmpty());
        EXPECT_EQ(said.first(), "[ROOMSPEACH]" + k.line);
        EXPECT_EQ(g.quiz.triviaPoints, k.expectedPoints);
        EXPECT_TRUE(g.quiz.triviaActive);
        EXPECT_EQ(g.quiz.triviaQuestionNo, 2);
        EXPECT_EQ(g.model.roundQuestionNo(), 2);
    }
    Games g;
    // From question 1, 49 steps reach 50. Sending there does not move on, while stepping by hand
    // wraps round in both directions.
    for (int i = 0; i < 49; ++i)
        g.model.questionUp();
    EXPECT_EQ(g.quiz.triviaQuestionNo, 50);
    g.model.send();
    EXPECT_EQ(g.quiz.triviaQuestionNo, 50);
    g.model.questionUp();
    EXPECT_EQ(g.quiz.triviaQuestionNo, 1);
    g.model.questionDown();
    EXPECT_EQ(g.quiz.triviaQuestionNo, 50);
}

// The answer drawn third takes the letter C: draws 2 (choice A), 3 (B), 1 (the answer), 4 (C).
TEST(GamesModel, MultipleChoiceShufflesWithTheDice)
{
    Games g;
    TriviaQuestion q = question("Colour of the sky?", "Blue", 0, 2);
    q.choiceA = "Red";
    q.choiceB = "Green";
    q.choiceC = "Black";
    g.model.saveEditorQuestion(q);
    g.model.loadForPlay(g.dir.file("Default Trivia.set"));
    // A number already drawn is drawn again. A takes 2 and B takes 3; for C the 2 is a repeat, so
    // 1 counts; for D the 3 is a repeat, so 4 counts.
    g.dice.rolls = {2, 3, 2, 1, 3, 4};
    g.model.send();
    EXPECT_EQ(g.said().value(1), "[ROOMSPEACH]A: Red, B: Green, C: Blue, D: Black");
    EXPECT_EQ(g.quiz.triviaAnswer, "C");
}

// A right answer to a multiple-choice question shows the next question, whose upper-cased answer
// is then the one expected (not the letter that just scored).
TEST(GamesModel, ARightAnswerMakesTheNextQuestionsAnswerTheExpectedOne)
{
    Games g;
    TriviaQuestion q = question("Colour of the sky?", "Blue", 0, 2);
    q.choiceA = "Red";
    q.choiceB = "Green";
    q.choiceC = "Black";
    g.model.saveEditorQuestion(q);
    // Next saves q as question 1 again and moves the editor to question 2, where the following
    // save puts the second question.
    g.model.stepEditor(GamesModel::EditorStep::Next, q);
    g.model.saveEditorQuestion(question("Capital of France?", "Paris"));
    g.model.loadForPlay(g.dir.file("Default Trivia.set"));
    g.dice.rolls = {2, 3, 2, 1, 3, 4};
    g.model.send();
    ASSERT_EQ(g.quiz.triviaAnswer, "C");
    // The lower-case c is accepted for C. checkLine only reports which game was won, so the test
    // itself calls triviaAnswered to bring up the next question.
    ASSERT_EQ(g.quiz.checkLine("Ann", "c", [](const QByteArray &) {}), shell::QuizGame::Trivia);
    g.model.triviaAnswered();
    EXPECT_EQ(g.quiz.triviaAnswer, "PARIS");
    EXPECT_EQ(g.model.questionDisplay(), "Capital of France?");
}

// Offline nothing is said, but the game moves on; Start, Reset and Round begin the round at 1.
TEST(GamesModel, OfflineTheStateStillMovesAndRoundsRestart)
{
    Games g;
    g.c.session.connected = false;
    g.model.send();
    g.model.send();
    EXPECT_TRUE(g.said().isEmpty());
    EXPECT_EQ(g.quiz.triviaQuestionNo, 3);
    EXPECT_EQ(g.model.roundQuestionNo(), 3);
    g.model.start();
    EXPECT_EQ(g.model.roundQuestionNo(), 1);
    g.model.send();
    g.model.resetTrivia();
    EXPECT_EQ(g.model.roundQuestionNo(), 1);
    g.model.send();
    // No file was chosen, yet the round still restarts and both question numbers go back to 1.
    g.model.loadRound(std::nullopt); // cancelled
    EXPECT_EQ(g.model.roundQuestionNo(), 1);
    EXPECT_EQ(g.quiz.triviaQuestionNo, 1);
}

TEST(GamesModel, ScoresLinesNameTheFirstTenRows)
{
    // The row with the blank name is left out, and the spaces around Bob's score are trimmed.
    EXPECT_EQ(scoresLine(kTriviaScoresTitle, {{"Ann", "50"}, {" ", "3"}, {"Bob", " 20 "}, {"Cy", "10"}}),
              "Qo Trivia Top Scores: Ann - 50, Bob - 20, Cy - 10");
    EXPECT_EQ(scoresLine(kScramblerScoresTitle, {{}}), "Qo Word Scrambler Top Scores: ");
    shell::ScoreGrid many;
    for (int i = 0; i < 12; ++i)
        many.append({"P" + QByteArray::number(i), "1"});
    // Rows P0 to P11 go in, so a line ending in P9 holds the first ten.
    EXPECT_TRUE(scoresLine("", many).endsWith("P9 - 1"));
}

TEST(GamesModel, ScrambleIsASeededPermutation)
{
    ListDice dice({2, 1, 2});
    EXPECT_EQ(scrambleWord("AB", dice), "BA");
    SeededDice seeded(7);
    for (int i = 0; i < 50; ++i) {
        QByteArray s = scrambleWord("LANTERN", seeded);
        // Sorting removes the order and leaves the letters, so this fails if a letter is lost or
        // doubled, including one of the two Ns.
        std::sort(s.begin(), s.end());
        EXPECT_EQ(s, "AELNNRT");
    }
    SeededDice a(42), b(42);
    EXPECT_EQ(scrambleWord("HARBOUR", a), scrambleWord("HARBOUR", b));
}

// A word of one repeated character (or of one character) cannot take another form: it is
// refused with a chat-log line, nothing is said and the game does not change.
TEST(GamesModel, UnscramblableWordsAreRefused)
{
    Games g;
    ASSERT_TRUE(g.model.useWord(" pear "));
    const QList<QByteArray> said = g.said();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith("[ROOMSPEACH]^Qo Word Scrambler: "));
    EXPECT_EQ(g.quiz.scramblerWord, "PEAR");
    EXPECT_NE(g.quiz.scrambledWord, "PEAR");
    for (const QByteArray word : {"aaa", "Z"}) {
        EXPECT_FALSE(g.model.useWord(word));
        EXPECT_EQ(g.c.chat.lines.last(), "Word Scrambler: " + shell::quizUpper(word) + " cannot be scrambled.");
        EXPECT_TRUE(g.said().isEmpty());
        EXPECT_EQ(g.quiz.scramblerWord, "PEAR");
    }
    g.model.endWord();
    EXPECT_EQ(g.said(), QList<QByteArray>{"[ROOMSPEACH]Qo Word Scrambler: The word was: PEAR."});
    EXPECT_FALSE(g.quiz.scramblerActive);
}

TEST(GamesModel, WordListAddSortSave)
{
    Games g;
    g.model.addWord("zebra");
    g.model.addWord("");
    g.model.addWord(QByteArray(35, 'y'));
    g.model.deleteWord(0);
    g.model.sortWords();
    EXPECT_EQ(g.model.words().first(), "BEACH");
    EXPECT_EQ(g.model.words().last(), "ZEBRA");
    g.model.saveWords();
    const QList<QByteArray> stored = decodeWords(g.dir.read("words.dat"));
    // The 13 default words gain ZEBRA and the long word, the empty one is not added, and one is
    // deleted: 13 + 2 - 1 = 14.
    EXPECT_EQ(stored.size(), 14);
    EXPECT_TRUE(stored.contains(QByteArray(30, 'Y')));
}
