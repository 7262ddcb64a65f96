// SPDX-License-Identifier: GPL-3.0-or-later
// The MP3 rows' table model.
#include "tools/ui/mp3_row_model.h"

#include "common/text_codec.h"

namespace qo::tools::ui {

// Serves a flat list of MP3 rows to table views; the list is swapped between beginResetModel() and
// endResetModel(), so the views drop their old indexes.
void Mp3RowModel::setRows(QList<Mp3Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int Mp3RowModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int Mp3RowModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant Mp3RowModel::data(const QModelIndex &index, int role) const
{
    const Mp3Row *r = row(index.row());
    if (!r || role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0: return text::fromWire(r->shown);
    case 1: return r->folder;
    case 2: return text::fromWire(r->clean);
    default: return {};
    }
}

} // namespace qo::tools::ui
