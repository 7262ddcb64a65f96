// SPDX-License-Identifier: GPL-3.0-or-later
// The games window without widgets: the trivia quiz (its set, the editor's question, the round
// and the play displays) and the word scrambler (its word list), over the shared game state the
// chat log writer scores. Every line the games say is room speech, said only while connected;
// the state moves all the same.
#pragma once

#include "shell/chat_quiz.h"
#include "tools/trivia_set.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <random>

namespace qo::connection {
struct ClientContext;
}

namespace qo::tools {

// Uniform whole numbers for the shuffles; tests seed it.
class GameDice {
public:
    virtual ~GameDice() = default;
    virtual int roll(int n) = 0; // 1..n, n >= 1
};

class SeededDice final : public GameDice {
public:
    explicit SeededDice(std::uint32_t seed) : m_engine(seed) {}
    int roll(int n) override { return std::uniform_int_distribution<int>(1, n)(m_engine); }

private:
    std::mt19937 m_engine;
};

// A uniformly random permutation of the word's characters: each output position takes a random
// input position not used yet.
QByteArray scrambleWord(const QByteArray &word, GameDice &dice);
// True when some permutation of the word differs from it: at least two different characters.
bool canScramble(const QByteArrayView word);

// The answer and three wrong choices placed under the letters A to D at random; `answerLetter`
// takes the letter the answer landed on.
QByteArray shuffleChoices(const QByteArray &answer, const QByteArray &a, const QByteArray &b, const QByteArray &c,
                          GameDice &dice, QByteArray *answerLetter);

// "Scores": title + "name - score, " for the first (at most) ten rows with a name, without the
// last ", ".
QByteArray scoresLine(const QByteArray &title, const shell::ScoreGrid &grid);

inline constexpr char kDefaultTriviaSet[] = "Default Trivia.set";
inline constexpr char kTriviaScoresTitle[] = "Qo Trivia Top Scores: ";
inline constexpr char kScramblerScoresTitle[] = "Qo Word Scrambler Top Scores: ";

class GamesModel {
public:
    // `quiz` is the chat log writer's game state; files are in the current folder (AppDir).
    GamesModel(connection::ClientContext &ctx, shell::ChatQuiz &quiz, GameDice &dice);

    // The window's creation: the game state cleared, words.dat made when missing and loaded, the
    // default set made when missing and loaded, question 1 in the editor.
    void create();

    shell::ChatQuiz &quiz() { return m_quiz; }
    const TriviaSet &set() const { return m_set; }
    const QString &setFileName() const { return m_setFileName; }
    int editorQuestionNo() const { return m_editorQuestionNo; }
    int roundQuestionNo() const { return m_roundQuestionNo; }
    int questionsPerRound() const { return m_questionsPerRound; }
    bool wordListLoaded() const { return m_wordListLoaded; }
    const QList<QByteArray> &words() const { return m_words; }
    // The play displays: TriviaQDisplay, TriviaADisplay, TriviaNote.
    const QByteArray &questionDisplay() const { return m_qDisplay; }
    const QByteArray &answerDisplay() const { return m_aDisplay; }
    const QByteArray &noteDisplay() const { return m_note; }
    const QByteArray &sameWordLabel() const { return m_sameWord; }

    // GameSendRoomSpeech.
    void say(const QByteArray &text);

    // The editor: `shown` is what its controls hold for the shown question. Saving copies it into
    // the set and writes the set file.
    void saveEditorQuestion(const TriviaQuestion &shown);
    enum class EditorStep { First, Previous, Next, Last };
    void stepEditor(EditorStep step, const TriviaQuestion &shown);
    // New: an empty set written at `path`; Open: the set at `path`. Both show question 1.
    void newSet(const QString &path);
    void openSet(const QString &path);

    // Trivia play.
    void loadForPlay(const QString &path);             // "Load"
    void loadRound(const std::optional<QString> &path); // "Round": nothing chosen still restarts the count
    void setQuestionsPerRound(int n);                  // 10, 20, 25 or 50
    void questionDown();                               // TQDownButton: 1 wraps to 50
    void questionUp();                                 // TQUpButton: 50 wraps to 1
    void start();
    void rules();
    void about();
    void resetTrivia();
    void hint();
    void triviaScores();
    void send();
    // The writer took the waiting answer: the displays show the next question.
    void triviaAnswered();

    // The word list.
    void loadWords();
    void addWord(const QByteArray &text);
    void deleteWord(int row);
    void sortWords();
    void saveWords();
    QByteArray randomWord();

    // The scrambler. `useWord` is Enter or "Use Word": false when the word was refused.
    bool useWord(const QByteArray &text);
    void useHint(const QByteArray &hint);
    void endWord();
    void resetScrambler();
    void scramblerScores();
    void scramblerAbout();

private:
    bool loadSet(const QString &path);
    void showPlayQuestion(int n);
    void log(const QByteArray &line);

    connection::ClientContext &m_ctx;
    shell::ChatQuiz &m_quiz;
    GameDice &m_dice;
    TriviaSet m_set;
    QString m_setFileName = QString::fromLatin1(kDefaultTriviaSet);
    int m_editorQuestionNo = 1;
    int m_roundQuestionNo = 1;
    int m_questionsPerRound = 10;
    bool m_wordListLoaded = false;
    QList<QByteArray> m_words;
    QByteArray m_qDisplay, m_aDisplay, m_note, m_sameWord;
};

} // namespace qo::tools
