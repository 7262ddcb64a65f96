// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the desktop can play sound at all. Qt Multimedia's audio thread crashes when a player
// with an audio output plays on a machine without a sound device, so every audio output is made
// only after this check has found a device.
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace qo::platform {

// Why no sound can be played (the user-facing reason); nothing when a device is there.
using SoundOutputCheck = std::function<std::optional<QString>()>;

} // namespace qo::platform
