// SPDX-License-Identifier: GPL-3.0-or-later
// Masked secrets in grids and edits.
#include "shell/ui/secret_text.h"

#include "common/text_codec.h"

#include <QLineEdit>
#include <QTableWidget>

namespace qo::shell::ui {

namespace {

// Swaps a secret's display text for a mask and stores the bytes beside it, under one key that the
// setter and the reader must share.
constexpr char kSecretProperty[] = "qoSecretValue";

} // namespace

QString secretMask()
{
    return QString(kSecretMaskLength, QLatin1Char('*'));
}

void setSecretCell(QTableWidget *grid, int row, int column, const QByteArray &value)
{
    auto *item = new QTableWidgetItem(value.isEmpty() ? QString() : secretMask());
    item->setData(Qt::UserRole, value);
    grid->setItem(row, column, item);
}

std::optional<QByteArray> secretCell(const QTableWidgetItem *item)
{
    if (!item)
        return std::nullopt;
    const QVariant value = item->data(Qt::UserRole);
    // An empty secret is still a valid variant, so it comes back as an empty array and not as a
    // plain cell.
    if (!value.isValid())
        return std::nullopt;
    return value.toByteArray();
}

void setSecretEdit(QLineEdit *edit, const QByteArray &value)
{
    edit->setEchoMode(QLineEdit::Password);
    // Text left from earlier typing would win over the new value in secretEditValue.
    edit->clear();
    edit->setProperty(kSecretProperty, value);
    edit->setPlaceholderText(value.isEmpty() ? QString() : secretMask());
}

QByteArray secretEditValue(const QLineEdit *edit)
{
    if (!edit->text().isEmpty())
        return text::toWire(edit->text());
    return edit->property(kSecretProperty).toByteArray();
}

} // namespace qo::shell::ui
