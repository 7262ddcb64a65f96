// SPDX-License-Identifier: GPL-3.0-or-later
// The badge changer.
#include "tools/staff_badge.h"

#include "common/line_sender.h"
#include "tools/staff_sign_on.h"

namespace qo::tools {

int nextBadge(int badge)
{
    return badge >= 0 && badge < 9 ? badge + 1 : 0;
}

// True means that the press was accepted, not that a line was sent: without a connection the badge
// still steps, and the result of sendLine is not looked at.
bool pressBadge(bool empowered, bool connected, int &badge, const StaffTextSource &staffText, LineSender &sender)
{
    if (!empowered)
        return false;
    badge = nextBadge(badge);
    if (connected)
        sender.sendLine("[REPOWERUP ]", staffText.staffText());
    return true;
}

} // namespace qo::tools
