// SPDX-License-Identifier: GPL-3.0-or-later
// Game answers in the chat log and the score grids.
#include "shell/chat_quiz.h"

#include <algorithm>
#include <vector>

namespace qo::shell {

namespace {

// Checks a chat line against the two waiting answers and keeps the score grids in order. checkLine
// trims and upper-cases the text, compares it with the scrambler word first and the trivia answer
// second, and on a match stores the winner, announces it, clears the game's flag and passes the
// name to award. award adds the points to a row or fills a new one, then re-sorts the grid, with
// cells that are not numbers read as 0.
int scoreOf(const QByteArray &cell)
{
    bool ok = false;
    const int v = cell.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The winner's first row takes the points; a new name takes the last row when that row is empty,
// else a new one.
void award(ScoreGrid &grid, const QByteArray &winner, int points)
{
    for (ScoreRow &row : grid) {
        if (row.name.trimmed() == winner) {
            row.score = QByteArray::number(scoreOf(row.score) + points);
            sortScoreGrid(grid);
            return;
        }
    }
    if (grid.isEmpty() || !grid.last().name.trimmed().isEmpty())
        grid.append(ScoreRow{});
    // The last row is blank or was just appended, so overwriting it loses no name.
    grid.last() = {winner, QByteArray::number(points)};
    sortScoreGrid(grid);
}

} // namespace

QByteArray quizUpper(QByteArrayView text)
{
    QByteArray out = text.toByteArray();
    for (char &c : out) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return out;
}

void sortScoreGrid(ScoreGrid &grid)
{
    if (grid.size() < 2)
        return;
    std::vector<std::pair<int, ScoreRow>> keyed;
    keyed.reserve(std::size_t(grid.size()));
    for (ScoreRow &row : grid)
        keyed.emplace_back(scoreOf(row.score), std::move(row));
    // The strict comparison plus a stable sort keeps ties in place: scores 10, 20, 10 become 20
    // and then the two tens in their old order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (qsizetype i = 0; i < grid.size(); ++i)
        grid[i] = std::move(keyed[std::size_t(i)].second);
}

QuizGame ChatQuiz::checkLine(QByteArrayView speaker, QByteArrayView text,
                             const std::function<void(const QByteArray &)> &announce)
{
    const QByteArray answer = quizUpper(text.toByteArray().trimmed());
    const QByteArray name = speaker.toByteArray().trimmed();
    if (answer.isEmpty())
        return QuizGame::None;
    if (scramblerActive && scramblerWinner.isEmpty() && !scramblerWord.isEmpty() && answer == scramblerWord) {
        scramblerWinner = name;
        announce("Yes " + name + " it was " + scramblerWord);
        scramblerActive = false;
        award(scramblerGrid, name, 1);
        return QuizGame::Scrambler;
    }
    // Reached only when the scrambler did not score, so a text that fits both games leaves the
    // trivia question open.
    if (triviaActive && triviaWinner.isEmpty() && !triviaAnswer.isEmpty() && answer == triviaAnswer) {
        triviaWinner = name;
        announce("Yes " + name + " it was " + triviaAnswer);
        triviaActive = false;
        award(triviaPlayersGrid, name, triviaPoints);
        return QuizGame::Trivia;
    }
    return QuizGame::None;
}

} // namespace qo::shell
