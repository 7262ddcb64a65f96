// SPDX-License-Identifier: GPL-3.0-or-later
// HighScores: the client's copy of one game's high-score table, filled from "[SET SCORES]" and read
// back by scripts as text. One table at a time; a new answer replaces the old one. Main thread
// only (scripts reach it through main-thread library calls), so there is no lock.
//
// Text form: 130 fields in record order, each followed by "|": Title, Text20, Number1..3,
// Line1..5, then for rows 1..20 Name, Text20, Number1..3, Text12. Numbers are decimal.
#pragma once

#include "connection/line_dispatcher.h"

#include <QByteArray>

#include <array>
#include <cstdint>

namespace qo::connection {

inline constexpr int kHighScoreRows = 20;
inline constexpr int kHighScoreFields = 10 + kHighScoreRows * 6;

struct HighScoreRow {
    QByteArray name;   // string[32]
    QByteArray text20; // string[20]
    std::array<std::int32_t, 3> numbers{};
    QByteArray text12; // string[12]

    friend bool operator==(const HighScoreRow &, const HighScoreRow &) = default;
};

struct HighScores {
    QByteArray title;  // string[50]; "Loading" while a parse runs
    QByteArray text20; // string[20]
    std::array<std::int32_t, 3> numbers{};
    std::array<QByteArray, 5> lines; // string[255] each
    std::array<HighScoreRow, kHighScoreRows> rows;

    // The text form, as the script routine ReadHighScores returns it.
    QByteArray toText() const;
    // Every text empty, every number 0 (the script routine ClearHighScores).
    void clear() { *this = HighScores(); }
    // The answer's table text read in: numbers by their leading digits (none gives 0), texts cut
    // to their widths, a last field without its "|" read as empty, nothing read after row 20.
    void parse(QByteArrayView text);

    friend bool operator==(const HighScores &, const HighScores &) = default;
};

// "[SET SCORES]" game name + "|||" + table text; without "|||" the table is emptied.
void setScoresTag(HighScores &scores, QByteArrayView payload);

// Sets the "[SET SCORES]" row; `scores` outlives the dispatcher.
void installScoresTag(LineDispatcher &dispatcher, HighScores &scores);

} // namespace qo::connection
