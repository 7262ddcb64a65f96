// SPDX-License-Identifier: GPL-3.0-or-later
// What the tag handlers, the user table and the main tick ask of my own AV. The room's own-AV model
// is it; the composition root hands it over.
#pragma once

namespace qo::connection {

class OwnAvatar {
public:
    virtual ~OwnAvatar() = default;
    // "[MYAVFRAMES]" with the props I wear (their cached copies dated today).
    virtual void sendAvChange() = 0;
    // My AV changed here and was not announced yet.
    virtual bool localAvChanged() const = 0;
    virtual void setLocalAvChanged(bool changed) = 0;
    // Every worn prop taken off (one blank prop) and "[NAKED     ]"; refused while I am pinned.
    virtual void goNaked() = 0;
    // Wears AV macro `slot` (1..10).
    virtual void wearAvMacroSlot(int slot) = 0;
    // My worn props appended to the active prop set; false (with a chat line) when that failed.
    virtual bool putPropsInSet() = 0;
    // The props I wear that the cache lacks, copied from the active prop set, and my AV announced.
    virtual void scanForMissingProps() = 0;
};

} // namespace qo::connection
