// SPDX-License-Identifier: GPL-3.0-or-later
// The list tags' view of the client's windows: a window or control is found by its object name
// (windows first, then their children), grids are QTableWidgets. A name no window has yet is
// ignored (its rows count as none), so a list whose window is still missing is dropped quietly.
#pragma once

#include "connection/list_sink.h"

#include <QHash>
#include <functional>

class QTableWidget;
class QWidget;

namespace qo::app {

class WindowListSink : public connection::ListSink {
public:
    // `window` looks a top-level window up by name; `windows` lists them all.
    WindowListSink(std::function<QWidget *(const QByteArray &)> window, std::function<QList<QWidget *>()> windows);

    int rowCount(QByteArrayView grid) const override;
    void setRowCount(QByteArrayView grid, int rows) override;
    void setCell(QByteArrayView grid, int row, int column, const QByteArray &text, bool secret = false) override;
    QByteArray cell(QByteArrayView grid, int row, int column) const override;
    void sortRows(QByteArrayView grid, int lo, int hi, bool byName) override;
    int selectedRow(QByteArrayView grid) const override;
    void showWindow(QByteArrayView window) override;
    void setVisible(QByteArrayView control, bool visible) override;
    void setEnabled(QByteArrayView control, bool enabled) override;
    void setLeft(QByteArrayView control, int left) override;
    void setTop(QByteArrayView control, int top) override;
    void setText(QByteArrayView control, const QByteArray &text, bool secret = false) override;
    void clearLines(QByteArrayView control) override;
    void addLine(QByteArrayView control, const QByteArray &line) override;
    void invoke(QByteArrayView action) override;

private:
    QWidget *find(QByteArrayView name) const;
    QTableWidget *grid(QByteArrayView name) const;

    std::function<QWidget *(const QByteArray &)> m_window;
    std::function<QList<QWidget *>()> m_windows;
    // Secret cells keep their value here; the grid shows a mask.
    QHash<QString, QByteArray> m_secrets;
};

} // namespace qo::app
