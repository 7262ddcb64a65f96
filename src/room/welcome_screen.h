// SPDX-License-Identifier: GPL-3.0-or-later
// ShowWelcomeText: the welcome screen drawn into the room picture while no room is shown: ten texts
// with a 2-pixel black shadow and six 16 x 16 icons copied from the tool band picture.
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <optional>

namespace qo::room {

// Six 16 x 16 icons side by side (96 x 16), for when the main window gives no tool band picture.
QImage builtInToolBand();

// Draws into `picture`; icons k = 0..5 come from (16k, 0) of `toolBand` (opaque) and land at
// (36, 342 + 20k).
void showWelcomeText(QImage &picture, const QImage &toolBand);

// The help screen's switch in a command line: true for "HELP ICONS ON" at characters 2 to 14,
// false for "HELP ICONS OFF" at 2 to 15 (upper-cased, so any case); nothing for any other line.
std::optional<bool> helpIconsSwitch(QByteArrayView line);

} // namespace qo::room
