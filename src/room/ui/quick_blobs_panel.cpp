// SPDX-License-Identifier: GPL-3.0-or-later
// The quick blobs strip.
#include "room/ui/quick_blobs_panel.h"

#include "room/chat_line.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>

namespace qo::room {

// Runs a strip of thumbnails on top of a shared QuickBlobs model that holds the scroll position.
// Moving the bar sets the model's top row, and refresh() then reads the bar's range and every
// thumbnail back from the model. The strip starts hidden, and toggle() refreshes the model before
// the widgets read it. The thumbnails are plain labels, so their clicks arrive through the event
// filter, which turns the label into an index for thumbnailReleased().
QuickBlobsPanel::QuickBlobsPanel(QuickBlobs &model, ChatLog &chat, ChatLine &chatLine, QWidget *parent)
    : QWidget(parent), m_model(model), m_chat(chat), m_chatLine(chatLine)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    for (int k = 0; k < kQuickBlobThumbs; ++k) {
        m_thumbs[k] = new QLabel(this);
        m_thumbs[k]->setFixedSize(kQuickBlobSide, kQuickBlobSide);
        m_thumbs[k]->installEventFilter(this);
        row->addWidget(m_thumbs[k]);
    }
    m_bar = new QScrollBar(Qt::Horizontal, this);
    m_bar->setMinimumWidth(80);
    row->addWidget(m_bar);
    // The gauge bar: the user's move sets the first row shown.
    connect(m_bar, &QScrollBar::sliderMoved, this, [this](int v) {
        m_model.setTop(v, &m_chat);
        refresh();
    });
    // Qt emits this after moving sliderPosition() but before value() follows, so value() would
    // still give the old row here.
    connect(m_bar, &QScrollBar::actionTriggered, this, [this](int) {
        m_model.setTop(m_bar->sliderPosition(), &m_chat);
        refresh();
    });
    hide();
}

void QuickBlobsPanel::refresh()
{
    m_bar->setRange(0, m_model.scrollMaximum());
    for (int k = 0; k < kQuickBlobThumbs; ++k)
        m_thumbs[k]->setPixmap(QPixmap::fromImage(m_model.thumbnail(k)));
}

void QuickBlobsPanel::toggle(int top)
{
    if (isVisible()) {
        hide();
        return;
    }
    m_model.refresh(&m_chat);
    refresh();
    move(x(), top);
    show();
    raise();
}

void QuickBlobsPanel::thumbnailReleased(int k, Qt::MouseButton button)
{
    // A thumbnail without text appends nothing, yet a left click on it still hides the strip.
    const QString text = m_model.appendedText(k);
    if (!text.isEmpty())
        m_chatLine.append(text);
    if (button == Qt::LeftButton)
        hide();
}

bool QuickBlobsPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int k = 0; k < kQuickBlobThumbs; ++k) {
            if (watched == m_thumbs[k]) {
                thumbnailReleased(k, static_cast<QMouseEvent *>(event)->button());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qo::room
