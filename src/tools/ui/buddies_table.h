// SPDX-License-Identifier: GPL-3.0-or-later
// BuddiesGrid: the hidden table of 12 buddies (name, user ID) kept in "QoBuddies.dat". Scripts
// (IsABuddy), the room view and Add To Buddies read and change it; no visible control edits it.
#pragma once

#include "room/user_menu_commands.h"
#include "tools/setup_list_files.h"

#include <QTableWidget>

namespace qo::tools::ui {

class BuddiesTable : public QTableWidget, public room::BuddyRows {
    Q_OBJECT
public:
    explicit BuddiesTable(QWidget *parent);

    int rowCount() const override { return QTableWidget::rowCount(); }
    QByteArray name(int row) const override { return cell(row, 0); }
    QByteArray id(int row) const override { return cell(row, 1); }
    void setRow(int row, const QByteArray &name, const QByteArray &id) override;

    BuddyTable rows() const;
    // The first 12 pairs of the file; a missing file leaves the rows as they are.
    void load(const QString &path);
    bool save(const QString &path, QString *error) const;

private:
    QByteArray cell(int row, int column) const;
};

} // namespace qo::tools::ui
