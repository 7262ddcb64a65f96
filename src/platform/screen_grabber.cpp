// SPDX-License-Identifier: GPL-3.0-or-later
// The screen grabber over QScreen.
#include "platform/screen_grabber.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace qo::platform {

// Copies a screen area into an image, or gives nullopt when Qt is not running on xcb, no screen
// exists or the grab comes back null.
bool QtScreenGrabber::readsOtherWindows() const
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

std::optional<QImage> QtScreenGrabber::grab(const QRect &area)
{
    if (!readsOtherWindows())
        return std::nullopt;
    // The centre alone picks the screen for an area that spans two.
    QScreen *screen = QGuiApplication::screenAt(area.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    // grabWindow counts from the screen's own corner: on a screen starting at x 1920, global 2000
    // becomes 80.
    const QRect local = area.translated(-screen->geometry().topLeft());
    const QPixmap shot = screen->grabWindow(0, local.x(), local.y(), local.width(), local.height());
    if (shot.isNull())
        return std::nullopt;
    return shot.toImage();
}

} // namespace qo::platform
