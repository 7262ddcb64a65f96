// SPDX-License-Identifier: GPL-3.0-or-later
// What the server administration window asks of the rest of the client: the desktop's opener for
// web pages, and media uploads, which only the transfers may start (the server's grant must match
// a path they recorded). The composition root implements it.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace qo::tools {

class AdminWindowActions {
public:
    virtual ~AdminWindowActions() = default;
    // An http or https page.
    virtual void openUrl(const QUrl &url) = 0;
    // "[SEND MEDIA]" + path; false (with its own chat-log line) when it could not be sent. `done`
    // runs once the granted upload has sent its last block (true) or stopped (false).
    virtual bool requestMediaUpload(const QString &path, std::function<void(bool ok)> done) = 0;
};

} // namespace qo::tools
