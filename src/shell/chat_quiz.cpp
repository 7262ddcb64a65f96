// SPDX-License-Identifier: GPL-3.0-or-later
// Quiz answers in the chat log and score grids.
#include "shell/chat_quiz.h"

#include <utility>

namespace qo::shell {

namespace {

int scoreOf(const QByteArray &cell)
{
    bool ok = false;
    const int v = cell.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Adds `points` to every row named `winner`; a winner without a row gets one, in the last row when
// that row's name is empty, else in a new row.
void award(ScoreGrid &grid, const QByteArray &winner, int points)
{
    bool matched = false;
    for (ScoreRow &row : grid) {
        if (row.name == winner) {
            row.score = QByteArray::number(scoreOf(row.score) + points);
            matched = true;
        }
    }
    if (!matched) {
        if (grid.isEmpty() || !grid.last().name.isEmpty())
            grid.append(ScoreRow{});
        grid.last() = {winner, QByteArray::number(points)};
    }
    sortScoreGrid(grid);
}

} // namespace

void sortScoreGrid(ScoreGrid &grid)
{
    if (grid.size() < 2)
        return;
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (qsizetype i = 0; i + 1 < grid.size(); ++i) {
            if (scoreOf(grid[i + 1].score) > scoreOf(grid[i].score)) {
                std::swap(grid[i], grid[i + 1]);
                swapped = true;
            }
        }
    }
}

void ChatQuiz::checkAnswer(const QByteArray &speaker, const QByteArray &answer,
                           const std::function<void(const QByteArray &)> &announce)
{
    if (scrambleActive && answer == scrambleAnswer && scrambleWinner.isEmpty()) {
        scrambleWinner = speaker;
        if (announce)
            announce("Yes " + scrambleWinner.trimmed() + " it was " + scrambleAnswer);
        scrambleActive = false;
        award(scramblerGrid, speaker, 1);
    }
    if (triviaActive && answer == triviaAnswer && triviaWinner.isEmpty()) {
        triviaWinner = speaker;
        if (announce)
            announce("Yes " + triviaWinner.trimmed() + " it was " + triviaAnswer);
        triviaActive = false;
        if (triviaIndex >= 0 && triviaIndex < triviaSet.size()) {
            const TriviaQuestion &q = triviaSet[triviaIndex];
            triviaQDisplay = q.question;
            triviaADisplay = q.answer;
            triviaNote = q.note;
            triviaAnswer = q.answer.toUpper();
        }
        award(triviaPlayersGrid, speaker, triviaPoints);
    }
}

} // namespace qo::shell
