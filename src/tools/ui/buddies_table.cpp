// SPDX-License-Identifier: GPL-3.0-or-later
// The buddies grid (see buddies_table.h).
#include "tools/ui/buddies_table.h"

#include "common/text_codec.h"

namespace qo::tools::ui {

// Holds the buddies in a hidden grid and moves them to and from the file as one fixed-size table.
// Each cell set through setRow has two forms, decoded text for display and the raw bytes under
// Qt::UserRole. cell() returns the bytes, and rows() and save() build on it, so decoding a name
// for display cannot alter what is saved.
BuddiesTable::BuddiesTable(QWidget *parent) : QTableWidget(kBuddyRows, 2, parent)
{
    setObjectName(QStringLiteral("BuddiesGrid"));
    setColumnWidth(1, 0);
    setColumnHidden(1, true);
    hide();
}

QByteArray BuddiesTable::cell(int row, int column) const
{
    const QTableWidgetItem *i = item(row, column);
    // A cell never set has no item; it reads as empty bytes.
    return i ? i->data(Qt::UserRole).toByteArray() : QByteArray();
}

void BuddiesTable::setRow(int row, const QByteArray &name, const QByteArray &id)
{
    if (row < 0 || row >= rowCount())
        return;
    const QByteArray cells[] = {name, id};
    for (int c = 0; c < 2; ++c) {
        auto *i = new QTableWidgetItem(text::fromWire(cells[c]));
        i->setData(Qt::UserRole, cells[c]); // the bytes as stored, whatever the display shows
        // The table takes ownership of the item and deletes the one it replaces.
        setItem(row, c, i);
    }
}

BuddyTable BuddiesTable::rows() const
{
    BuddyTable t;
    for (int r = 0; r < kBuddyRows; ++r)
        t[std::size_t(r)] = {name(r), id(r)};
    return t;
}

void BuddiesTable::load(const QString &path)
{
    if (const std::optional<BuddyTable> t = readBuddiesFile(path)) {
        for (int r = 0; r < kBuddyRows; ++r)
            setRow(r, (*t)[std::size_t(r)].first, (*t)[std::size_t(r)].second);
    }
}

bool BuddiesTable::save(const QString &path, QString *error) const
{
    return writeBuddiesFile(path, rows(), error);
}

} // namespace qo::tools::ui
