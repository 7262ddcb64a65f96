// SPDX-License-Identifier: GPL-3.0-or-later
// The high-score record as the text ReadHighScores gives.
#include "scripting/high_scores.h"

namespace qo::scripting {

// Flattens the record into one text in a fixed order, the table's own fields first and then row by
// row. An empty field still leaves its "|", so later fields keep their place in the count.
QByteArray HighScores::toText() const
{
    QByteArray out;
    auto field = [&out](const QByteArray &v) { out += v + '|'; };
    auto number = [&out](std::int32_t v) { out += QByteArray::number(v) + '|'; };
    field(gameName);
    field(text20);
    for (std::int32_t n : numbers)
        number(n);
    for (const QByteArray &t : texts)
        field(t);
    for (const HighScoreRow &r : rows) {
        field(r.name);
        field(r.text20);
        for (std::int32_t n : r.numbers)
            number(n);
        field(r.text12);
    }
    return out;
}

} // namespace qo::scripting
