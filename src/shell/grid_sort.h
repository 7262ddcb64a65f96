// SPDX-License-Identifier: GPL-3.0-or-later
// The row sort of the list grids: the rows of a range read once with their keys, sorted stably
// (equal keys keep their order) and written back once.
#pragma once

#include <QByteArray>
#include <QList>

namespace qo::shell {

// A grid seen as rows of cells (Windows-1252 bytes). A row is read and written whole.
class GridRows {
public:
    virtual ~GridRows() = default;
    virtual QList<QByteArray> row(int index) const = 0;
    virtual void setRow(int index, const QList<QByteArray> &cells) = 0;
};

// Sorts rows lo..hi by the bytes of column 0, compared unsigned (so "A" < "a" < "b" < "\xE9").
void sortGridRows(GridRows &grid, int lo, int hi);
// The same with the key capitalizeFirst(column 1).
void sortGridRowsByName(GridRows &grid, int lo, int hi);

// Ordinal comparison of bytes as unsigned values.
bool keyLessOrEqual(const QByteArray &a, const QByteArray &b);

} // namespace qo::shell
