// SPDX-License-Identifier: GPL-3.0-or-later
// The staff panel: grid, edits, navigation, refresh and save.
#include "tools/ui/staff_panel.h"

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "shell/ui/secret_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

namespace qo::tools::ui {

namespace {

// The grid columns, in the same order as the fields of StaffRow. row() and storeEdits() fill that
// struct by position, so the two orders must change together.
constexpr int kName = 0, kPassword = 1, kLevel = 2, kNotes = 3;

QLineEdit *namedEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// The secret value is asked for first, because a cell written with setSecretCell() is not to be
// read through its visible text. A cell without an item reads as empty.
QByteArray cellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    if (const auto secret = shell::ui::secretCell(item))
        return *secret;
    return item ? text::toWire(item->text()) : QByteArray();
}

} // namespace

StaffPanel::StaffPanel(connection::ClientContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    auto *layout = new QGridLayout(this);
    // The grid is the panel's data store, not just a view: row() reads all four columns back from
    // it, so level and notes need their columns although these get no width.
    m_grid = new QTableWidget(1, 4, this);
    m_grid->setObjectName(QStringLiteral("SUUsersEditGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Password"), {}, {}});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Changes go through the four edits and storeEdits(), which keeps the password in its secret
    // cell; typing straight into a cell would bypass that.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Only name and password are seen in the grid; level and notes are in the edits.
    m_grid->setColumnWidth(kLevel, 0);
    m_grid->setColumnWidth(kNotes, 0);
    layout->addWidget(m_grid, 0, 0, 6, 1);
    // By the time of the click the current row is already the new one. Calling storeEdits() here
    // would write the former row's texts over it, so the edits are only loaded.
    connect(m_grid, &QTableWidget::cellClicked, this, [this] { loadSelectedRow(); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { loadSelectedRow(); });

    m_name = namedEdit(this, "SUName");
    m_password = namedEdit(this, "SUPassword");
    m_password->setEchoMode(QLineEdit::Password);
    m_level = namedEdit(this, "SUSecLevel");
    m_notes = namedEdit(this, "SUNotes");
    const std::pair<const char *, QLineEdit *> edits[] = {
        {"Name:", m_name}, {"Password", m_password}, {"Sec Lvl:", m_level}, {"Note:", m_notes}};
    for (int i = 0; i < 4; ++i) {
        layout->addWidget(new QLabel(QString::fromLatin1(edits[i].first), this), i, 1);
        layout->addWidget(edits[i].second, i, 2);
    }

    // A position in this table is also the index in m_buttons. The connections below go by these
    // numbers, and refresh() counts on REFRESH being entry 0.
    const struct {
        const char *name, *caption;
    } buttons[] = {
        {"SRRefreshSpeedButton", "REFRESH"}, {"SRFirstUserSpeedButton", "|<"}, {"SRPriorUserSpeedButton", "<"},
        {"SRNextUserSpeedButton", ">"},      {"SRLastUserSpeedButton", ">|"},  {"SRNewUserSpeedButton", "New"},
        {"SRDeleteUserSpeedButton", "Delete"}, {"SRSaveSpeedButton", "SAVE"},
    };
    auto *bar = new QHBoxLayout;
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(buttons[i].name));
        b->setText(QString::fromLatin1(buttons[i].caption));
        bar->addWidget(b);
        m_buttons[i] = b;
    }
    layout->addLayout(bar, 4, 1, 1, 2);
    connect(m_buttons[0], &QToolButton::clicked, this, [this] { refresh(); });
    connect(m_buttons[1], &QToolButton::clicked, this, [this] { move(Move::First); });
    connect(m_buttons[2], &QToolButton::clicked, this, [this] { move(Move::Prior); });
    connect(m_buttons[3], &QToolButton::clicked, this, [this] { move(Move::Next); });
    connect(m_buttons[4], &QToolButton::clicked, this, [this] { move(Move::Last); });
    connect(m_buttons[5], &QToolButton::clicked, this, [this] { addRow(); });
    connect(m_buttons[6], &QToolButton::clicked, this, [this] { deleteRow(); });
    connect(m_buttons[7], &QToolButton::clicked, this, [this] { save(); });
}

// With rows but no current one, currentRow() is -1 and row 0 is taken. The empty grid is handled
// first, since std::clamp needs a lower bound no greater than the upper, and that would be -1.
int StaffPanel::selectedRow() const
{
    if (m_grid->rowCount() == 0)
        return -1;
    return std::clamp(m_grid->currentRow(), 0, m_grid->rowCount() - 1);
}

// A row out of range is ignored, so move() may pass -1 as the last row of an empty grid.
void StaffPanel::select(int row)
{
    if (row >= 0 && row < m_grid->rowCount())
        m_grid->setCurrentCell(row, kName);
}

StaffRow StaffPanel::row(int r) const
{
    return {cellText(m_grid, r, kName), cellText(m_grid, r, kPassword), cellText(m_grid, r, kLevel),
            cellText(m_grid, r, kNotes)};
}

// Row `r` must exist. The items are replaced rather than changed; the password goes in through
// setSecretCell() so that cellText() can find it again.
void StaffPanel::setRow(int r, const StaffRow &row)
{
    m_grid->setItem(r, kName, new QTableWidgetItem(text::fromWire(row.name)));
    shell::ui::setSecretCell(m_grid, r, kPassword, row.password);
    m_grid->setItem(r, kLevel, new QTableWidgetItem(text::fromWire(row.level)));
    m_grid->setItem(r, kNotes, new QTableWidgetItem(text::fromWire(row.notes)));
}

QList<StaffRow> StaffPanel::rows() const
{
    QList<StaffRow> all;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        all.append(row(r));
    return all;
}

// The four edits back into the selected row: a password the user did not retype stays as it was.
void StaffPanel::storeEdits()
{
    const int r = selectedRow();
    if (r < 0)
        return;
    setRow(r, {text::toWire(m_name->text()), shell::ui::secretEditValue(m_password), text::toWire(m_level->text()),
               text::toWire(m_notes->text())});
}

void StaffPanel::loadSelectedRow()
{
    const int r = selectedRow();
    // With no row at all the four edits are blanked.
    const StaffRow shown = r >= 0 ? row(r) : StaffRow{};
    m_name->setText(text::fromWire(shown.name));
    shell::ui::setSecretEdit(m_password, shown.password);
    m_level->setText(text::fromWire(shown.level));
    m_notes->setText(text::fromWire(shown.notes));
}

// The order matters: the edits are stored in the old row before the selection moves, then loaded
// from the new one. At either end the row stays: with three rows, Next on row 2 selects 2 again.
void StaffPanel::move(Move to)
{
    storeEdits();
    const int r = selectedRow(), last = m_grid->rowCount() - 1;
    switch (to) {
    case Move::First: select(0); break;
    case Move::Prior: select(r > 0 ? r - 1 : r); break;
    case Move::Next: select(r < last ? r + 1 : r); break;
    case Move::Last: select(last); break;
    }
    loadSelectedRow();
}

void StaffPanel::addRow()
{
    // Stored first, as the edits still belong to the row selected until now. With three rows the
    // new one gets index 3, and loading it blanks the edits.
    storeEdits();
    const int r = m_grid->rowCount();
    m_grid->setRowCount(r + 1);
    setRow(r, {});
    select(r);
    loadSelectedRow();
}

// No question; the last row is emptied, never dropped.
void StaffPanel::deleteRow()
{
    // The edits are not stored, since their row is about to go.
    const int selected = selectedRow();
    if (selected < 0)
        return;
    const int last = m_grid->rowCount() - 1;
    // Moves the rows below up by one. Deleting index 1 of A, B, C, D gives A, C, D, D; the last is
    // then emptied and cut off. With a single row the loop does not run and the row is just
    // emptied.
    for (int r = selected; r < last; ++r)
        setRow(r, row(r + 1));
    setRow(last, {});
    if (m_grid->rowCount() > 1)
        m_grid->setRowCount(last);
    // After deleting the bottom row of four, index 3 is gone and row 2 is selected; otherwise the
    // row that moved up is.
    select(std::min(selected, m_grid->rowCount() - 1));
    loadSelectedRow();
}

void StaffPanel::refresh()
{
    // Disabled before sending so a second click cannot repeat the request. After a successful send
    // it stays disabled here, until setButtonsEnabled(true), which save() and clear() also call.
    m_buttons[0]->setEnabled(false);
    if (!m_ctx.sender.sendLine("[LIST STAFF]", {})) {
        m_ctx.chat.addChatLine("Error requesting staff list.");
        m_buttons[0]->setEnabled(true);
    }
}

void StaffPanel::setButtonsEnabled(bool on)
{
    for (QToolButton *b : m_buttons)
        b->setEnabled(on);
}

void StaffPanel::save()
{
    // Without this, what was typed since the last move would be missing from the saved rows.
    storeEdits();
    const OutLines out = staffSaveLines(rows());
    // A refusal means nothing is sent at all. It returns before the grid is hidden, so the user
    // can correct the rows at once.
    if (!out.refusal.isEmpty()) {
        m_ctx.chat.addChatLine(out.refusal);
        return;
    }
    m_grid->hide();
    setButtonsEnabled(false);
    // A line that cannot be sent is reported with its own message, and the remaining lines are
    // still tried.
    for (const OutLine &line : out.lines)
        if (!m_ctx.sender.sendLine(line.tag, line.payload))
            m_ctx.chat.addChatLine(line.failure);
    m_grid->show();
    setButtonsEnabled(true);
}

// Back to one blank row rather than none, so selectedRow() stays valid and the edits have a row to
// be stored in. It also shows the grid and enables the buttons, whatever state they were left in.
void StaffPanel::clear()
{
    m_grid->clearContents();
    m_grid->setRowCount(1);
    setRow(0, {});
    select(0);
    loadSelectedRow();
    m_grid->show();
    setButtonsEnabled(true);
}

} // namespace qo::tools::ui
