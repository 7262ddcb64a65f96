// SPDX-License-Identifier: GPL-3.0-or-later
// Trivia and word scrambler rules.
#include "tools/games_model.h"

#include "common/atomic_file.h"
#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/file_names.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/session_state.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace qo::tools {

namespace {

// Runs a trivia game and a word scrambler for the chat room, along with the editors for the
// question set and the word list. The answer, points, winner and active flags of the current round
// live in the shared ChatQuiz, while the question set, word list and display texts stay in the
// model. create has to run first, as it resets both games and loads their files. A trivia round
// then alternates between send, which asks a question and moves the number on, and triviaAnswered,
// which brings up the next one; useWord opens a scrambler round and endWord closes it.
TriviaSet emptySet()
{
    return TriviaSet{};
}


} // namespace

// Draws positions at random and rolls again when one is already used, so each byte is taken
// exactly once. The roll has to lie in 1..n. For "CAT", rolls of 3, 1, 1, 2 give T, C, a repeat
// that is rolled again, then A: "TCA". The result can equal the word, which useWord checks for.
QByteArray scrambleWord(const QByteArray &word, GameDice &dice)
{
    const int n = int(word.size());
    QByteArray out;
    out.reserve(n);
    std::vector<bool> used(std::size_t(n), false);
    for (int i = 0; i < n; ++i) {
        int at = dice.roll(n) - 1;
        while (used[std::size_t(at)])
            at = dice.roll(n) - 1;
        used[std::size_t(at)] = true;
        out.append(word[at]);
    }
    return out;
}

// True as soon as a byte differs from the first: "AAB" qualifies at its third byte, while "AA",
// "A" and an empty word do not.
bool canScramble(const QByteArrayView word)
{
    for (qsizetype i = 1; i < word.size(); ++i) {
        if (word[i] != word[0])
            return true;
    }
    return false;
}

// Puts the four texts in random order behind the letters A to D and reports the letter that the
// answer got. Rolls of 3, 1, 4, 2 give "A: b, B: answer, C: c, D: a" and the letter B.
// answerLetter may be null when the caller does not need it.
QByteArray shuffleChoices(const QByteArray &answer, const QByteArray &a, const QByteArray &b, const QByteArray &c,
                          GameDice &dice, QByteArray *answerLetter)
{
    const QByteArray texts[4] = {answer, a, b, c};
    bool placed[4] = {false, false, false, false};
    QByteArray line;
    static const char letters[4] = {'A', 'B', 'C', 'D'};
    for (int slot = 0; slot < 4; ++slot) {
        int pick = dice.roll(4) - 1;
        while (placed[pick])
            pick = dice.roll(4) - 1;
        placed[pick] = true;
        if (pick == 0 && answerLetter)
            *answerLetter = QByteArray(1, letters[slot]);
        if (slot > 0)
            line += ", ";
        line += QByteArray(1, letters[slot]) + ": " + texts[pick];
    }
    return line;
}

QByteArray scoresLine(const QByteArray &title, const shell::ScoreGrid &grid)
{
    QByteArray line = title;
    QByteArray entries;
    // The limit counts rows, not names: a blank row among the first ten is left out of the line
    // but still uses up a place.
    for (qsizetype i = 0; i < grid.size() && i < 10; ++i) {
        const QByteArray name = grid[i].name.trimmed();
        if (!name.isEmpty())
            entries += name + " - " + grid[i].score.trimmed() + ", ";
    }
    if (entries.endsWith(", "))
        entries.chop(2);
    return line + entries;
}

GamesModel::GamesModel(connection::ClientContext &ctx, shell::ChatQuiz &quiz, GameDice &dice)
    : m_ctx(ctx), m_quiz(quiz), m_dice(dice)
{
}

void GamesModel::log(const QByteArray &line)
{
    m_ctx.chat.addChatLine(line);
}

// Without a connection the text is dropped silently, while the callers still change the game
// state.
void GamesModel::say(const QByteArray &text)
{
    if (m_ctx.session.connected.load())
        m_ctx.sender.sendLine("[ROOMSPEACH]", text);
}

// Brings both games to their starting state and writes a starter file where one is missing, so an
// existing word list or question set is kept. A failed write is only logged, and the loading goes
// on.
void GamesModel::create()
{
    m_quiz.scramblerWord.clear();
    m_quiz.scramblerWinner.clear();
    m_quiz.triviaWinner.clear();
    m_quiz.scramblerActive = false;
    m_quiz.triviaActive = false;
    // One blank row stands for an empty score table; scoresLine skips it because it has no name.
    m_quiz.scramblerGrid = {shell::ScoreRow{}};
    m_quiz.triviaPoints = 10;
    m_quiz.triviaQuestionNo = 1;
    m_questionsPerRound = 10;
    const QString words = QString::fromLatin1(names::kWordsFile);
    if (!QFile::exists(words)) {
        QString error;
        if (!files::writeAtomically(words, encodeWords(defaultWords()), files::Access::Normal, &error))
            log(text::toWire(error));
    }
    m_wordListLoaded = false;
    loadWords();
    if (!QFile::exists(m_setFileName)) {
        QString error;
        if (!writeTriviaSet(m_setFileName, emptySet(), &error))
            log(text::toWire(error));
    }
    m_editorQuestionNo = 1;
    loadSet(m_setFileName);
}

// Creates a missing file as an empty set and then reads it. False means that the file could not be
// created or read, with the reason in the chat log.
bool GamesModel::loadSet(const QString &path)
{
    if (!QFile::exists(path)) {
        QString error;
        if (!writeTriviaSet(path, emptySet(), &error)) {
            log(text::toWire(error));
            return false;
        }
    }
    QString error;
    // Read into a local set first, so that a failed read cannot leave m_set half filled.
    TriviaSet read;
    if (!readTriviaSet(path, &read, &error)) {
        log(text::toWire(error)); // the set in memory stays
        return false;
    }
    m_set = read;
    return true;
}

// Stores the fields shown in the editor as the current question and writes the whole set to its
// file. The limits of 200 and 50 count bytes, and shorter texts are unaffected.
void GamesModel::saveEditorQuestion(const TriviaQuestion &shown)
{
    TriviaQuestion &q = m_set.at(m_editorQuestionNo);
    q = shown;
    q.question.truncate(200);
    q.hint.truncate(200);
    for (QByteArray *t : {&q.answer, &q.choiceA, &q.choiceB, &q.choiceC})
        t->truncate(50);
    QString error;
    if (!writeTriviaSet(m_setFileName, m_set, &error))
        log(text::toWire(error));
}

void GamesModel::stepEditor(EditorStep step, const TriviaQuestion &shown)
{
    // Has to come before the number changes, otherwise the shown fields would be stored over the
    // question being moved to.
    saveEditorQuestion(shown);
    switch (step) {
    case EditorStep::First: m_editorQuestionNo = 1; break;
    // The editor stops at both ends, so Previous on question 1 stays there, unlike questionDown,
    // which wraps round.
    case EditorStep::Previous: m_editorQuestionNo = std::max(1, m_editorQuestionNo - 1); break;
    case EditorStep::Next: m_editorQuestionNo = std::min(kTriviaQuestions, m_editorQuestionNo + 1); break;
    case EditorStep::Last: m_editorQuestionNo = kTriviaQuestions; break;
    }
    loadSet(m_setFileName);
}

void GamesModel::newSet(const QString &path)
{
    m_setFileName = path;
    QString error;
    // Any set already stored under this path is replaced by an empty one; openSet is the call that
    // keeps it.
    if (!writeTriviaSet(path, emptySet(), &error))
        log(text::toWire(error));
    loadSet(path);
    m_editorQuestionNo = 1;
}

void GamesModel::openSet(const QString &path)
{
    m_setFileName = path;
    loadSet(path);
    m_editorQuestionNo = 1;
}

// Copies the texts out of the set, so the display keeps the question last shown even when the
// number moves on or another set is loaded.
void GamesModel::showPlayQuestion(int n)
{
    const TriviaQuestion &q = m_set.at(n);
    m_qDisplay = q.question;
    m_aDisplay = q.answer;
    m_note = q.hint;
}

// Opens a set for a new game: numbers back to 1, scores cleared, question 1 on display. The
// display and the answer are taken after loadSet, as they would otherwise come from the previous
// set.
void GamesModel::loadForPlay(const QString &path)
{
    m_setFileName = path;
    m_editorQuestionNo = 1;
    m_roundQuestionNo = 1;
    loadSet(path);
    m_quiz.triviaQuestionNo = 1;
    m_quiz.triviaPlayersGrid = {shell::ScoreRow{}};
    showPlayQuestion(1);
    m_quiz.triviaAnswer = shell::quizUpper(m_set.at(1).answer);
}

// Restarts the numbering, with another set if a path is given. Scores, display and answer are left
// alone; send sets the last two when it asks the question.
void GamesModel::loadRound(const std::optional<QString> &path)
{
    if (path) {
        m_setFileName = *path;
        m_editorQuestionNo = 1;
        loadSet(*path);
    }
    m_roundQuestionNo = 1;
    m_quiz.triviaQuestionNo = 1;
}

void GamesModel::setQuestionsPerRound(int n)
{
    m_questionsPerRound = n;
}

void GamesModel::questionDown()
{
    // A reference to the shared number, so the step is stored directly. Going down from 1 leads to
    // the last question, and the answer is changed along with the display so that the two stay
    // matched.
    int &n = m_quiz.triviaQuestionNo;
    n = n <= 1 ? kTriviaQuestions : n - 1;
    showPlayQuestion(n);
    m_quiz.triviaAnswer = shell::quizUpper(m_set.at(n).answer);
}

void GamesModel::questionUp()
{
    int &n = m_quiz.triviaQuestionNo;
    n = n >= kTriviaQuestions ? 1 : n + 1;
    showPlayQuestion(n);
    m_quiz.triviaAnswer = shell::quizUpper(m_set.at(n).answer);
}

// Announces the round and restarts both numbers but keeps the scores, which resetTrivia and
// loadForPlay clear.
void GamesModel::start()
{
    m_quiz.triviaQuestionNo = 1;
    m_roundQuestionNo = 1;
    say("Qo Trivia Game Start [" + QByteArray::number(m_questionsPerRound) + "] questions per round:");
}

void GamesModel::rules()
{
    say("Qo Trivia: There will be " + QByteArray::number(m_questionsPerRound)
        + " questions per round. The first person or team to answer correctly will get the points for that question.");
}

void GamesModel::about()
{
    say("Qo Trivia: Answer True/False questions with \"T\" or \"F\", Answer Multi Choice with \"A\", \"B\", \"C\", "
        "or \"D\". Otherwise type out the answer.");
}

void GamesModel::resetTrivia()
{
    m_quiz.triviaQuestionNo = 1;
    m_roundQuestionNo = 1;
    m_quiz.triviaPlayersGrid = {shell::ScoreRow{}};
}

// The note belongs to the question on display. After send that is the question just asked, until
// triviaAnswered or a step brings up another.
void GamesModel::hint()
{
    if (!m_note.isEmpty())
        say("Hint: " + m_note);
}

void GamesModel::triviaScores()
{
    say(scoresLine(kTriviaScoresTitle, m_quiz.triviaPlayersGrid));
}

// Asks the current question and opens it for answers. The display and answer are set again here
// because loadRound changes the number without touching them.
void GamesModel::send()
{
    const int n = m_quiz.triviaQuestionNo;
    const TriviaQuestion &q = m_set.at(n);
    showPlayQuestion(n);
    m_quiz.triviaAnswer = shell::quizUpper(q.answer);
    const QByteArray prefix = "Question [" + QByteArray::number(m_roundQuestionNo) + " of "
                              + QByteArray::number(m_questionsPerRound) + "]: ";
    m_quiz.triviaPoints = triviaPoints(q.pointsIndex);
    switch (q.typeIndex) {
    case 1:
        say(prefix + "True or False (T/F): " + q.question);
        break;
    case 2: {
        say(prefix + "Multiple Choice (A,B,C or D): " + q.question);
        QByteArray letter;
        const QByteArray line = shuffleChoices(q.answer, q.choiceA, q.choiceB, q.choiceC, m_dice, &letter);
        // Players answer a multiple choice with its letter, so the letter replaces the answer text
        // stored above.
        m_quiz.triviaAnswer = letter;
        say(line);
        break;
    }
    default:
        say(prefix + q.question);
        break;
    }
    // The previous winner is cleared and the question opened only now, when its answer and points
    // are in place.
    m_quiz.triviaWinner.clear();
    m_quiz.triviaActive = true;
    // Only the number moves on; display and answer stay with the question just asked. At the last
    // question the number stays put, so the next send repeats that one.
    if (m_quiz.triviaQuestionNo < kTriviaQuestions)
        ++m_quiz.triviaQuestionNo;
    ++m_roundQuestionNo;
}

void GamesModel::triviaAnswered()
{
    // The next question waits: its answer (not the taken one, nor a letter) is what scores next.
    const int n = m_quiz.triviaQuestionNo;
    // send has already advanced the number, so after question 4 was asked this shows question 5.
    // After the last question it shows the last one again.
    showPlayQuestion(n);
    m_quiz.triviaAnswer = shell::quizUpper(m_set.at(n).answer);
}

void GamesModel::loadWords()
{
    // The list is emptied first, so a missing or unreadable file leaves no words rather than the
    // earlier ones.
    m_words.clear();
    QFile f(QString::fromLatin1(names::kWordsFile));
    if (f.exists()) {
        if (f.open(QIODevice::ReadOnly))
            m_words = decodeWords(f.readAll());
        else
            log(text::toWire(QStringLiteral("Cannot read %1: %2").arg(f.fileName(), f.errorString())));
    }
    m_wordListLoaded = true;
}

// Words are kept in the quizUpper form, the same that useWord applies. Duplicates are accepted,
// and the change stays in memory until saveWords.
void GamesModel::addWord(const QByteArray &text)
{
    if (!text.isEmpty())
        m_words.append(shell::quizUpper(text));
}

void GamesModel::deleteWord(int row)
{
    if (row >= 0 && row < m_words.size())
        m_words.removeAt(row);
}

void GamesModel::sortWords()
{
    if (m_wordListLoaded)
        std::stable_sort(m_words.begin(), m_words.end());
}

void GamesModel::saveWords()
{
    if (!m_wordListLoaded)
        return;
    QString error;
    if (!files::writeAtomically(QString::fromLatin1(names::kWordsFile), encodeWords(m_words), files::Access::Normal,
                                &error))
        log(text::toWire(error));
}

QByteArray GamesModel::randomWord()
{
    if (m_words.isEmpty())
        return {};
    // The roll runs from 1 to the number of words, hence the minus one. An empty list has already
    // returned an empty word, which useWord refuses.
    return m_words[m_dice.roll(int(m_words.size())) - 1];
}

// Opens a round with the trimmed word, or returns false and leaves a running round untouched when
// the word is empty or cannot be scrambled.
bool GamesModel::useWord(const QByteArray &text)
{
    const QByteArray word = shell::quizUpper(text.trimmed());
    if (word.isEmpty())
        return false;
    // A word of one repeated character has no other form: the scramble would never end.
    if (!canScramble(word)) {
        log("Word Scrambler: " + word + " cannot be scrambled.");
        return false;
    }
    QByteArray scrambled = scrambleWord(word, m_dice);
    // Scrambles again until the order differs from the word: for "AB" only "BA" gets through. The
    // canScramble test above ensures that such an order exists.
    while (scrambled == word)
        scrambled = scrambleWord(word, m_dice);
    m_quiz.scramblerWord = word;
    m_quiz.scrambledWord = scrambled;
    m_sameWord = word + " - " + scrambled;
    say("^Qo Word Scrambler: " + scrambled);
    m_quiz.scramblerActive = true;
    m_quiz.scramblerWinner.clear();
    return true;
}

void GamesModel::useHint(const QByteArray &hint)
{
    const QByteArray h = hint.trimmed();
    if (h.isEmpty())
        return;
    say("Hint: " + h);
    // Repeats the stored scramble instead of making a new one, so the room keeps working on the
    // same letters.
    say("^Qo Word Scrambler: " + m_quiz.scrambledWord);
}

void GamesModel::endWord()
{
    // The round is closed before the word is told. scramblerWord keeps its value, as the
    // announcement still needs it.
    m_quiz.scramblerActive = false;
    say("Qo Word Scrambler: The word was: " + m_quiz.scramblerWord + ".");
}

void GamesModel::resetScrambler()
{
    m_quiz.scramblerGrid = {shell::ScoreRow{}};
}

void GamesModel::scramblerScores()
{
    say(scoresLine(kScramblerScoresTitle, m_quiz.scramblerGrid));
}

void GamesModel::scramblerAbout()
{
    say("Qo Word Scrambler: I will show you a scrambled word Example: NOMAR (Manor). The first one to type out the "
        "unscrambled word gets a point.");
}

} // namespace qo::tools
