// SPDX-License-Identifier: GPL-3.0-or-later
// The tours window "Tours": the server's tours in ToursListGrid and the chosen tour's rooms in
// TourRoomsGrid, both filled by the list tags. A double click on a tour asks the server for its
// rooms and names it in the log window's caption. Also the log window's tour band, which steps
// through the rooms once the tour has begun.
#pragma once

#include <QPointer>
#include <QWidget>

class QTableWidget;

namespace qo::connection {
struct ClientContext;
class ListTags;
} // namespace qo::connection

namespace qo::tools::ui {

class ToursForm : public QWidget {
    Q_OBJECT
public:
    // `logWindow` takes the caption "Log - " + the tour's name.
    ToursForm(connection::ClientContext &ctx, QWidget *logWindow, QWidget *parent = nullptr);

    QTableWidget *toursGrid() const { return m_tours; }
    QTableWidget *roomsGrid() const { return m_rooms; }
    // ToursListGridDblClick on a row: "Requesting Tour: " + name logged, "[SEND TOUR ]" + name
    // sent when connected, the log window captioned, the window hidden. An empty row does nothing.
    void chooseTour(int row);

private:
    connection::ClientContext &m_ctx;
    QPointer<QWidget> m_logWindow;
    QTableWidget *m_tours = nullptr;
    QTableWidget *m_rooms = nullptr;
};

// TourToolBand: 22 pixels wide, out of view (top -25) until a tour begins; a release on its left
// part (X below 12) steps back, on its right part forward.
class TourBand : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 22;
    static constexpr int kHeight = 16;
    static constexpr int kForwardFrom = 12;
    static constexpr int kHiddenTop = -25;

    TourBand(connection::ListTags &tour, QWidget *parent);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    connection::ListTags &m_tour;
};

} // namespace qo::tools::ui
