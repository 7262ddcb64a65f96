// SPDX-License-Identifier: GPL-3.0-or-later
// What the list tags need of the tool windows: controls addressed by their object names ("RoomList",
// "SoundsForm", "RoomListFind", "SRMURefreshSpeedButton" ...), grids as plain tables of rows of
// cells. The windows implement it; tests use an in-memory fake. Main thread only.
//
// Grid rows are the window's rows: in "RoomList" and "UserList" row 0 is the caption row.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qo::connection {

class ListSink {
public:
    virtual ~ListSink() = default;

    virtual int rowCount(QByteArrayView grid) const = 0;
    virtual void setRowCount(QByteArrayView grid, int rows) = 0;
    // `secret` cells (staff passwords) are shown masked; the value is kept for saving.
    virtual void setCell(QByteArrayView grid, int row, int column, const QByteArray &text, bool secret = false) = 0;
    virtual QByteArray cell(QByteArrayView grid, int row, int column) const = 0;
    // SortGridRows (by column 0) or SortGridRowsByName (by CapitalizeFirst of column 1), rows lo..hi.
    virtual void sortRows(QByteArrayView grid, int lo, int hi, bool byName) = 0;
    // The selected row of a grid (the staff grid's edits follow it).
    virtual int selectedRow(QByteArrayView grid) const = 0;

    // Windows, grids, panels, buttons.
    virtual void showWindow(QByteArrayView window) = 0;
    virtual void setVisible(QByteArrayView control, bool visible) = 0;
    virtual void setEnabled(QByteArrayView control, bool enabled) = 0;
    virtual void setLeft(QByteArrayView control, int left) = 0;
    virtual void setTop(QByteArrayView control, int top) = 0;
    // Window captions, labels and edits; a `secret` edit shows its text masked.
    virtual void setText(QByteArrayView control, const QByteArray &text, bool secret = false) = 0;
    // Memo-like controls ("ServerLog"): empty, add a line.
    virtual void clearLines(QByteArrayView control) = 0;
    virtual void addLine(QByteArrayView control, const QByteArray &line) = 0;
    // An action of a window, called as the user would trigger it: "RoomListFindKeyPress" (Enter),
    // "SoundsListFindKeyPress", "MidisListFindKeyPress", "MidisButtonClick", "UpdateModUsers".
    virtual void invoke(QByteArrayView action) = 0;
};

} // namespace qo::connection
