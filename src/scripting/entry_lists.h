// SPDX-License-Identifier: GPL-3.0-or-later
// The list forms scripts pass: entries each ended by "|", fields separated by ",".
#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <functional>

namespace qo::scripting {

// The N-entry form of a sent list: one "|" appended when the list does not end with one, then
// "|" until the list holds n of them; a longer list is left as it is.
QByteArray padEntries(QByteArray list, int n);

// Local lists: the entries in order, each split at its commas. An entry not followed by "|" is
// not used, and the walk stops at the first empty entry.
void forEachEntry(QByteArrayView list, const std::function<void(const QByteArrayList &fields)> &apply);

// Field i of an entry by its leading digits; 0 when missing or not a number.
int entryNumber(const QByteArrayList &fields, int i);

inline int clampTo(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

} // namespace qo::scripting
