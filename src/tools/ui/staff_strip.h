// SPDX-License-Identifier: GPL-3.0-or-later
// The log window's staff strip: one row of small tools between the menu buttons and the chat log
// (the administration and room-editor icons, the badge changer, the room move band, the spot
// nudge band and the sign-on icon). Each tool is a named action with its own button; the powers answers show them,
// a new connection hides all but the sign-on icon. The visible tools stand left to right, each
// exactly the strip's height, so none reaches into the menu row or the log.
#pragma once

#include "connection/staff_tags.h"

#include <QHash>
#include <QWidget>

class QAction;
class QToolButton;

namespace qo::tools::ui {

class StaffStrip : public QWidget {
    Q_OBJECT
public:
    explicit StaffStrip(QWidget *parent);

    // "ToolBandB", "AdminIcon", "AuthorIcon", "RoomMoveToolBand", "ToolBandC", "ToolBandCop";
    // nullptr otherwise.
    QAction *action(const QString &name) const { return m_actions.value(name); }
    QToolButton *button(const QString &name) const { return m_buttons.value(name); }

    // A powers answer: a band is enabled and shown, an icon shown.
    void enable(connection::StaffControl control);
    // A new connection: the bands disabled and hidden, the icons hidden.
    void reset();
    void hideIcons();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutTools();

    QHash<QString, QAction *> m_actions;
    QHash<QString, QToolButton *> m_buttons;
    QList<QToolButton *> m_order;
};

} // namespace qo::tools::ui
