// SPDX-License-Identifier: GPL-3.0-or-later
// Display mode switching: never done on Linux. The caller logs that the switch was skipped and keeps
// the saved sizes, so the settings round-trip unchanged.
#pragma once

namespace qo::platform {

// Always false: the display is left as the desktop set it.
inline bool changeDisplayMode(int /*width*/, int /*height*/)
{
    return false;
}

} // namespace qo::platform
