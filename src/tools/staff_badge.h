// SPDX-License-Identifier: GPL-3.0-or-later
// The badge changer of the log window's staff strip (ToolBandB): while empowered, each press
// steps my badge 0 -> 1 -> ... -> 9 -> 0 and, when connected, sends "[REPOWERUP ]" with the
// staff text of the new badge, which the server checks before every room learns the badge.
#pragma once

#include <QByteArray>

namespace qo {
class LineSender;
}

namespace qo::tools {

class StaffTextSource;

// 0..8 step up by one; 9 and any other value give 0.
int nextBadge(int badge);

// One press: false (and nothing changes) unless `empowered`. The text is read after the badge
// changed, so it carries the new digit.
bool pressBadge(bool empowered, bool connected, int &badge, const StaffTextSource &staffText, LineSender &sender);

} // namespace qo::tools
