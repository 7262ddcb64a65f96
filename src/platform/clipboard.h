// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop clipboard as the script library uses it: a picture put on it. The Qt clipboard
// stands in for the system's bitmap format; tests hand in a fake.
#pragma once

#include <QImage>

namespace qo::platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setImage(const QImage &image) = 0;
};

// QGuiApplication's clipboard; does nothing without a GUI application.
class QtClipboard final : public Clipboard {
public:
    void setImage(const QImage &image) override;
};

} // namespace qo::platform
