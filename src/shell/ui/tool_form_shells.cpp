// SPDX-License-Identifier: GPL-3.0-or-later
// The tool window shells.
#include "shell/ui/tool_form_shells.h"

#include "common/text_codec.h"
#include "room/user_menu_commands.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QToolButton>

namespace qo::shell::ui {

namespace {

// Builds tool windows whose named controls fill a grid four cells wide in the order they are
// added. The user list adds a moderation menu: a right click selects a row, the chosen action
// calls moderate with its index into room::kModerationRows, and the command goes out through the
// bound sender. The sender and the chat log arrive later through bindModeration, and the menu
// stays disabled until setModerationEnabled turns it on.
constexpr int kColumns = 4;

void place(QWidget *form, QWidget *child)
{
    // The cast is unchecked, so the form must already have a QGridLayout. The next cell follows
    // from the number of items: the sixth child finds n = 5 and lands in row 1, column 1.
    auto *grid = static_cast<QGridLayout *>(form->layout());
    const int n = grid->count();
    grid->addWidget(child, n / kColumns, n % kColumns);
}

} // namespace

ToolFormShell::ToolFormShell(const char *objectName, const QString &caption, QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(caption);
    // Has to be set before a derived constructor adds its first control.
    setLayout(new QGridLayout);
}

QToolButton *ToolFormShell::addButton(const char *name, const QString &caption)
{
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    place(this, b);
    return b;
}

QTableWidget *ToolFormShell::addGrid(const char *name, int columns)
{
    auto *g = new QTableWidget(0, columns, this);
    g->setObjectName(QString::fromLatin1(name));
    g->horizontalHeader()->hide();
    place(this, g);
    return g;
}

QLineEdit *ToolFormShell::addEdit(const char *name)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    place(this, e);
    return e;
}

QWidget *ToolFormShell::addPanel(const char *name)
{
    auto *p = new QWidget(this);
    p->setObjectName(QString::fromLatin1(name));
    place(this, p);
    return p;
}

RoomListForm::RoomListForm(QWidget *parent) : ToolFormShell("RoomListForm", QStringLiteral("Rooms"), parent)
{
    addGrid("RoomList", 3);
    addGrid("RoomSearchList", 3);
    addEdit("RoomListFind")->setText(QStringLiteral("*"));
    addButton("SpeedButton1", QStringLiteral("Refresh"));
    auto *close = new QCheckBox(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CloseCheckBox"));
    close->setChecked(true);
    place(this, close);
    auto *loading = new QLabel(QStringLiteral("LOADING LIST...."), this);
    loading->setObjectName(QStringLiteral("Label1"));
    place(this, loading);
}

UserListForm::UserListForm(QWidget *parent) : ToolFormShell("UserListForm", QStringLiteral("Users"), parent)
{
    m_grid = addGrid("UserList", 3);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Makes Qt emit customContextMenuRequested, which the handler at the end of this constructor
    // relies on.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    m_moderation = m_menu->addMenu(QStringLiteral("Moderation"));
    m_moderation->setObjectName(QStringLiteral("Moderation1"));
    m_moderation->setEnabled(false);
    // The moderation rows as in the room's user menu: Dewhisper among the user tools, the
    // "Un" rows under "More".
    QMenu *tools = m_moderation->addMenu(QStringLiteral("User Tools"));
    // Created at the first "Un " row and reused for the later ones, so the submenu appears only
    // when it has something to hold.
    QMenu *more = nullptr;
    for (std::size_t i = 0; i < room::kModerationRows.size(); ++i) {
        const room::ModerationRow &row = room::kModerationRows[i];
        QMenu *into = m_moderation;
        if (row.caption == "Dewhisper")
            into = tools;
        else if (row.caption.starts_with("Un "))
            into = more ? more : (more = m_moderation->addMenu(QStringLiteral("More")));
        QAction *a = into->addAction(QString::fromLatin1(row.caption.data(), qsizetype(row.caption.size())));
        // The index is captured by value, since the loop variable is gone by the time the action
        // fires.
        connect(a, &QAction::triggered, this, [this, i] { moderate(i); });
    }

    // A right click selects the row under the pointer first, so the menu acts on it.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const int row = m_grid->rowAt(pos.y());
        // rowAt gives -1 below the last row, and row 0 is never taken as a user, here or in
        // selectedUser.
        if (row < 1)
            return;
        m_grid->selectRow(row);
        // The position of this signal is relative to the viewport in a scrolling widget, so it is
        // mapped from there and not from the grid.
        m_menu->popup(m_grid->viewport()->mapToGlobal(pos));
    });
}

// Both pointers are borrowed and must stay valid while bound. Without a sender moderate does
// nothing; without a chat log it still sends but adds no line.
void UserListForm::bindModeration(LineSender *sender, ChatLog *chat)
{
    m_sender = sender;
    m_chat = chat;
}

void UserListForm::setModerationEnabled(bool on)
{
    m_moderation->setEnabled(on);
}

// Selecting a row yields an item for each filled cell, so the name is taken from column 0 alone.
// No selection gives an empty name, which moderate refuses.
QByteArray UserListForm::selectedUser() const
{
    const QList<QTableWidgetItem *> items = m_grid->selectedItems();
    for (const QTableWidgetItem *item : items) {
        if (item->row() >= 1 && item->column() == 0)
            return text::toWire(item->text());
    }
    return {};
}

// The user need not be in my room: the server carries the command out. A line that could not be
// written gets no confirmation.
void UserListForm::moderate(std::size_t row)
{
    // Read when the action fires, not when the menu opens, so the selection at that moment decides
    // who is meant.
    const QByteArray name = selectedUser();
    if (name.isEmpty() || !m_sender || !m_moderation->isEnabled())
        return;
    const room::ModerationRow &r = room::kModerationRows[row];
    if (!m_sender->sendLine(QByteArrayView(r.tag.data(), qsizetype(r.tag.size())), " " + name))
        return;
    if (m_chat)
        m_chat->addChatLine(room::moderationChatText(r, name));
}

// Has no layout of its own, unlike the ToolFormShell windows, so place can't be used on it as it
// stands.
RoomEditorForm::RoomEditorForm(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("RoomEditorForm"));
    setWindowTitle(QStringLiteral("Room Editor"));
}

} // namespace qo::shell::ui
