// SPDX-License-Identifier: GPL-3.0-or-later
// Game-state values, the card table and the maze text.
#include "scripting/game_state.h"

#include "common/numbers.h"

namespace qo::scripting {

namespace {
// Keeps script values as byte texts in fixed tables and converts to and from int at the edge.
// Reads return values, not references, so a result does not change when another thread writes
// later. The maze is one of the texts, so setText can replace it whole while setMazeChar edits or
// extends it in place.
QByteArray cut(QByteArrayView v, qsizetype n) { return v.first(std::min(v.size(), n)).toByteArray(); }
} // namespace

GameState::GameState()
{
    // The number texts stay empty, so number() gives -1 until the first setNumber, while an
    // untouched card reads 0.
    m_cards.fill(QByteArray("0"));
}

void GameState::setNumber(GameNumber n, int value)
{
    std::lock_guard lock(m_mutex);
    m_numbers[std::size_t(n)] = QByteArray::number(value);
}

int GameState::number(GameNumber n) const
{
    std::lock_guard lock(m_mutex);
    return wholeNumber(m_numbers[std::size_t(n)]);
}

void GameState::setData(int i, QByteArrayView value)
{
    if (i < 1 || i > kGameDataCount)
        return;
    std::lock_guard lock(m_mutex);
    m_data[std::size_t(i - 1)] = cut(value, kGameTextLength);
}

QByteArray GameState::data(int i) const
{
    if (i < 1 || i > kGameDataCount)
        return {};
    std::lock_guard lock(m_mutex);
    return m_data[std::size_t(i - 1)];
}

void GameState::setText(GameText t, QByteArrayView value)
{
    std::lock_guard lock(m_mutex);
    m_texts[std::size_t(t)] = cut(value, kGameTextLength);
}

QByteArray GameState::text(GameText t) const
{
    std::lock_guard lock(m_mutex);
    return m_texts[std::size_t(t)];
}

void GameState::setCard(int card, int value)
{
    if (card < 1 || card > kCardCount)
        return;
    std::lock_guard lock(m_mutex);
    // Each stored text fits in three characters: 999 stays "999", while 1000 and -5 both become
    // "-1".
    m_cards[std::size_t(card - 1)] = (value >= 0 && value <= 999) ? QByteArray::number(value) : QByteArray("-1");
}

int GameState::card(int card) const
{
    if (card < 1 || card > kCardCount)
        return -1;
    std::lock_guard lock(m_mutex);
    return wholeNumber(m_cards[std::size_t(card - 1)]);
}

QByteArray GameState::cardText(int card) const
{
    if (card < 1 || card > kCardCount)
        return {};
    std::lock_guard lock(m_mutex);
    return m_cards[std::size_t(card - 1)];
}

void GameState::setMazeChar(qint64 p, char value)
{
    std::lock_guard lock(m_mutex);
    QByteArray &maze = m_texts[std::size_t(GameText::Maze)];
    if (p >= 1 && p <= maze.size()) {
        maze[p - 1] = value;
    } else if (p > maze.size() && p <= kGameTextLength) {
        // With 10 characters held and p = 29, 29 - 1 - 10 = 18 spaces fill positions 11 to 28, and
        // the value then lands at 29. A p below 1 or above 1024 changes nothing.
        maze.append(QByteArray(p - 1 - maze.size(), ' '));
        maze.append(value);
    }
}

// Everything written can be read: the text holds at most 1024 characters.
char GameState::mazeChar(qint64 p) const
{
    std::lock_guard lock(m_mutex);
    const QByteArray &maze = m_texts[std::size_t(GameText::Maze)];
    if (p < 1 || p > maze.size())
        return 0;
    return maze[p - 1];
}

} // namespace qo::scripting
