// SPDX-License-Identifier: GPL-3.0-or-later
// The games' answers as they reach the chat log: the word scramble and trivia state that the log
// writer checks each line against, their score grids and the sort of a score grid.
#pragma once

#include <QByteArray>
#include <QList>

#include <functional>

namespace qo::shell {

// One row of a two-column score grid: the name, the score as decimal text.
struct ScoreRow {
    QByteArray name;
    QByteArray score;
};
using ScoreGrid = QList<ScoreRow>;

// SortScoreGrid: bubble passes until one swaps nothing, highest score first; a score cell that holds
// no number counts as 0.
void sortScoreGrid(ScoreGrid &grid);

struct TriviaQuestion {
    QByteArray question, answer, note;
};

// The games window's state the writer reads and changes.
struct ChatQuiz {
    bool scrambleActive = false;
    QByteArray scrambleAnswer; // upper case
    QByteArray scrambleWinner;
    ScoreGrid scramblerGrid;

    bool triviaActive = false;
    QByteArray triviaAnswer;   // upper case
    QByteArray triviaWinner;
    int triviaIndex = 0;
    int triviaPoints = 1;
    ScoreGrid triviaPlayersGrid;
    QByteArray triviaQDisplay, triviaADisplay, triviaNote;
    // The loaded trivia set; after a right answer the question at triviaIndex (0-based) comes
    // next, and nothing changes when there is none at that index.
    QList<TriviaQuestion> triviaSet;

    // Scores one line's answer; `speaker` is the text before ": ", `answer` the upper-case
    // trimmed text after it. `announce` sends the room speech "Yes <winner> it was <answer>".
    void checkAnswer(const QByteArray &speaker, const QByteArray &answer,
                     const std::function<void(const QByteArray &)> &announce);
};

} // namespace qo::shell
