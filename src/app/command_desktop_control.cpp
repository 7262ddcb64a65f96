// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_desktop_control.h"

#include <QDesktopServices>
#include <QUrl>

namespace qo::app {

// Parses the bytes as an already percent-encoded URL, so existing escapes survive, then opens it.
void CommandDesktopControl::openUrl(const QByteArray &url)
{
    QDesktopServices::openUrl(QUrl::fromEncoded(url));
}

} // namespace qo::app
