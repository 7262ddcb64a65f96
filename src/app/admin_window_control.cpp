// SPDX-License-Identifier: GPL-3.0-or-later
// The administration window's actions.
#include "app/admin_window_control.h"

#include "app/client_parts.h"
#include "app/log_window_control.h"
#include "connection/transfer_tags.h"

namespace qo::app {

// Forwards the administration window's two requests to the log window's opener and to the
// transfers, letting only web pages through.
void AdminWindowControl::openUrl(const QUrl &url)
{
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return;
    m_parts.logWindowControl->openUrl(url);
}

bool AdminWindowControl::requestMediaUpload(const QString &path, std::function<void(bool ok)> done)
{
    return m_parts.transfers->requestMediaUpload(path, std::move(done));
}

} // namespace qo::app
