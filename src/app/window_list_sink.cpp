// SPDX-License-Identifier: GPL-3.0-or-later
// The list tags' controls found in the client's windows by object name.
#include "app/window_list_sink.h"

#include "common/text_codec.h"
#include "shell/grid_sort.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>

#include <algorithm>

namespace qo::app {

namespace {

QString nameOf(QByteArrayView name)
{
    return QString::fromLatin1(name.data(), name.size());
}

QString secretKey(QByteArrayView grid, int row, int column)
{
    return nameOf(grid) + QLatin1Char('/') + QString::number(row) + QLatin1Char('/') + QString::number(column);
}

} // namespace

WindowListSink::WindowListSink(std::function<QWidget *(const QByteArray &)> window,
                               std::function<QList<QWidget *>()> windows)
    : m_window(std::move(window)), m_windows(std::move(windows))
{
}

QWidget *WindowListSink::find(QByteArrayView name) const
{
    if (QWidget *w = m_window(name.toByteArray()))
        return w;
    const QString child = nameOf(name);
    for (QWidget *w : m_windows())
        if (QWidget *c = w->findChild<QWidget *>(child))
            return c;
    return nullptr;
}

QTableWidget *WindowListSink::grid(QByteArrayView name) const
{
    return qobject_cast<QTableWidget *>(find(name));
}

int WindowListSink::rowCount(QByteArrayView name) const
{
    const QTableWidget *g = grid(name);
    return g ? g->rowCount() : 0;
}

void WindowListSink::setRowCount(QByteArrayView name, int rows)
{
    if (QTableWidget *g = grid(name))
        g->setRowCount(std::max(rows, 0));
}

void WindowListSink::setCell(QByteArrayView name, int row, int column, const QByteArray &text, bool secret)
{
    QTableWidget *g = grid(name);
    if (!g || row < 0 || column < 0 || row >= g->rowCount())
        return;
    if (column >= g->columnCount())
        g->setColumnCount(column + 1);
    if (secret)
        m_secrets.insert(secretKey(name, row, column), text);
    else
        m_secrets.remove(secretKey(name, row, column));
    const QString shown = secret ? QString(text.size(), QLatin1Char('*')) : text::fromWire(text);
    g->setItem(row, column, new QTableWidgetItem(shown));
}

QByteArray WindowListSink::cell(QByteArrayView name, int row, int column) const
{
    if (const auto it = m_secrets.constFind(secretKey(name, row, column)); it != m_secrets.constEnd())
        return *it;
    const QTableWidget *g = grid(name);
    const QTableWidgetItem *item = g ? g->item(row, column) : nullptr;
    return item ? text::toWire(item->text()) : QByteArray();
}

void WindowListSink::sortRows(QByteArrayView name, int lo, int hi, bool byName)
{
    QTableWidget *g = grid(name);
    if (!g)
        return;
    lo = std::max(lo, 0);
    hi = std::min(hi, g->rowCount() - 1);
    if (lo >= hi)
        return;

    // The grid's rows as the shared sort sees them. Secret cells keep their column masked: a column
    // with a secret cell in the range (the staff passwords) stays secret in every moved row.
    class Rows : public shell::GridRows {
    public:
        Rows(WindowListSink &sink, QByteArrayView grid, int columns, QList<bool> secret)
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
            for (int c = 0; c < m_columns; ++c)
                m_sink.setCell(m_grid, index, c, cells.value(c), m_secret[c]);
        }

    private:
        WindowListSink &m_sink;
        QByteArrayView m_grid;
        int m_columns;
        QList<bool> m_secret;
    };
    const int columns = g->columnCount();
    QList<bool> secret(columns, false);
    for (int r = lo; r <= hi; ++r)
        for (int c = 0; c < columns; ++c)
            secret[c] = secret[c] || m_secrets.contains(secretKey(name, r, c));
    Rows rows(*this, name, columns, secret);
    if (byName)
        shell::sortGridRowsByName(rows, lo, hi);
    else
        shell::sortGridRows(rows, lo, hi);
}

int WindowListSink::selectedRow(QByteArrayView name) const
{
    const QTableWidget *g = grid(name);
    return g ? g->currentRow() : -1;
}

void WindowListSink::showWindow(QByteArrayView window)
{
    if (QWidget *w = m_window(window.toByteArray()))
        w->show();
}

void WindowListSink::setVisible(QByteArrayView control, bool visible)
{
    if (QWidget *w = find(control))
        w->setVisible(visible);
}

void WindowListSink::setEnabled(QByteArrayView control, bool enabled)
{
    if (QWidget *w = find(control))
        w->setEnabled(enabled);
}

void WindowListSink::setLeft(QByteArrayView control, int left)
{
    if (QWidget *w = find(control))
        w->move(left, w->y());
}

void WindowListSink::setTop(QByteArrayView control, int top)
{
    if (QWidget *w = find(control))
        w->move(w->x(), top);
}

void WindowListSink::setText(QByteArrayView control, const QByteArray &text, bool secret)
{
    QWidget *w = find(control);
    const QString shown = text::fromWire(text);
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        edit->setEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
        edit->setText(shown);
    } else if (auto *label = qobject_cast<QLabel *>(w)) {
        label->setText(shown);
    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        button->setText(shown);
    } else if (w && w->isWindow()) {
        w->setWindowTitle(shown);
    }
}

void WindowListSink::clearLines(QByteArrayView control)
{
    QWidget *w = find(control);
    if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        memo->clear();
    else if (auto *list = qobject_cast<QListWidget *>(w))
        list->clear();
}

void WindowListSink::addLine(QByteArrayView control, const QByteArray &line)
{
    QWidget *w = find(control);
    if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        memo->appendPlainText(text::fromWire(line));
    else if (auto *list = qobject_cast<QListWidget *>(w))
        list->addItem(text::fromWire(line));
}

void WindowListSink::invoke(QByteArrayView)
{
    // The find boxes, the MIDI list's button and the moderated users' window belong to windows
    // that are not built yet; their actions do nothing until then.
}

} // namespace qo::app
