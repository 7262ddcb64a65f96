// SPDX-License-Identifier: GPL-3.0-or-later
// DispatchURL: follows a link (qoc://, rm:, prop:, web). The room view implements it; the shell
// hands it command-line and hand-off links.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qo::shell {

class UrlDispatcher {
public:
    virtual ~UrlDispatcher() = default;
    // Main thread only. `url` is Windows-1252 bytes in its own case.
    virtual void dispatchUrl(QByteArrayView url) = 0;
};

// A link's form as handed on: one trailing "/" removed, nothing else.
inline QByteArray withoutTrailingSlash(QByteArrayView url)
{
    return url.endsWith('/') ? url.chopped(1).toByteArray() : url.toByteArray();
}

} // namespace qo::shell
