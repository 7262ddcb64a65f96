// SPDX-License-Identifier: GPL-3.0-or-later
// The buddies window: the buddy list (name, user ID) shown from the one list the settings window
// keeps and saves, a listing panel, and the "Refresh" and "Edit Buddies" buttons, which are shown
// disabled since the list has no editor of its own here.
#pragma once

#include <QWidget>

class QAbstractItemModel;
class QPlainTextEdit;
class QTableView;
class QToolButton;

namespace qo::shell::ui {

class BuddiesForm : public QWidget {
    Q_OBJECT
public:
    explicit BuddiesForm(QWidget *parent = nullptr);

    // The grid shows `buddies` (the settings window's list; column 0 name, column 1 user ID,
    // which stays out of view). The window does not own it.
    void showBuddies(QAbstractItemModel *buddies);

    QTableView *buddiesGrid() const { return m_grid; }
    QPlainTextEdit *buddiesListing() const { return m_listing; }
    QToolButton *refreshButton() const { return m_refresh; }
    QToolButton *editBuddiesButton() const { return m_edit; }

private:
    QTableView *m_grid = nullptr;
    QPlainTextEdit *m_listing = nullptr;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_edit = nullptr;
};

} // namespace qo::shell::ui
