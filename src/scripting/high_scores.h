// SPDX-License-Identifier: GPL-3.0-or-later
// HighScores, the record the dispatcher fills from "[SET SCORES]" and scripts read as text: game
// name string[50], a string[20], three integers, five string[255], then 20 rows of name
// string[32], string[20], three integers and string[12]. Main thread only.
#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>

namespace qo::scripting {

struct HighScoreRow {
    QByteArray name, text20;
    std::array<std::int32_t, 3> numbers{};
    QByteArray text12;
};

struct HighScores {
    QByteArray gameName, text20;
    std::array<std::int32_t, 3> numbers{};
    std::array<QByteArray, 5> texts;
    std::array<HighScoreRow, 20> rows;

    // Every field in record order, each followed by "|": 130 of them.
    QByteArray toText() const;
    void clear() { *this = HighScores(); }
};

} // namespace qo::scripting
