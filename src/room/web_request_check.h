// SPDX-License-Identifier: GPL-3.0-or-later
// What the web spots' browsers ask of every request they make (WebAddressCheck answers).
#pragma once

#include <QByteArrayView>

#include <functional>

namespace qo::room {

enum class WebVerdict { Allowed, Refused, Pending };

class WebRequestCheck {
public:
    virtual ~WebRequestCheck() = default;
    // At once, without waiting; Pending starts the look-up the verdict waits for.
    virtual WebVerdict verdict(QByteArrayView address) = 0;
    // The verdict once it is known; `done` runs at once when no look-up is needed.
    virtual void check(QByteArrayView address, std::function<void(bool allowed)> done) = 0;
};

} // namespace qo::room
