// SPDX-License-Identifier: GPL-3.0-or-later
// What the list tags need of the tool windows: the windows, grids and controls of the one target
// list (list_targets.h), grids as plain tables of rows of cells. The client's composition root
// implements it over the windows; tests use an in-memory fake. Main thread only.
//
// Grid rows are the window's rows: in RoomList and UserList row 0 is the caption row.
#pragma once

#include "connection/list_targets.h"

#include <QByteArray>

namespace qo::connection {

class ListSink {
public:
    virtual ~ListSink() = default;

    virtual int rowCount(ListGrid grid) const = 0;
    virtual void setRowCount(ListGrid grid, int rows) = 0;
    // `secret` cells (staff passwords) are shown masked; the value is kept for saving.
    virtual void setCell(ListGrid grid, int row, int column, const QByteArray &text, bool secret) = 0;
    virtual QByteArray cell(ListGrid grid, int row, int column) const = 0;
    // Rows lo..hi sorted by the bytes of column 0, or by column 1 with its first letter capitalised.
    virtual void sortRows(ListGrid grid, int lo, int hi, bool byName) = 0;
    // The selected row of a grid (the staff grid's edits follow it): the first row until the user
    // picks another; -1 when the grid has no rows.
    virtual int selectedRow(ListGrid grid) const = 0;
    virtual void setVisible(ListGrid grid, bool visible) = 0;

    virtual void showWindow(ListWindow window) = 0;
    virtual void setCaption(ListWindow window, const QByteArray &text) = 0;

    virtual void setVisible(ListControl control, bool visible) = 0;
    virtual void setEnabled(ListControl control, bool enabled) = 0;
    // The control's left or top edge in its window, pixels.
    virtual void setLeft(ListControl control, int left) = 0;
    virtual void setTop(ListControl control, int top) = 0;
    // Labels, buttons and edits; a `secret` edit shows its text masked.
    virtual void setText(ListControl control, const QByteArray &text, bool secret) = 0;
    // Memo-like controls (ServerLog): empty, add a line.
    virtual void clearLines(ListControl control) = 0;
    virtual void addLine(ListControl control, const QByteArray &line) = 0;

    // A window's action, run as the user would trigger it.
    virtual void invoke(ListAction action) = 0;

    // The plain forms.
    void setCell(ListGrid grid, int row, int column, const QByteArray &text) { setCell(grid, row, column, text, false); }
    void setText(ListControl control, const QByteArray &text) { setText(control, text, false); }
};

} // namespace qo::connection
