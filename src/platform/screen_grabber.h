// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the screen's pixels around the pointer, for the AV editor's screen magnifier. On X11
// the whole screen can be read; under Wayland no client may read other windows, so the caller
// falls back to its own windows' pixels.
#pragma once

#include <QImage>
#include <QRect>
#include <optional>

namespace qo::platform {

class ScreenGrabber {
public:
    virtual ~ScreenGrabber() = default;
    // Whether other windows' pixels can be read at all.
    virtual bool readsOtherWindows() const = 0;
    // The screen's pixels of `area` (global coordinates); nothing when they cannot be read.
    virtual std::optional<QImage> grab(const QRect &area) = 0;
};

// QScreen::grabWindow(0, ...) of the screen under the area; reads other windows only on X11.
class QtScreenGrabber final : public ScreenGrabber {
public:
    bool readsOtherWindows() const override;
    std::optional<QImage> grab(const QRect &area) override;
};

} // namespace qo::platform
