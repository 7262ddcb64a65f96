// SPDX-License-Identifier: GPL-3.0-or-later
// High-score table: text form and parse.
#include "connection/game_scores.h"

#include "common/numbers.h"
#include "connection/tag_table.h"

namespace qo::connection {

namespace {

QByteArray cut(QByteArrayView v, qsizetype width)
{
    // Longer values are cut to the width and shorter ones kept as they are; the result is a copy
    // that outlives the line.
    return v.first(std::min(v.size(), width)).toByteArray();
}

// Cuts "|"-terminated fields off the front of a text; a piece with no "|" after it reads as empty.
class FieldReader {
public:
    explicit FieldReader(QByteArrayView text) : m_text(text) {}
    QByteArrayView next()
    {
        const qsizetype bar = m_text.indexOf('|', m_at);
        if (bar < 0) {
            // Moving to the end makes every later field read as empty too, so a text that breaks
            // off still fills the whole table.
            m_at = m_text.size();
            return {};
        }
        const QByteArrayView f = m_text.sliced(m_at, bar - m_at);
        m_at = bar + 1;
        return f;
    }
    std::int32_t number() { return leadingDigits(next()); }

private:
    QByteArrayView m_text;
    qsizetype m_at = 0;
};

} // namespace

QByteArray HighScores::toText() const
{
    QByteArray out;
    // Each value, the last included, ends with a bar, because FieldReader ignores a piece without
    // one. The order of fields here must match parse().
    auto field = [&out](const QByteArray &v) { out.append(v).append('|'); };
    auto number = [&out](std::int32_t v) { out.append(QByteArray::number(v)).append('|'); };
    field(title);
    field(text20);
    for (std::int32_t n : numbers)
        number(n);
    for (const QByteArray &l : lines)
        field(l);
    for (const HighScoreRow &r : rows) {
        field(r.name);
        field(r.text20);
        for (std::int32_t n : r.numbers)
            number(n);
        field(r.text12);
    }
    return out;
}

void HighScores::parse(QByteArrayView text)
{
    // The title reads "Loading" while the other fields are being replaced; the real one is held in
    // first and set last.
    title = "Loading";
    FieldReader in(text);
    const QByteArray first = cut(in.next(), 50);
    text20 = cut(in.next(), 20);
    for (auto &n : numbers)
        n = in.number();
    for (auto &l : lines)
        l = cut(in.next(), 255);
    for (auto &r : rows) {
        // Texts are limited to 32, 20 and 12 bytes per row, so an oversized field is shortened
        // without shifting the fields after it.
        r.name = cut(in.next(), 32);
        r.text20 = cut(in.next(), 20);
        for (auto &n : r.numbers)
            n = in.number();
        r.text12 = cut(in.next(), 12);
    }
    title = first;
}

void setScoresTag(HighScores &scores, QByteArrayView payload)
{
    // What stands before the separator is not used. A payload without one empties the table
    // instead of leaving old scores.
    const qsizetype sep = payload.indexOf("|||");
    if (sep < 0) {
        scores.clear();
        return;
    }
    scores.parse(payload.sliced(sep + 3));
}

void installScoresTag(LineDispatcher &dispatcher, HighScores &scores)
{
    // The handler keeps a reference to scores, so that object must live as long as the dispatcher
    // can call it.
    dispatcher.setHandler(tagRow("[SET SCORES]"), [&scores](LineContext &ctx) { setScoresTag(scores, ctx.payload); });
}

} // namespace qo::connection
