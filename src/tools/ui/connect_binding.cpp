// SPDX-License-Identifier: GPL-3.0-or-later
// The connect window's favourites half, bound to its model.
#include "tools/ui/connect_binding.h"

#include "common/text_codec.h"
#include "shell/ui/connect_form.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QToolButton>

namespace qo::tools::ui {

// Carries connection data between the form's edits and the model's fields, and runs the model on
// button, grid and key events. Actions on the edits call readFields first; actions on a grid row
// start from the record number in the grid's second column instead. Where the model may finish
// later, it gets a callback that checks a guarded pointer to this binding. The form is the parent
// and deletes the binding; the model has to outlive both.
ConnectBinding::ConnectBinding(shell::ui::ConnectForm &form, ConnectModel &model)
    : QObject(&form), m_form(form), m_model(model)
{
    m_form.setWindowTitle(QStringLiteral("Qo Directory and Favorites."));
    QObject::connect(form.connectButton(), &QToolButton::clicked, this, &ConnectBinding::connectClicked);
    QObject::connect(form.signOffButton(), &QToolButton::clicked, this, &ConnectBinding::signOffClicked);
    QObject::connect(form.favouritesNew(), &QToolButton::clicked, this, [this] {
        // addNew gets no field values as arguments, so the edits have to be in the model before
        // the call.
        readFields();
        if (m_model.addNew(showFieldsLater()))
            reloadFavourites();
        showFields();
    });
    QObject::connect(form.favouritesSave(), &QToolButton::clicked, this, [this] {
        readFields();
        if (m_model.save())
            reloadFavourites();
    });
    QObject::connect(form.favouritesDelete(), &QToolButton::clicked, this, [this] {
        const int record = selectedRecord();
        if (record >= 0 && m_model.remove(record, showFieldsLater())) {
            // The grid is refilled before row 0 is selected, so the selection falls on the list as
            // it stands after the removal. selectRow raises no cellClicked, hence the explicit
            // showFields.
            reloadFavourites();
            m_form.favouritesGrid()->selectRow(0);
            showFields();
        }
    });
    QTableWidget *grid = form.favouritesGrid();
    // Qt reports the first click of a double click here too, so select runs before connectTo.
    QObject::connect(grid, &QTableWidget::cellClicked, this, [this] {
        const int record = selectedRecord();
        if (record >= 0 && m_model.select(record, showFieldsLater()))
            showFields();
    });
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, this, [this] {
        const int record = selectedRecord();
        // The model may keep the callback longer than this binding lives; the guarded pointer
        // turns null then and the callback does nothing.
        const QPointer<ConnectBinding> self(this);
        // The record's password may come later; Connect follows it, and the window hides then.
        if (record >= 0 && m_model.connectTo(record, [self] {
                if (!self)
                    return;
                self->showFields();
                self->m_form.hide();
            }))
            showFields();
    });

    form.portEdit()->installEventFilter(this);
    form.serverEdit()->installEventFilter(this);
    m_form.installEventFilter(this);
    showFields();
}

void ConnectBinding::readFields()
{
    auto text = [](const QLineEdit *e) { return text::toWire(e->text()); };
    ConnectFields &f = m_model.fields;
    f.name = text(m_form.nameEdit());
    f.server = text(m_form.serverEdit());
    f.port = text(m_form.portEdit());
    f.mediaPort = text(m_form.mediaPortEdit());
    f.chatName = text(m_form.chatNameEdit());
    f.password = text(m_form.passwordEdit());
    f.trusted = m_form.trustedServer()->isChecked();
}

void ConnectBinding::showFields()
{
    auto set = [](QLineEdit *e, const QByteArray &value) { e->setText(text::fromWire(value)); };
    const ConnectFields &f = m_model.fields;
    set(m_form.nameEdit(), f.name);
    set(m_form.serverEdit(), f.server);
    set(m_form.portEdit(), f.port);
    set(m_form.mediaPortEdit(), f.mediaPort);
    set(m_form.chatNameEdit(), f.chatName);
    set(m_form.passwordEdit(), f.password);
    m_form.trustedServer()->setChecked(f.trusted);
}

std::function<void()> ConnectBinding::showFieldsLater()
{
    return [self = QPointer<ConnectBinding>(this)] {
        if (self)
            self->showFields();
    };
}

int ConnectBinding::selectedRecord() const
{
    const QTableWidget *grid = m_form.favouritesGrid();
    const int row = grid->currentRow();
    // The record number comes from column 1, as reloadFavourites wrote it, and not from the row's
    // position. With no current row or no item the result is -1, which callers take as nothing
    // selected.
    const QTableWidgetItem *item = row >= 0 ? grid->item(row, 1) : nullptr;
    return item ? item->text().toInt() : -1;
}

void ConnectBinding::reloadFavourites()
{
    const auto rows = m_model.favourites();
    QTableWidget *grid = m_form.favouritesGrid();
    // Shrinking the grid deletes the items of the rows cut off; the loop then replaces those in
    // the rows that stay.
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        grid->setItem(i, 0, new QTableWidgetItem(text::fromWire(rows[i].first)));
        grid->setItem(i, 1, new QTableWidgetItem(QString::number(rows[i].second)));
    }
}

void ConnectBinding::connectClicked()
{
    readFields();
    m_model.connect();
    // The model may have changed its fields while connecting, so the edits are refreshed before
    // the window goes.
    showFields();
    m_form.hide();
}

void ConnectBinding::signOffClicked()
{
    m_model.signOff();
}

bool ConnectBinding::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_form && event->type() == QEvent::Show) {
        // Filled again at each showing, so changes made while the window was hidden appear. The
        // false result lets the form handle the event itself.
        reloadFavourites();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (watched == m_form.portEdit()) {
        // "a" is one ASCII letter and is eaten. Ctrl+C arrives as a control character, which is no
        // letter, so copying still works.
        const QString t = key->text();
        // Letters are swallowed; digits, Backspace and every other key pass.
        return t.size() == 1 && t[0].unicode() < 128 && t[0].isLetter();
    }
    if (watched == m_form.serverEdit() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        connectClicked();
        // Enter has done its work, so the edit does not get it as well.
        return true;
    }
    return false;
}

} // namespace qo::tools::ui
