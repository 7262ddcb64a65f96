// SPDX-License-Identifier: GPL-3.0-or-later
// The stable row sort over grid rows.
#include "shell/grid_sort.h"

#include "common/text_case.h"

#include <algorithm>
#include <vector>

namespace qo::shell {

namespace {

using KeyOf = QByteArray (*)(const QList<QByteArray> &);

// A strict "less than", as std::stable_sort requires. Where char is signed, byte 0xE9 would be
// negative and sort before "A" without the cast.
bool keyLess(const QByteArray &a, const QByteArray &b)
{
    const auto ua = [](char c) { return static_cast<unsigned char>(c); };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&ua](char x, char y) { return ua(x) < ua(y); });
}

// No events are processed in between, so no handler can change the grid under the sort.
void sortRange(GridRows &grid, int lo, int hi, KeyOf keyOf)
{
    // An empty range or a single row needs no sorting, and the grid is not touched.
    if (hi <= lo)
        return;
    struct Keyed {
        QByteArray key;
        QList<QByteArray> cells;
    };
    std::vector<Keyed> rows;
    rows.reserve(std::size_t(hi - lo + 1));
    for (int i = lo; i <= hi; ++i) {
        QList<QByteArray> cells = grid.row(i);
        // The key is taken before the cells are moved away.
        QByteArray key = keyOf(cells);
        rows.push_back({std::move(key), std::move(cells)});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Keyed &a, const Keyed &b) { return keyLess(a.key, b.key); });
    for (int i = lo; i <= hi; ++i)
        grid.setRow(i, rows[std::size_t(i - lo)].cells);
}

} // namespace

// Computed as "b is not less than a", so equal keys give true. That makes it unfit as a comparator
// for the standard sorts.
bool keyLessOrEqual(const QByteArray &a, const QByteArray &b)
{
    const auto ua = [](char c) { return static_cast<unsigned char>(c); };
    return !std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                         [&ua](char x, char y) { return ua(x) < ua(y); });
}

// value(0) yields an empty key for a row without cells, so such rows come first.
void sortGridRows(GridRows &grid, int lo, int hi)
{
    sortRange(grid, lo, hi, [](const QList<QByteArray> &cells) { return cells.value(0); });
}

// The capitalized text serves only as the key; the cells are written back unchanged.
void sortGridRowsByName(GridRows &grid, int lo, int hi)
{
    sortRange(grid, lo, hi, [](const QList<QByteArray> &cells) { return text::capitalizeFirst(cells.value(1)); });
}

} // namespace qo::shell
