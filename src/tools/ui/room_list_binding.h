// SPDX-License-Identifier: GPL-3.0-or-later
// The room list window bound to the room change: the two grids' header rows and hidden number
// column, the find (Enter in RoomListFind, also as the list tags trigger it), the refresh button
// and the double clicks that go to a room.
#pragma once

#include "tools/room_list_change.h"

#include <QObject>

class QTableWidget;
class QWidget;

namespace qo::connection {
class ListTags;
class RoomChange;
} // namespace qo::connection

namespace qo::tools::ui {

class RoomListBinding final : public QObject {
public:
    // Owned by `form`, the window RoomListForm.
    RoomListBinding(QWidget &form, connection::RoomChange &change, TourEnd &tour, connection::ListTags &lists);

    // RoomListFindKeyPress with Enter.
    void find();

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void goTo(QTableWidget *grid, int row, bool endTour);

    QWidget &m_form;
    connection::RoomChange &m_change;
    TourEnd &m_tour;
    connection::ListTags &m_lists;
    QTableWidget *m_rooms = nullptr;
    QTableWidget *m_found = nullptr;
};

} // namespace qo::tools::ui
