// SPDX-License-Identifier: GPL-3.0-or-later
// The buddies window (see buddies_form.h).
#include "shell/ui/buddies_form.h"

#include <QAbstractItemModel>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qo::shell::ui {

namespace {

// Lays out the buddies window from top to bottom: a row of buttons made disabled by this helper,
// the grid, and a framed read-only listing. The constructor leaves the grid without a model;
// showBuddies attaches the shared list later and may be called again with another one. Nothing
// here fills the listing, which callers reach through its getter.
QToolButton *disabledButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setEnabled(false);
    return b;
}

} // namespace

BuddiesForm::BuddiesForm(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("BuddiesForm"));
    setWindowTitle(QStringLiteral("Buddies"));
    auto *column = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    m_refresh = disabledButton(this, "RefreshButton", QStringLiteral("Refresh"));
    m_edit = disabledButton(this, "EditBuddiesButton", QStringLiteral("Edit Buddies"));
    buttons->addWidget(m_refresh);
    buttons->addWidget(m_edit);
    buttons->addStretch();
    column->addLayout(buttons);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("BuddiesGrid"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    // The model is shared with its owner, so an edit in a cell would change that list too.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    column->addWidget(m_grid, 1);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("BuddiesListingPanel"));
    auto *inPanel = new QVBoxLayout(panel);
    inPanel->setContentsMargins(0, 0, 0, 0);
    m_listing = new QPlainTextEdit(panel);
    m_listing->setObjectName(QStringLiteral("BuddiesListing"));
    m_listing->setReadOnly(true);
    inPanel->addWidget(m_listing);
    column->addWidget(panel);
    resize(220, 320);
}

void BuddiesForm::showBuddies(QAbstractItemModel *buddies)
{
    // The model is set first, because a column can be hidden only once the header has it. A null
    // model empties the grid, and a model with a single column has no second one to hide.
    m_grid->setModel(buddies);
    if (buddies && buddies->columnCount() > 1)
        m_grid->setColumnHidden(1, true);
}

} // namespace qo::shell::ui
