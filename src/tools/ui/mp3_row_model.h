// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the MP3 grids (MP3sInFolderGrid, FindMp3sGrid) as a table model: column 0 the shown
// name, 1 the folder, 2 the clean name; the views hide columns 1 and 2. The rows are replaced
// whole, so a view never shows half a listing.
#pragma once

#include "tools/sound_lists.h"

#include <QAbstractTableModel>

namespace qo::tools::ui {

class Mp3RowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<Mp3Row> rows);
    const QList<Mp3Row> &rows() const { return m_rows; }
    const Mp3Row *row(int r) const { return r >= 0 && r < m_rows.size() ? &m_rows[r] : nullptr; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<Mp3Row> m_rows;
};

} // namespace qo::tools::ui
