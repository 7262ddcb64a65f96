// SPDX-License-Identifier: GPL-3.0-or-later
// RunClientScript: runs a client script's text on a script thread. The script host implements it.
#pragma once

#include <QByteArray>

namespace qo::shell {

class ClientScriptRunner {
public:
    virtual ~ClientScriptRunner() = default;
    // Returns at once; `source` is the script text (what Memo1 holds), a, b, c its arguments.
    virtual void runClientScript(const QByteArray &source, const QByteArray &a, const QByteArray &b,
                                 const QByteArray &c) = 0;
};

} // namespace qo::shell
