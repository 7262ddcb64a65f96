// SPDX-License-Identifier: GPL-3.0-or-later
// Game-state values kept for scripts for the whole run: round, level and score, 25 data texts,
// status texts, the 56-card table and the maze text. Scripts on any thread and the card table's
// drawing on the main thread use them under one lock. Texts are bytes, at most 1024 of them.
#pragma once

#include <QByteArray>

#include <array>
#include <mutex>

namespace qo::scripting {

inline constexpr int kCardCount = 56;
inline constexpr int kGameDataCount = 25;
inline constexpr int kGameTextLength = 1024;
inline constexpr int kMazeRowLength = 26;

enum class GameNumber { Round, Level, Score };
enum class GameText { Status, RoomStatus, Cards, String, Maze };

class GameState {
public:
    GameState();

    void setNumber(GameNumber n, int value);
    int number(GameNumber n) const; // -1 when the text is not a number (also when empty)
    void setData(int i, QByteArrayView value); // i in 1..25, else nothing
    QByteArray data(int i) const;              // "" outside 1..25
    void setText(GameText t, QByteArrayView value);
    QByteArray text(GameText t) const;

    // Cards 1..56 hold string[3] texts, "0" at start.
    void setCard(int card, int value); // 0..999 as decimal, any other value "-1"
    int card(int card) const;          // -1 outside 1..56 or for a text that is not a number
    QByteArray cardText(int card) const;

    // Maze position p counts from 1; the grid is rows of 26, so (x, y) is (y - 1) * 26 + x.
    void setMazeChar(qint64 position, char value);
    char mazeChar(qint64 position) const; // 0 outside the text (at most 1024 long)

private:
    mutable std::mutex m_mutex;
    std::array<QByteArray, 3> m_numbers;
    std::array<QByteArray, kGameDataCount> m_data;
    std::array<QByteArray, 5> m_texts;
    std::array<QByteArray, kCardCount> m_cards;
};

} // namespace qo::scripting
