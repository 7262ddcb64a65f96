// SPDX-License-Identifier: GPL-3.0-or-later
// The room list window.
#include "tools/ui/room_list_binding.h"

#include "common/text_codec.h"
#include "connection/list_tags.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

namespace qo::tools::ui {

namespace {

// Makes a working room list out of a window whose two grids already exist. In both grids row 0 is
// the heading, and the rows below hold the users, the room name and a hidden third column. The
// refresh button asks for the list through the list tags, find() copies the matching rows of the
// first grid into the second, and goTo() hands a double-clicked row to the room change. Grid text
// becomes wire bytes again in cell(), where a missing item reads as empty.
QByteArray cell(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? text::toWire(item->text()) : QByteArray();
}

// setItem gives the new item to the grid, which deletes the one it replaces, so a row can be
// overwritten without clearing it first.
void setRow(QTableWidget *grid, int row, const RoomRow &cells)
{
    for (int c = 0; c < 3; ++c)
        grid->setItem(row, c, new QTableWidgetItem(text::fromWire(cells[std::size_t(c)])));
}

} // namespace

RoomListBinding::RoomListBinding(QWidget &form, connection::RoomChange &change, TourEnd &tour,
                                 connection::ListTags &lists)
    : QObject(&form), m_form(form), m_change(change), m_tour(tour), m_lists(lists)
{
    m_form.setWindowTitle(QStringLiteral("Room List"));
    m_form.setWindowFlag(Qt::WindowStaysOnTopHint);
    m_rooms = form.findChild<QTableWidget *>(QStringLiteral("RoomList"));
    m_found = form.findChild<QTableWidget *>(QStringLiteral("RoomSearchList"));
    const QString headers[2][2] = {{"Users", "Room Name"}, {"Users", "Found Rooms:"}};
    QTableWidget *grids[2] = {m_rooms, m_found};
    for (int g = 0; g < 2; ++g) {
        QTableWidget *grid = grids[g];
        // A cell outside the grid cannot take an item, so the rows have to exist before the
        // headings are set.
        grid->setRowCount(std::max(grid->rowCount(), 2));
        grid->setItem(0, 0, new QTableWidgetItem(headers[g][0]));
        grid->setItem(0, 1, new QTableWidgetItem(headers[g][1]));
        grid->setColumnHidden(2, true);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    QObject::connect(m_rooms, &QTableWidget::cellDoubleClicked, this, [this](int row) { goTo(m_rooms, row, false); });
    QObject::connect(m_found, &QTableWidget::cellDoubleClicked, this, [this](int row) { goTo(m_found, row, true); });
    if (auto *refresh = form.findChild<QToolButton *>(QStringLiteral("SpeedButton1"))) {
        QObject::connect(refresh, &QToolButton::clicked, this, [this] {
            for (int c = 0; c < 2; ++c)
                m_rooms->setItem(1, c, new QTableWidgetItem());
            m_rooms->setRowCount(2);
            m_lists.sendListRooms();
        });
    }
    if (auto *edit = form.findChild<QLineEdit *>(QStringLiteral("RoomListFind")))
        edit->installEventFilter(this);
}

bool RoomListBinding::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    find();
    // Enter stops here; the line edit does not get it as well.
    return true;
}

void RoomListBinding::find()
{
    const auto *edit = m_form.findChild<QLineEdit *>(QStringLiteral("RoomListFind"));
    const QByteArray text = edit ? text::toWire(edit->text()) : QByteArray();
    // A row count of 1 is the heading alone, which leaves nothing to search.
    if (text.isEmpty() || m_rooms->rowCount() <= 1)
        return;
    std::vector<RoomRow> rooms;
    for (int r = 1; r < m_rooms->rowCount(); ++r)
        rooms.push_back({cell(m_rooms, r, 0), cell(m_rooms, r, 1), cell(m_rooms, r, 2)});
    const std::vector<RoomRow> found = findRooms(rooms, text);
    // The header, the found rows, and one empty row when nothing matched.
    m_found->setRowCount(1 + std::max<int>(1, int(found.size())));
    // Row 1 is blanked for the case of no match. With three matches the grid has 4 rows and the
    // loop fills rows 1 to 3, replacing the blank.
    setRow(m_found, 1, {});
    for (int i = 0; i < int(found.size()); ++i)
        setRow(m_found, 1 + i, found[std::size_t(i)]);
}

void RoomListBinding::goTo(QTableWidget *grid, int row, bool endTour)
{
    if (row < 1)
        return;
    // A row without the hidden number is not acted on. The number itself goes no further: the room
    // is asked for by its name in column 1.
    const QByteArray number = cell(grid, row, 2);
    if (number.isEmpty())
        return;
    changeRoomFromList(m_change, m_tour, endTour, "[GOTORMNAME]", cell(grid, row, 1));
    const auto *close = m_form.findChild<QCheckBox *>(QStringLiteral("CloseCheckBox"));
    if (close && close->isChecked())
        m_form.hide();
}

} // namespace qo::tools::ui
