// SPDX-License-Identifier: GPL-3.0-or-later
// The tours window and the tour band.
#include "tools/ui/tours_form.h"

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/list_tags.h"
#include "connection/session_state.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qo::tools::ui {

namespace {

// Makes a one-column list without headers. It starts with one row that has no item in it. Editing
// is switched off because a double click would otherwise open a cell editor, and on the tours grid
// it has to choose a tour.
QTableWidget *listGrid(QWidget *parent, const char *name)
{
    auto *g = new QTableWidget(1, 1, parent);
    g->setObjectName(QString::fromLatin1(name));
    g->horizontalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

} // namespace

ToursForm::ToursForm(connection::ClientContext &ctx, QWidget *logWindow, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_ctx(ctx), m_logWindow(logWindow)
{
    setObjectName(QStringLiteral("ToursForm"));
    setWindowTitle(QStringLiteral("Tours"));
    auto *box = new QVBoxLayout(this);
    m_tours = listGrid(this, "ToursListGrid");
    m_rooms = listGrid(this, "TourRoomsGrid");
    box->addWidget(m_tours, 2);
    box->addWidget(m_rooms, 1);
    connect(m_tours, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { chooseTour(row); });
}

void ToursForm::chooseTour(int row)
{
    // A cell that was never filled has no item at all, so a null item and an empty text both count
    // as no tour.
    const QTableWidgetItem *item = m_tours->item(row, 0);
    const QByteArray name = item ? text::toWire(item->text()) : QByteArray();
    if (name.isEmpty())
        return;
    m_ctx.chat.addChatLine("Requesting Tour: " + name);
    // Without a connection only the sending is skipped; the chat line, the caption and the hiding
    // still happen.
    if (m_ctx.session.connected.load())
        m_ctx.sender.sendLine("[SEND TOUR ]", name);
    // A QPointer, which turns null by itself when the log window is destroyed first.
    if (m_logWindow)
        m_logWindow->setWindowTitle(QStringLiteral("Log - ") + text::fromWire(name));
    hide();
}

TourBand::TourBand(connection::ListTags &tour, QWidget *parent) : QWidget(parent), m_tour(tour)
{
    setObjectName(QStringLiteral("TourToolBand"));
    setToolTip(QStringLiteral("Previous / next room of the tour"));
    // Right-aligned to the parent's width at this moment: a parent 300 wide puts the band at x
    // 278. With top -25 and height 16 it ends at -9, wholly above the parent's visible area.
    setGeometry(parent ? parent->width() - kWidth : 0, kHiddenTop, kWidth, kHeight);
}

void TourBand::mouseReleaseEvent(QMouseEvent *event)
{
    // True means forward: x 11.5 steps back, x 12 steps forward.
    m_tour.stepTour(event->position().x() >= kForwardFrom);
}

void TourBand::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    p.setPen(palette().buttonText().color());
    // Splits at kForwardFrom like the mouse handler, so each arrow is centred in the area that
    // triggers it: 12 pixels for back, 10 for forward.
    p.drawText(QRect(0, 0, kForwardFrom, height()), Qt::AlignCenter, QStringLiteral("<"));
    p.drawText(QRect(kForwardFrom, 0, width() - kForwardFrom, height()), Qt::AlignCenter, QStringLiteral(">"));
}

} // namespace qo::tools::ui
