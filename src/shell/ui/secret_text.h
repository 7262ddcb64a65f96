// SPDX-License-Identifier: GPL-3.0-or-later
// Secrets in grids and edits (staff passwords): the value is kept beside the control, which shows
// only a mask of fixed length, so neither the screen nor a copied cell tells a password or its
// length. A grid cell keeps its value in Qt::UserRole, its display text is the mask; an edit keeps
// the value in a property and shows the mask as its placeholder until the user types a new one.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QLineEdit;
class QTableWidget;
class QTableWidgetItem;

namespace qo::shell::ui {

inline constexpr int kSecretMaskLength = 8;
QString secretMask();

// The cell shows the mask (nothing for an empty secret) and keeps `value`.
void setSecretCell(QTableWidget *grid, int row, int column, const QByteArray &value);
// The kept value of a secret cell; nothing for a plain cell.
std::optional<QByteArray> secretCell(const QTableWidgetItem *item);

// The edit is emptied, shows the mask as its placeholder (none for an empty secret) and keeps
// `value`; what the user types replaces it.
void setSecretEdit(QLineEdit *edit, const QByteArray &value);
// The typed text when there is one, else the kept value.
QByteArray secretEditValue(const QLineEdit *edit);

} // namespace qo::shell::ui
