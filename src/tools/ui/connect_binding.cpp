// SPDX-License-Identifier: GPL-3.0-or-later
// The connect window's favourites half, bound to its model.
#include "tools/ui/connect_binding.h"

#include "common/text_codec.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QToolButton>

namespace qo::tools::ui {

namespace {

template <typename T>
T *child(QWidget *form, const char *name)
{
    return form->findChild<T *>(QString::fromLatin1(name));
}

QAbstractButton *ensureButton(QWidget *form, const char *name, const char *caption)
{
    if (auto *b = child<QAbstractButton>(form, name))
        return b;
    auto *b = new QToolButton(form);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(caption));
    if (form->layout())
        form->layout()->addWidget(b);
    return b;
}

} // namespace

ConnectBinding::ConnectBinding(QWidget *form, ConnectModel &model) : QObject(form), m_form(form), m_model(model)
{
    m_form->setWindowTitle(QStringLiteral("Qo Directory and Favorites."));
    m_trusted = child<QCheckBox>(form, "TrustedServer");
    if (QLineEdit *pw = edit("PasswordEdit"))
        pw->setEchoMode(QLineEdit::Password);

    m_grid = child<QTableWidget>(form, "FavoritesStringGrid");
    if (!m_grid) {
        m_grid = new QTableWidget(0, 2, form);
        m_grid->setObjectName(QStringLiteral("FavoritesStringGrid"));
        if (form->layout())
            form->layout()->addWidget(m_grid);
    }
    m_grid->setColumnCount(2);
    m_grid->setColumnHidden(1, true); // the record number
    m_grid->horizontalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);

    QObject::connect(ensureButton(form, "ConnectSpeedButton", "Connect"), &QAbstractButton::clicked, this,
                     &ConnectBinding::connectClicked);
    QObject::connect(ensureButton(form, "DissconnectSpeedButton", "Sign Off"), &QAbstractButton::clicked, this,
                     &ConnectBinding::signOffClicked);
    QObject::connect(ensureButton(form, "FavoritesNewSpeedButton", "New"), &QAbstractButton::clicked, this, [this] {
        readFields();
        if (m_model.addNew(showFieldsLater()))
            reloadFavourites();
        showFields();
    });
    QObject::connect(ensureButton(form, "FavoritesSaveSpeedButton", "Save"), &QAbstractButton::clicked, this, [this] {
        readFields();
        if (m_model.save())
            reloadFavourites();
    });
    QObject::connect(ensureButton(form, "FavoritesDelSpeedButton", "Delete"), &QAbstractButton::clicked, this, [this] {
        const int record = selectedRecord();
        if (record >= 0 && m_model.remove(record, showFieldsLater())) {
            reloadFavourites();
            m_grid->selectRow(0);
            showFields();
        }
    });
    QObject::connect(m_grid, &QTableWidget::cellClicked, this, [this] {
        const int record = selectedRecord();
        if (record >= 0 && m_model.select(record, showFieldsLater()))
            showFields();
    });
    QObject::connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] {
        const int record = selectedRecord();
        if (record >= 0 && m_model.connectTo(record, showFieldsLater()))
            showFields();
    });

    for (const char *name : {"PortEdit", "ServerEdit"}) {
        if (QLineEdit *e = edit(name))
            e->installEventFilter(this);
    }
    m_form->installEventFilter(this);
    showFields();
}

QLineEdit *ConnectBinding::edit(const char *name) const
{
    return child<QLineEdit>(m_form, name);
}

void ConnectBinding::readFields()
{
    auto text = [this](const char *name) {
        const QLineEdit *e = edit(name);
        return e ? text::toWire(e->text()) : QByteArray();
    };
    ConnectFields &f = m_model.fields;
    f.name = text("NameEdit");
    f.server = text("ServerEdit");
    f.port = text("PortEdit");
    f.mediaPort = text("MediaPortEdit");
    f.chatName = text("ChatNameEdit");
    f.password = text("PasswordEdit");
    f.trusted = m_trusted && m_trusted->isChecked();
}

void ConnectBinding::showFields()
{
    auto set = [this](const char *name, const QByteArray &value) {
        if (QLineEdit *e = edit(name))
            e->setText(text::fromWire(value));
    };
    const ConnectFields &f = m_model.fields;
    set("NameEdit", f.name);
    set("ServerEdit", f.server);
    set("PortEdit", f.port);
    set("MediaPortEdit", f.mediaPort);
    set("ChatNameEdit", f.chatName);
    set("PasswordEdit", f.password);
    if (m_trusted)
        m_trusted->setChecked(f.trusted);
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
    const int row = m_grid->currentRow();
    const QTableWidgetItem *item = row >= 0 ? m_grid->item(row, 1) : nullptr;
    return item ? item->text().toInt() : -1;
}

void ConnectBinding::reloadFavourites()
{
    const auto rows = m_model.favourites();
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        m_grid->setItem(i, 0, new QTableWidgetItem(text::fromWire(rows[i].first)));
        m_grid->setItem(i, 1, new QTableWidgetItem(QString::number(rows[i].second)));
    }
}

void ConnectBinding::connectClicked()
{
    readFields();
    m_model.connect();
    showFields();
}

void ConnectBinding::signOffClicked()
{
    m_model.signOff();
}

bool ConnectBinding::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form && event->type() == QEvent::Show) {
        reloadFavourites();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (watched == edit("PortEdit")) {
        const QString t = key->text();
        // Letters are swallowed; digits, Backspace and every other key pass.
        return t.size() == 1 && t[0].unicode() < 128 && t[0].isLetter();
    }
    if (watched == edit("ServerEdit") && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        connectClicked();
        return true;
    }
    return false;
}

} // namespace qo::tools::ui
