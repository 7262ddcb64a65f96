// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop clipboard through Qt.
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace qo::platform {

void QtClipboard::setImage(const QImage &image)
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setImage(image);
}

} // namespace qo::platform
