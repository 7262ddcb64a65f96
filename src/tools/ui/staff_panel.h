// SPDX-License-Identifier: GPL-3.0-or-later
// The staff panel of the administration window: the grid SUUsersEditGrid (name, password, level,
// notes; the last two columns 0 wide) that "[ADD STAFF ]" fills, the four edits of the selected
// row, the navigation buttons and the list's refresh and save. Passwords cross the wire in clear
// (the server's protocol) but are shown only as a fixed mask, in the grid and in SUPassword.
#pragma once

#include "tools/server_admin_lines.h"

#include <QWidget>

#include <array>

class QLineEdit;
class QTableWidget;
class QToolButton;

namespace qo::connection {
struct ClientContext;
}

namespace qo::tools::ui {

class StaffPanel : public QWidget {
    Q_OBJECT
public:
    StaffPanel(connection::ClientContext &ctx, QWidget *parent = nullptr);

    enum class Move { First, Prior, Next, Last };
    void move(Move to);       // SRFirst/Prior/Next/LastUserSpeedButton
    void addRow();            // SRNewUserSpeedButton
    void deleteRow();         // SRDeleteUserSpeedButton
    void refresh();           // SRRefreshSpeedButton: "[LIST STAFF]"
    void save();              // SRSaveSpeedButton
    void loadSelectedRow();   // a click on the grid
    // A new connection: no row of the last server's list stays.
    void clear();

    QList<StaffRow> rows() const;
    QTableWidget *grid() const { return m_grid; }

private:
    void storeEdits();
    int selectedRow() const;
    void select(int row);
    StaffRow row(int r) const;
    void setRow(int r, const StaffRow &row);
    void setButtonsEnabled(bool on);

    connection::ClientContext &m_ctx;
    QTableWidget *m_grid = nullptr;
    QLineEdit *m_name = nullptr, *m_password = nullptr, *m_level = nullptr, *m_notes = nullptr;
    // Refresh, first, prior, next, last, new, delete, save.
    std::array<QToolButton *, 8> m_buttons{};
};

} // namespace qo::tools::ui
