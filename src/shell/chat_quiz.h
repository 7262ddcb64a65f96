// SPDX-License-Identifier: GPL-3.0-or-later
// The games' shared state as the chat log writer sees it: the word scrambler's and the trivia
// quiz's waiting answers, their winners and score grids. The games window sets a game going; the
// writer checks each chat line against it and credits the first right answer.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>

namespace qo::shell {

// One row of a two-column score grid: the name, the score as decimal text.
struct ScoreRow {
    QByteArray name;
    QByteArray score;
    friend bool operator==(const ScoreRow &, const ScoreRow &) = default;
};
using ScoreGrid = QList<ScoreRow>;

// Highest score first, equal scores in their old order; a score cell that holds no number counts
// as 0.
void sortScoreGrid(ScoreGrid &grid);

// The one upper-case of the games: ASCII letters only, so the expected word and a typed answer
// compare the same whatever the locale.
QByteArray quizUpper(QByteArrayView text);

enum class QuizGame { None, Scrambler, Trivia };

struct ChatQuiz {
    bool scramblerActive = false;
    QByteArray scramblerWord;   // trimmed, upper case
    QByteArray scrambledWord;   // the form that was said
    QByteArray scramblerWinner; // empty while unanswered
    ScoreGrid scramblerGrid{ScoreRow{}};

    bool triviaActive = false;
    QByteArray triviaAnswer; // upper case; for multiple choice the letter
    QByteArray triviaWinner;
    int triviaQuestionNo = 1; // the next question to send, 1..50
    int triviaPoints = 10;    // points of the question last sent
    ScoreGrid triviaPlayersGrid{ScoreRow{}};

    // One chat line, `speaker` the text before ": " and `text` the rest. When its trimmed,
    // upper-cased text is a waiting, non-empty word or answer that nobody has taken, the trimmed
    // speaker wins: "Yes <name> it was <word>" goes to `announce`, the game's flag is cleared and
    // the points go to the speaker's row (a new row for a new name), highest score first. Returns
    // the game that scored; a line scores at most one.
    QuizGame checkLine(QByteArrayView speaker, QByteArrayView text,
                       const std::function<void(const QByteArray &)> &announce);
};

} // namespace qo::shell
