// SPDX-License-Identifier: GPL-3.0-or-later
// Partition sort over grid rows, the pivot held in its own buffer.
#include "shell/grid_sort.h"

#include "common/text_case.h"

#include <algorithm>
#include <functional>

namespace qo::shell {

namespace {

using KeyOf = std::function<QByteArray(const QList<QByteArray> &)>;

// Sort(lo, hi): the pivot is row lo; j walks down to a row whose key is <= the pivot's and moves
// it into the hole at i, then i walks up past keys <= the pivot's and moves the first greater row
// into the hole at j. The pivot fills the last hole. No events are processed in between, so no
// handler can change the grid under the sort.
void sortRange(GridRows &grid, int lo, int hi, const KeyOf &keyOf)
{
    while (hi > lo) {
        int i = lo;
        int j = hi;
        const QList<QByteArray> pivot = grid.row(lo);
        const QByteArray pivotKey = keyOf(pivot);
        while (j > i) {
            if (keyLessOrEqual(keyOf(grid.row(j)), pivotKey)) {
                grid.setRow(i, grid.row(j));
                while (i < j && keyLessOrEqual(keyOf(grid.row(i)), pivotKey))
                    ++i;
                grid.setRow(j, grid.row(i));
            } else {
                --j;
            }
        }
        grid.setRow(i, pivot);
        // The two sides are disjoint, so the order they are sorted in does not change the result:
        // recurse into the smaller one to keep the depth logarithmic.
        if (i - lo < hi - i) {
            sortRange(grid, lo, i - 1, keyOf);
            lo = i + 1;
        } else {
            sortRange(grid, i + 1, hi, keyOf);
            hi = i - 1;
        }
    }
}

} // namespace

bool keyLessOrEqual(const QByteArray &a, const QByteArray &b)
{
    const auto ua = [](char c) { return static_cast<unsigned char>(c); };
    return !std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                         [&ua](char x, char y) { return ua(x) < ua(y); });
}

void sortGridRows(GridRows &grid, int lo, int hi)
{
    sortRange(grid, lo, hi, [](const QList<QByteArray> &cells) { return cells.value(0); });
}

void sortGridRowsByName(GridRows &grid, int lo, int hi)
{
    sortRange(grid, lo, hi, [](const QList<QByteArray> &cells) { return text::capitalizeFirst(cells.value(1)); });
}

} // namespace qo::shell
