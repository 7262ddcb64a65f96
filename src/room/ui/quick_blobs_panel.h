// SPDX-License-Identifier: GPL-3.0-or-later
// The quick blobs strip (QuickBlobsPanel): 12 thumbnails and a scroll bar over the main window,
// toggled by the MicroBlob button. A left click on a thumbnail appends the blob's name to the chat
// input and hides the strip; any other button appends and leaves it open.
#pragma once

#include "common/chat_log.h"
#include "room/quick_blobs.h"

#include <QWidget>

class QLabel;
class QScrollBar;

namespace qo::room {

class ChatLine;

class QuickBlobsPanel : public QWidget {
public:
    // A thumbnail's blob name goes to the end of `chatLine`.
    QuickBlobsPanel(QuickBlobs &model, ChatLog &chat, ChatLine &chatLine, QWidget *parent = nullptr);

    // The MicroBlob button: fills the strip before showing it; `top` is 20 with TextBoxOnTop, else 648.
    void toggle(int top);
    QScrollBar *scrollBar() const { return m_bar; }
    // A button released on thumbnail k (0..11).
    void thumbnailReleased(int k, Qt::MouseButton button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    QuickBlobs &m_model;
    ChatLog &m_chat;
    ChatLine &m_chatLine;
    QLabel *m_thumbs[kQuickBlobThumbs] = {};
    QScrollBar *m_bar = nullptr;
};

} // namespace qo::room
