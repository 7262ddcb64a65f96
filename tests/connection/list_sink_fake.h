// SPDX-License-Identifier: GPL-3.0-or-later
// An in-memory ListSink for the list and transfer tests: grids as tables, controls as texts, each
// kept under its object name; actions recorded by their identifiers.
#pragma once

#include "connection/list_sink.h"

#include <QList>
#include <QMap>

#include <algorithm>

namespace qo::test {

// Stands in for the windows that the list code fills, keeping in maps what it is told so that
// tests can read it back. Grids, windows and controls are turned into their object names by key,
// and those names index the public maps directly. Sorts, shown windows and invoked actions go into
// one actions list in call order. Nothing is checked or refused here, so a wrong row or column
// shows up only in a test's own expectations.
class FakeListSink : public connection::ListSink {
public:
    // Cells are stored sparsely by row and column, apart from the row count. Lowering rows removes
    // no cells, so text beyond the count can still be read with cell.
    struct Grid {
        int rows = 0;
        QMap<std::pair<int, int>, QByteArray> cells;
        QMap<std::pair<int, int>, bool> secret;
        bool visible = true;
        int selected = 0;
    };

    using connection::ListSink::setCell;
    using connection::ListSink::setText;

    static QByteArray key(connection::ListGrid g) { return bytes(connection::objectName(g)); }
    static QByteArray key(connection::ListWindow w) { return bytes(connection::objectName(w)); }
    static QByteArray key(connection::ListControl c) { return bytes(connection::objectName(c)); }

    // value returns a default Grid for an unknown name without adding it, so a grid never touched
    // has 0 rows.
    int rowCount(connection::ListGrid g) const override { return grids.value(key(g)).rows; }
    void setRowCount(connection::ListGrid g, int rows) override { grids[key(g)].rows = rows; }
    void setCell(connection::ListGrid g, int row, int col, const QByteArray &text, bool isSecret) override
    {
        grids[key(g)].cells[{row, col}] = text;
        grids[key(g)].secret[{row, col}] = isSecret;
    }
    QByteArray cell(connection::ListGrid g, int row, int col) const override
    {
        return grids.value(key(g)).cells.value({row, col});
    }
    // Sorts rows lo to hi, both included, by column 1 if byName is set and by column 0 otherwise.
    // Four columns move with a row.
    void sortRows(connection::ListGrid g, int lo, int hi, bool byName) override
    {
        Grid &grid = grids[key(g)];
        QList<QList<QByteArray>> rows;
        for (int r = lo; r <= hi; ++r)
            rows.append({grid.cells.value({r, 0}), grid.cells.value({r, 1}), grid.cells.value({r, 2}), grid.cells.value({r, 3})});
        // Compares bytes, so capitals come before small letters. std::sort is not stable: rows
        // with equal keys may change places.
        std::sort(rows.begin(), rows.end(), [byName](const auto &a, const auto &b) { return a[byName ? 1 : 0] < b[byName ? 1 : 0]; });
        for (int r = lo; r <= hi; ++r) {
            for (int c = 0; c < 4; ++c)
                grid.cells[{r, c}] = rows[r - lo][c];
        }
        actions.append("sort " + key(g));
    }
    int selectedRow(connection::ListGrid g) const override { return grids.value(key(g)).selected; }
    void setVisible(connection::ListGrid g, bool v) override
    {
        grids[key(g)].visible = v;
        // Also noted in the map that controls use, so a test can look up either kind by its object
        // name.
        visible[key(g)] = v;
    }
    void showWindow(connection::ListWindow w) override { actions.append("show " + key(w)); }
    void setCaption(connection::ListWindow w, const QByteArray &t) override { texts[key(w)] = t; }
    void setVisible(connection::ListControl c, bool v) override { visible[key(c)] = v; }
    void setEnabled(connection::ListControl c, bool e) override { enabled[key(c)] = e; }
    void setLeft(connection::ListControl c, int v) override { lefts[key(c)] = v; }
    void setTop(connection::ListControl c, int v) override { tops[key(c)] = v; }
    void setText(connection::ListControl c, const QByteArray &t, bool isSecret) override
    {
        texts[key(c)] = t;
        secretTexts[key(c)] = isSecret;
    }
    void clearLines(connection::ListControl c) override { lines[key(c)].clear(); }
    void addLine(connection::ListControl c, const QByteArray &l) override { lines[key(c)].append(l); }
    void invoke(connection::ListAction a) override { actions.append(bytes(connection::actionName(a))); }

    // Column `col` of rows 0..rows-1.
    QList<QByteArray> column(connection::ListGrid g, int col) const
    {
        QList<QByteArray> out;
        // Starts at row 0, so a caption row would be included, and stops at the row count, which
        // hides cells left over beyond it.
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

private:
    // The size is passed along because a string_view need not end in a zero byte.
    static QByteArray bytes(std::string_view s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
};

} // namespace qo::test
