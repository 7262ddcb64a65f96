// SPDX-License-Identifier: GPL-3.0-or-later
// The list tags' targets, looked up once in the client's windows.
#include <QtGlobal>
#include "app/window_list_sink.h"

#include "common/text_codec.h"
#include "shell/grid_sort.h"
#include "shell/ui/line_view.h"
#include "shell/ui/secret_text.h"
#include "tools/ui/system_admin_form.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>

#include <algorithm>

namespace qo::app {

using connection::ListAction;
using connection::ListControl;
using connection::ListGrid;
using connection::ListWindow;

namespace {

// Gives the list tags access to widgets by enum target instead of by pointer. bind resolves the
// name tables against the top-level windows and fills the arrays; the other methods index those
// arrays through grid, window and control, which report an unresolved target once and return null,
// so the operation becomes a no-op or gives an empty result. Text arrives as wire bytes and is
// decoded just before display. Secret cells and edits take a separate path through the secret text
// helpers, which reading and sorting have to respect.
QString nameOf(std::string_view name)
{
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QByteArray bytesOf(std::string_view name)
{
    return QByteArray(name.data(), static_cast<qsizetype>(name.size()));
}

// The enumerator's value is the array slot, and bind fills slot i from entry i of the name table,
// so enums and name tables must keep the same order.
std::size_t index(auto target)
{
    return static_cast<std::size_t>(target);
}

} // namespace

WindowListSink::WindowListSink(MissingListTargets &missing)
    : m_missing(missing), m_reportedWindows(connection::kListWindowCount),
      m_reportedGrids(connection::kListGridCount), m_reportedControls(connection::kListControlCount),
      m_reportedActions(connection::kListActionCount)
{
}

void WindowListSink::bind(const QList<QWidget *> &windows)
{
    // Searches the descendants of each window in list order, so when two windows hold a child of
    // the same name the earlier window wins. Null windows are skipped.
    auto child = [&windows](std::string_view name) -> QWidget * {
        const QString objectName = nameOf(name);
        for (QWidget *w : windows) {
            if (QWidget *c = w ? w->findChild<QWidget *>(objectName) : nullptr)
                return c;
        }
        return nullptr;
    };
    // Cleared first so that a repeated bind does not keep a form that is no longer in the list.
    m_adminForm = nullptr;
    for (QWidget *w : windows)
        if (auto *admin = qobject_cast<tools::ui::SystemAdminForm *>(w))
            m_adminForm = admin;
    for (std::size_t i = 0; i < connection::kListWindowCount; ++i) {
        const QString objectName = nameOf(connection::kListWindowNames[i]);
        m_windows[i] = nullptr;
        for (QWidget *w : windows) {
            if (w && w->objectName() == objectName) {
                m_windows[i] = w;
                break;
            }
        }
    }
    // The cast leaves null when the named widget is not a QTableWidget, and the grid then counts
    // as missing. The search does not go on to a later window in that case.
    for (std::size_t i = 0; i < connection::kListGridCount; ++i)
        m_grids[i] = qobject_cast<QTableWidget *>(child(connection::kListGridNames[i]));
    for (std::size_t i = 0; i < connection::kListControlCount; ++i)
        m_controls[i] = child(connection::kListControlNames[i]);
}

void WindowListSink::reportOnce(std::vector<bool> &reported, std::size_t i, const QByteArray &what) const
{
    if (reported[i])
        return;
    // Marked before the call, so a report that leads back to the same target does not repeat
    // itself. bind does not clear these marks.
    reported[i] = true;
    m_missing.reportMissing(what);
}

QTableWidget *WindowListSink::grid(ListGrid g) const
{
    // The slot is a QPointer, so a grid destroyed after bind also reads as null here and is
    // treated as missing.
    QTableWidget *found = m_grids[index(g)];
    if (!found)
        reportOnce(m_reportedGrids, index(g), "the grid " + bytesOf(objectName(g)));
    return found;
}

QWidget *WindowListSink::window(ListWindow w) const
{
    QWidget *found = m_windows[index(w)];
    if (!found)
        reportOnce(m_reportedWindows, index(w), "the window " + bytesOf(objectName(w)));
    return found;
}

QWidget *WindowListSink::control(ListControl c) const
{
    QWidget *found = m_controls[index(c)];
    if (!found)
        reportOnce(m_reportedControls, index(c), "the control " + bytesOf(objectName(c)));
    return found;
}

int WindowListSink::rowCount(ListGrid name) const
{
    const QTableWidget *g = grid(name);
    return g ? g->rowCount() : 0;
}

void WindowListSink::setRowCount(ListGrid name, int rows)
{
    // A negative count is taken as 0, which empties the grid.
    if (QTableWidget *g = grid(name))
        g->setRowCount(std::max(rows, 0));
}

void WindowListSink::setCell(ListGrid name, int row, int column, const QByteArray &text, bool secret)
{
    QTableWidget *g = grid(name);
    // Rows are never added here: setRowCount has to make room first, and a cell past the last row
    // is dropped. Columns do grow on demand, so column 4 in a three-column grid widens it to five.
    if (!g || row < 0 || column < 0 || row >= g->rowCount())
        return;
    if (column >= g->columnCount())
        g->setColumnCount(column + 1);
    if (secret)
        shell::ui::setSecretCell(g, row, column, text);
    else
        g->setItem(row, column, new QTableWidgetItem(text::fromWire(text)));
}

QByteArray WindowListSink::cell(ListGrid name, int row, int column) const
{
    const QTableWidget *g = grid(name);
    // item() is null for a cell that was never filled, so secretCell must accept null; such a cell
    // reads as empty bytes.
    const QTableWidgetItem *item = g ? g->item(row, column) : nullptr;
    // Asked before the item's text, so that callers and the sort get the real bytes and not what
    // the cell displays.
    if (const auto secret = shell::ui::secretCell(item))
        return *secret;
    return item ? text::toWire(item->text()) : QByteArray();
}

void WindowListSink::sortRows(ListGrid name, int lo, int hi, bool byName)
{
    QTableWidget *g = grid(name);
    if (!g)
        return;
    // The range is inclusive at both ends and is cut to the grid: with 5 rows, -2 to 9 becomes 0
    // to 4. A range of one row or none needs no sorting.
    lo = std::max(lo, 0);
    hi = std::min(hi, g->rowCount() - 1);
    if (lo >= hi)
        return;

    // The grid's rows as the shared sort sees them. Secret cells keep their column masked: a column
    // with a secret cell in the range (the staff passwords) stays secret in every moved row.
    class Rows : public shell::GridRows {
    public:
        Rows(WindowListSink &sink, ListGrid grid, int columns, QList<bool> secret)
            : m_sink(sink), m_grid(grid), m_columns(columns), m_secret(std::move(secret))
        {
        }
        QList<QByteArray> row(int index) const override
        {
            QList<QByteArray> cells;
            for (int c = 0; c < m_columns; ++c)
                cells << m_sink.cell(m_grid, index, c);
            return cells;
        }
        void setRow(int index, const QList<QByteArray> &cells) override
        {
            // Rewriting through setCell moves just the bytes and the column's secret state; a
            // plain cell gets a new item, so other item data such as colours or flags does not
            // follow the row. value(c) gives empty bytes if the row is short.
            for (int c = 0; c < m_columns; ++c)
                m_sink.setCell(m_grid, index, c, cells.value(c), m_secret[c]);
        }

    private:
        WindowListSink &m_sink;
        ListGrid m_grid;
        int m_columns;
        QList<bool> m_secret;
    };
    const int columns = g->columnCount();
    QList<bool> secret(columns, false);
    // Collected before the sort starts, because setRow replaces items and the state could no
    // longer be read reliably from the grid halfway through.
    for (int r = lo; r <= hi; ++r)
        for (int c = 0; c < columns; ++c)
            secret[c] = secret[c] || shell::ui::secretCell(g->item(r, c)).has_value();
    Rows rows(*this, name, columns, secret);
    if (byName)
        shell::sortGridRowsByName(rows, lo, hi);
    else
        shell::sortGridRows(rows, lo, hi);
}

// A grid's selection starts on its first row, as the staff edits expect, until the user picks another.
int WindowListSink::selectedRow(ListGrid name) const
{
    const QTableWidget *g = grid(name);
    // -1 means that there is no row to act on; a filled grid without a current row gives 0.
    if (!g || g->rowCount() == 0)
        return -1;
    return std::max(g->currentRow(), 0);
}

void WindowListSink::setVisible(ListGrid name, bool visible)
{
    if (QTableWidget *g = grid(name))
        g->setVisible(visible);
}

void WindowListSink::showWindow(ListWindow name)
{
    if (QWidget *w = window(name))
        w->show();
}

void WindowListSink::setCaption(ListWindow name, const QByteArray &text)
{
    if (QWidget *w = window(name))
        w->setWindowTitle(text::fromWire(text));
}

void WindowListSink::setVisible(ListControl name, bool visible)
{
    if (QWidget *w = control(name))
        w->setVisible(visible);
}

void WindowListSink::setEnabled(ListControl name, bool enabled)
{
    if (QWidget *w = control(name))
        w->setEnabled(enabled);
}

void WindowListSink::setLeft(ListControl name, int left)
{
    // move() sets both coordinates, so the present y is passed back unchanged.
    if (QWidget *w = control(name))
        w->move(left, w->y());
}

void WindowListSink::setTop(ListControl name, int top)
{
    if (QWidget *w = control(name))
        w->move(w->x(), top);
}

void WindowListSink::setText(ListControl name, const QByteArray &text, bool secret)
{
    QWidget *w = control(name);
    const QString shown = text::fromWire(text);
    // Casting a null widget gives null in each branch, so a missing control, like one of another
    // type, changes nothing.
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        if (secret) {
            shell::ui::setSecretEdit(edit, text);
        } else {
            // Restores readable display in case the edit was masked for an earlier secret.
            edit->setEchoMode(QLineEdit::Normal);
            edit->setText(shown);
        }
    } else if (auto *label = qobject_cast<QLabel *>(w)) {
        label->setText(shown);
    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        button->setText(shown);
    }
}

void WindowListSink::clearLines(ListControl name)
{
    QWidget *w = control(name);
    // LineView is tested first so that its own line handling wins over that of a Qt base class it
    // may share with the types below.
    if (auto *lines = dynamic_cast<shell::ui::LineView *>(w))
        lines->clearLines();
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        memo->clear();
    else if (auto *list = qobject_cast<QListWidget *>(w))
        list->clear();
}

void WindowListSink::addLine(ListControl name, const QByteArray &line)
{
    QWidget *w = control(name);
    if (auto *lines = dynamic_cast<shell::ui::LineView *>(w))
        lines->addLine(line);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        memo->appendPlainText(text::fromWire(line));
    else if (auto *list = qobject_cast<QListWidget *>(w))
        list->addItem(text::fromWire(line));
}

// The moderated users' reload is the administration window's UpdateModUsers; the room list's find
// runs as Enter in its find box runs it. The other find boxes and the MIDI list's button come with
// the windows of later work; until then each action says so once.
void WindowListSink::invoke(ListAction action)
{
    // Each branch returns once its action has run; when the widget is absent, control falls
    // through to the single report at the end.
    if (action == ListAction::ReloadModeratedUsers && m_adminForm) {
        m_adminForm->updateModUsers();
        return;
    }
    if (action == ListAction::FilterRoomList) {
        // Without the find box the action itself is what is missing.
        if (QWidget *edit = m_controls[index(ListControl::RoomListFind)]) {
            // sendEvent delivers synchronously, so the event can live on the stack.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QCoreApplication::sendEvent(edit, &enter);
            return;
        }
    }
    // The sounds window's find boxes run their search on Enter; its WAVs/MIDIs switch is a button.
    auto enterIn = [](QWidget *edit) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(edit, &enter);
    };
    if (action == ListAction::FilterSoundsList || action == ListAction::FilterMidisList) {
        const ListControl box = action == ListAction::FilterSoundsList ? ListControl::SoundsListFind
                                                                       : ListControl::MidisListFind;
        // Read from the array and not through control(), so that a missing box is reported as a
        // missing action and not as a control as well.
        if (QWidget *edit = m_controls[index(box)]) {
            enterIn(edit);
            return;
        }
    }
    if (action == ListAction::ShowMidisPanel) {
        QWidget *sounds = m_windows[index(ListWindow::SoundsForm)];
        // The button is not among the bound targets and is therefore looked up on every call.
        if (auto *b = sounds ? sounds->findChild<QAbstractButton *>(QStringLiteral("MidisButton")) : nullptr) {
            b->click();
            return;
        }
    }
    reportOnce(m_reportedActions, index(action), bytesOf(connection::actionText(action)));
}

} // namespace qo::app
