// SPDX-License-Identifier: GPL-3.0-or-later
// The tool windows that later work fills in, as shells under their names: each is created at
// start in its place, carries the controls the start-up, settings and close touch, and does
// nothing else yet. Kept in one file while they are shells; each moves to its own file when it
// gets its behaviour.
#pragma once

#include "common/chat_log.h"
#include "common/line_sender.h"

#include <QWidget>

class QMenu;
class QTableWidget;
class QLineEdit;
class QToolButton;

namespace qo::shell::ui {

// A tool window: a top-level window that stays above the main window, named after its variable.
class ToolFormShell : public QWidget {
    Q_OBJECT
public:
    ToolFormShell(const char *objectName, const QString &caption, QWidget *parent = nullptr);

protected:
    QToolButton *addButton(const char *name, const QString &caption);
    QTableWidget *addGrid(const char *name, int columns);
    QLineEdit *addEdit(const char *name);
    QWidget *addPanel(const char *name);
};

class RoomListForm : public ToolFormShell {
    Q_OBJECT
public:
    explicit RoomListForm(QWidget *parent = nullptr);
};

// The user list: the grid `UserList` (row 0 the caption row) and its context menu `PopupMenu1`
// with the staff submenu `Moderation1`, whose items act on the user of the selected row.
class UserListForm : public ToolFormShell {
    Q_OBJECT
public:
    explicit UserListForm(QWidget *parent = nullptr);

    // Where the moderation items send and confirm; until bound they do nothing.
    void bindModeration(LineSender *sender, ChatLog *chat);
    // Moderation1: enabled by the powers answer, disabled on connect.
    void setModerationEnabled(bool on);
    QMenu *userMenu() const { return m_menu; }
    // The name in column 0 of the selected row below the caption row; empty when there is none.
    QByteArray selectedUser() const;

private:
    void moderate(std::size_t row);

    QTableWidget *m_grid = nullptr;
    QMenu *m_menu = nullptr;
    QMenu *m_moderation = nullptr;
    LineSender *m_sender = nullptr;
    ChatLog *m_chat = nullptr;
};

// The room editor's tool window as the shell reaches it (closed on every connect); the editor's
// own window derives from it and comes from the window factory.
class RoomEditorForm : public QWidget {
    Q_OBJECT
public:
    explicit RoomEditorForm(QWidget *parent = nullptr);
};

} // namespace qo::shell::ui
