// SPDX-License-Identifier: GPL-3.0-or-later
// Entry lists ended by "|".
#include "scripting/entry_lists.h"

#include "common/numbers.h"

namespace qo::scripting {

// Pads lists by counting their "|" terminators, and walks them by cutting at each "|" and
// splitting at commas into fields that entryNumber then reads as numbers.
QByteArray padEntries(QByteArray list, int n)
{
    if (!list.endsWith('|'))
        list.append('|');
    const qsizetype have = list.count('|');
    // With n = 4, "a|b" first becomes "a|b|", which holds 2 bars, and then gains 2 more: "a|b|||".
    if (have < n)
        list.append(QByteArray(n - have, '|'));
    return list;
}

void forEachEntry(QByteArrayView list, const std::function<void(const QByteArrayList &)> &apply)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype bar = list.indexOf('|', from);
        if (bar < 0)
            return; // an entry without its "|" is not used
        const QByteArrayView entry = list.sliced(from, bar - from);
        if (entry.isEmpty())
            return;
        apply(entry.toByteArray().split(','));
        from = bar + 1;
    }
}

int entryNumber(const QByteArrayList &fields, int i)
{
    // i must not be negative; only the upper end is tested.
    return i < fields.size() ? leadingDigits(fields[i]) : 0;
}

} // namespace qo::scripting
