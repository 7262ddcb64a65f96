// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/grid_sort.h"

#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>

namespace qo::shell {
namespace {

// Checks row sorting against a grid held in memory, which the sorter reads with row() and rewrites
// with setRow(). The tests pass an inclusive first and last row, then compare columns or whole
// rows, so a key parted from its other cells shows up. They cover byte order, stability, name
// order, ranges too short to sort and inputs of 3000 rows.
class FakeGrid : public GridRows {
public:
    explicit FakeGrid(QList<QList<QByteArray>> rows) : rows(std::move(rows)) {}
    QList<QByteArray> row(int index) const override { return rows.at(index); }
    void setRow(int index, const QList<QByteArray> &cells) override { rows[index] = cells; }
    QList<QByteArray> column(int c) const
    {
        QList<QByteArray> out;
        for (const auto &r : rows)
            out << r.value(c);
        return out;
    }
    QList<QList<QByteArray>> rows;
};

TEST(GridSort, OrdersByBytesNotByLocale)
{
    FakeGrid g({{"b", "1"}, {"\xe9t\xe9", "2"}, {"A", "3"}, {"a", "4"}, {"Z", "5"}, {"ab", "6"}});
    // Bytes count as unsigned: "Z" (0x5A) comes before "a" (0x61), and the text starting with 0xE9
    // comes last, where a signed char would put it first.
    sortGridRows(g, 0, 5);
    EXPECT_EQ(g.column(0), (QList<QByteArray>{"A", "Z", "a", "ab", "b", "\xe9t\xe9"}));
    // Rows move whole.
    EXPECT_EQ(g.column(1), (QList<QByteArray>{"3", "5", "4", "6", "1", "2"}));
}

TEST(GridSort, EqualKeysKeepTheirOrder)
{
    // Column 1 numbers the rows within a key, so swapped equals would show as b2 before b1.
    FakeGrid g({{"b", "1"}, {"a", "1"}, {"b", "2"}, {"a", "2"}, {"b", "3"}});
    sortGridRows(g, 0, 4);
    EXPECT_EQ(g.rows, (QList<QList<QByteArray>>{{"a", "1"}, {"a", "2"}, {"b", "1"}, {"b", "2"}, {"b", "3"}}));
}

TEST(GridSort, ByNameComparesCapitalizedColumnOne)
{
    // Row 0 is a caption row outside the range and stays put.
    FakeGrid g({{"Caption", "Name"}, {"x", "bob"}, {"y", "Carl"}, {"z", "alice"}});
    // Plain byte order would put "Carl" (0x43) before "alice" (0x61); here it has to come last.
    sortGridRowsByName(g, 1, 3);
    EXPECT_EQ(g.column(1), (QList<QByteArray>{"Name", "alice", "bob", "Carl"}));
    EXPECT_EQ(g.column(0), (QList<QByteArray>{"Caption", "z", "x", "y"}));
}

TEST(GridSort, EmptyAndSingleRangesChangeNothing)
{
    FakeGrid g({{"b"}, {"a"}});
    sortGridRows(g, 1, 1);
    // A last row before the first means an empty range. The rows start out of order, so a sort of
    // both would be noticed.
    sortGridRows(g, 1, 0);
    EXPECT_EQ(g.column(0), (QList<QByteArray>{"b", "a"}));
}

TEST(GridSort, LargeInputsSortAndKeepEveryRow)
{
    // A fixed seed makes failures repeatable. Keys have 256 * 5 = 1280 possible values, so 3000
    // rows must contain equal ones.
    QRandomGenerator rng(7);
    QList<QList<QByteArray>> rows;
    for (int i = 0; i < 3000; ++i)
        rows << QList<QByteArray>{QByteArray(1, char(rng.bounded(256))) + QByteArray::number(rng.bounded(5)),
                                  QByteArray::number(i)};
    QList<QList<QByteArray>> descending = rows;
    std::sort(descending.begin(), descending.end(), [](const auto &a, const auto &b) { return a > b; });
    QList<QList<QByteArray>> same(3000, QList<QByteArray>{"k", "v"});
    for (const auto &input : {rows, descending, same}) {
        FakeGrid g(input);
        sortGridRows(g, 0, int(input.size()) - 1);
        for (qsizetype i = 1; i < g.rows.size(); ++i)
            ASSERT_TRUE(keyLessOrEqual(g.rows[i - 1][0], g.rows[i][0])) << i;
        // Stable: the rows equal in key come out in their input order, which column 1 numbers
        // for the random input.
        auto expected = input;
        // stable_sort needs a strict order, but keyLessOrEqual also holds for equal keys. Negating
        // it with the arguments swapped puts x before y just when y <= x is false.
        std::stable_sort(expected.begin(), expected.end(), [](const auto &x, const auto &y) {
            return !keyLessOrEqual(y[0], x[0]);
        });
        EXPECT_EQ(g.rows, expected);
    }
}

} // namespace
} // namespace qo::shell
