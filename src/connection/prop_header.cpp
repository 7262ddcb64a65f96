// SPDX-License-Identifier: GPL-3.0-or-later
// Prop header text: writing and reading the 18 fields.
#include "connection/prop_header.h"

#include "common/numbers.h"

namespace qo::connection {

using avatars::Anchor;

// Turns the non-plane fields of a prop record into text and back. Both functions walk the fields
// in one order, so a field added or moved in one has to change in the other, or every later field
// lands in the wrong place. The anchor loops need the enum to run from 0 to NameY in header order.
QByteArray propHeaderText(const avatars::PropRec &prop)
{
    QByteArray t;
    auto num = [&t](int v) { t.append(QByteArray::number(v)).append('|'); };
    auto text = [&t](const QByteArray &v) { t.append(v).append('|'); };
    for (int a = 0; a <= static_cast<int>(Anchor::NameY); ++a)
        num(prop.anchor(static_cast<Anchor>(a)));
    text(prop.id());
    text(prop.name());
    text(prop.creator());
    text(prop.date());
    num(prop.delay());
    num(prop.reservedByte());
    num(prop.gridPos());
    for (std::uint8_t b : prop.reservedTail())
        num(b);
    return t;
}

void applyPropHeader(QByteArrayView text, avatars::PropRec &prop)
{
    qsizetype at = 0;
    auto field = [&]() -> QByteArrayView {
        if (at > text.size())
            return {};
        const qsizetype bar = text.indexOf('|', at);
        const qsizetype end = bar < 0 ? text.size() : bar;
        const QByteArrayView f = text.sliced(at, end - at);
        // This may step one past the end, which the first test turns into empty fields: "5|7"
        // gives "5", "7", then empties.
        at = end + 1;
        return f;
    };
    // A text that is not a number reads as -1 and is stored as 255; 300 is stored as 44.
    auto byte = [&]() { return static_cast<std::uint8_t>(wholeNumber(field()) & 0xFF); };
    for (int a = 0; a <= static_cast<int>(Anchor::NameY); ++a)
        prop.setAnchor(static_cast<Anchor>(a), byte());
    prop.setId(field());
    prop.setName(field());
    prop.setCreator(field());
    prop.setDate(field());
    prop.setDelay(byte());
    prop.setReservedByte(byte());
    prop.setGridPos(byte());
    std::array<std::uint8_t, 4> tail{};
    for (auto &b : tail)
        b = byte();
    prop.setReservedTail(tail);
}

} // namespace qo::connection
