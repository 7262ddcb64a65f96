// SPDX-License-Identifier: GPL-3.0-or-later
// The screen magnifier.
#include <QtGlobal>
#include "avatars/ui/auto_mag_view.h"

#include "platform/screen_grabber.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>

namespace qo::avatars::ui {

namespace {

// Shows an enlarged piece of the screen around the pointer. setOn starts or stops a timer, each
// tick of which calls redrawAt; that grabs the source pixels into m_shown, and paintEvent only
// copies this picture and draws the cross-hair over it.
constexpr int kSide = 110;
constexpr int kSource = 33; // 110 / 33: a clear zoom of a bit over three

} // namespace

AutoMagView::AutoMagView(platform::ScreenGrabber &grabber, QWidget *parent)
    : QWidget(parent), m_grabber(grabber), m_shown(kSide, kSide, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("AutoMag"));
    setFixedSize(kSide, kSide);
    m_shown.fill(Qt::black);
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, [this] { redrawAt(QCursor::pos()); });
    setEnabled(false);
    hide();
}

void AutoMagView::setOn(bool on)
{
    setEnabled(on);
    setVisible(on);
    if (!on) {
        m_timer.stop();
        return;
    }
    if (!m_grabber.readsOtherWindows() && !m_noted) {
        m_noted = true;
        emit showsOwnWindowsOnly();
    }
    // The view has to be enabled by now, because redrawAt returns at once on a disabled one.
    m_timer.start();
    redrawAt(QCursor::pos());
}

void AutoMagView::redrawAt(QPoint globalPos)
{
    if (!isEnabled())
        return;
    // kSource / 2 is 16, so the pointer's pixel is number 16 of 0 to 32. Enlarged it covers about
    // 53.3 to 56.7, and the cross-hair at 55 runs through it.
    const QRect area(globalPos - QPoint(kSource / 2, kSource / 2), QSize(kSource, kSource));
    QImage source;
    if (auto shot = m_grabber.grab(area)) {
        source = *shot;
    } else if (QWidget *own = QApplication::topLevelAt(globalPos)) {
        const QPoint at = own->mapFromGlobal(area.topLeft());
        source = own->grab(QRect(at, area.size())).toImage();
    }
    // Without this the previous picture would stay when neither source gives an image.
    m_shown.fill(Qt::black);
    if (!source.isNull()) {
        QPainter p(&m_shown);
        p.drawImage(QRect(0, 0, kSide, kSide), source);
    }
    update();
}

void AutoMagView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_shown);
    p.setPen(Qt::red);
    p.drawLine(kSide / 2, 0, kSide / 2, kSide - 1);
    p.drawLine(0, kSide / 2, kSide - 1, kSide / 2);
}

} // namespace qo::avatars::ui
