// SPDX-License-Identifier: GPL-3.0-or-later
// An in-memory ListSink for the list and transfer tests: grids as tables, controls as texts.
#pragma once

#include "connection/list_sink.h"

#include <QList>
#include <QMap>

#include <algorithm>

namespace qo::test {

class FakeListSink : public connection::ListSink {
public:
    struct Grid {
        int rows = 0;
        QMap<std::pair<int, int>, QByteArray> cells;
        QMap<std::pair<int, int>, bool> secret;
        bool visible = true;
        int selected = 0;
    };

    int rowCount(QByteArrayView g) const override { return grids.value(g.toByteArray()).rows; }
    void setRowCount(QByteArrayView g, int rows) override { grids[g.toByteArray()].rows = rows; }
    void setCell(QByteArrayView g, int row, int col, const QByteArray &text, bool isSecret) override
    {
        grids[g.toByteArray()].cells[{row, col}] = text;
        grids[g.toByteArray()].secret[{row, col}] = isSecret;
    }
    QByteArray cell(QByteArrayView g, int row, int col) const override
    {
        return grids.value(g.toByteArray()).cells.value({row, col});
    }
    void sortRows(QByteArrayView g, int lo, int hi, bool byName) override
    {
        Grid &grid = grids[g.toByteArray()];
        QList<QList<QByteArray>> rows;
        for (int r = lo; r <= hi; ++r)
            rows.append({grid.cells.value({r, 0}), grid.cells.value({r, 1}), grid.cells.value({r, 2}), grid.cells.value({r, 3})});
        std::sort(rows.begin(), rows.end(), [byName](const auto &a, const auto &b) { return a[byName ? 1 : 0] < b[byName ? 1 : 0]; });
        for (int r = lo; r <= hi; ++r) {
            for (int c = 0; c < 4; ++c)
                grid.cells[{r, c}] = rows[r - lo][c];
        }
        actions.append("sort " + g.toByteArray());
    }
    int selectedRow(QByteArrayView g) const override { return grids.value(g.toByteArray()).selected; }
    void showWindow(QByteArrayView w) override { actions.append("show " + w.toByteArray()); }
    void setVisible(QByteArrayView c, bool v) override
    {
        grids[c.toByteArray()].visible = v;
        visible[c.toByteArray()] = v;
    }
    void setEnabled(QByteArrayView c, bool e) override { enabled[c.toByteArray()] = e; }
    void setLeft(QByteArrayView c, int v) override { lefts[c.toByteArray()] = v; }
    void setTop(QByteArrayView c, int v) override { tops[c.toByteArray()] = v; }
    void setText(QByteArrayView c, const QByteArray &t, bool isSecret) override
    {
        texts[c.toByteArray()] = t;
        secretTexts[c.toByteArray()] = isSecret;
    }
    void clearLines(QByteArrayView c) override { lines[c.toByteArray()].clear(); }
    void addLine(QByteArrayView c, const QByteArray &l) override { lines[c.toByteArray()].append(l); }
    void invoke(QByteArrayView a) override { actions.append(a.toByteArray()); }

    // Column `col` of rows 0..rows-1.
    QList<QByteArray> column(const QByteArray &g, int col) const
    {
        QList<QByteArray> out;
        for (int r = 0; r < rowCount(g); ++r)
            out.append(cell(g, r, col));
        return out;
    }

    QMap<QByteArray, Grid> grids;
    QMap<QByteArray, QByteArray> texts;
    QMap<QByteArray, bool> secretTexts, visible, enabled;
    QMap<QByteArray, int> lefts, tops;
    QMap<QByteArray, QList<QByteArray>> lines;
    QList<QByteArray> actions;
};

} // namespace qo::test
