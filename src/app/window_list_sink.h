// SPDX-License-Identifier: GPL-3.0-or-later
// The list tags' view of the client's windows: each target of the one target list is looked up
// once by its object name when the windows exist (top-level windows by their names, grids and
// controls among their children); grids are QTableWidgets. A target this client has no control
// for is reported once by a debug line when a list first reaches it, and so is an action whose
// window is not built yet.
#pragma once

#include "connection/list_sink.h"

#include <QList>
#include <QPointer>

#include <array>
#include <vector>

class QTableWidget;
class QWidget;

namespace qo::tools::ui {
class SystemAdminForm;
}

namespace qo::app {

// Where the sink says that a target or an action is missing from this client (a debug line).
class MissingListTargets {
public:
    virtual ~MissingListTargets() = default;
    virtual void reportMissing(const QByteArray &what) = 0;
};

class WindowListSink final : public connection::ListSink {
public:
    explicit WindowListSink(MissingListTargets &missing);

    // Looks every target up among `windows`, the top-level windows in creation order.
    void bind(const QList<QWidget *> &windows);

    using connection::ListSink::setCell;
    using connection::ListSink::setText;

    int rowCount(connection::ListGrid grid) const override;
    void setRowCount(connection::ListGrid grid, int rows) override;
    void setCell(connection::ListGrid grid, int row, int column, const QByteArray &text, bool secret) override;
    QByteArray cell(connection::ListGrid grid, int row, int column) const override;
    void sortRows(connection::ListGrid grid, int lo, int hi, bool byName) override;
    int selectedRow(connection::ListGrid grid) const override;
    void setVisible(connection::ListGrid grid, bool visible) override;
    void showWindow(connection::ListWindow window) override;
    void setCaption(connection::ListWindow window, const QByteArray &text) override;
    void setVisible(connection::ListControl control, bool visible) override;
    void setEnabled(connection::ListControl control, bool enabled) override;
    void setLeft(connection::ListControl control, int left) override;
    void setTop(connection::ListControl control, int top) override;
    void setText(connection::ListControl control, const QByteArray &text, bool secret) override;
    void clearLines(connection::ListControl control) override;
    void addLine(connection::ListControl control, const QByteArray &line) override;
    void invoke(connection::ListAction action) override;

private:
    QTableWidget *grid(connection::ListGrid grid) const;
    QWidget *window(connection::ListWindow window) const;
    QWidget *control(connection::ListControl control) const;
    void reportOnce(std::vector<bool> &reported, std::size_t index, const QByteArray &what) const;

    MissingListTargets &m_missing;
    std::array<QPointer<QWidget>, connection::kListWindowCount> m_windows;
    std::array<QPointer<QTableWidget>, connection::kListGridCount> m_grids;
    std::array<QPointer<QWidget>, connection::kListControlCount> m_controls;
    QPointer<tools::ui::SystemAdminForm> m_adminForm; // UpdateModUsers
    // What was reported already, by target; reporting is not a change of the sink's state.
    mutable std::vector<bool> m_reportedWindows, m_reportedGrids, m_reportedControls, m_reportedActions;
};

} // namespace qo::app
