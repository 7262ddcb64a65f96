// SPDX-License-Identifier: GPL-3.0-or-later
// My own AV in a headless test: it records what it was asked.
#pragma once

#include "connection/own_avatar.h"

#include <QByteArrayList>

namespace qo::test {

class RecordingOwnAvatar : public connection::OwnAvatar {
public:
    void sendAvChange() override { calls << "announce"; }
    bool localAvChanged() const override { return changed; }
    void setLocalAvChanged(bool on) override { changed = on; }
    void goNaked() override { calls << "naked"; }
    void wearAvMacroSlot(int slot) override { calls << "wear " + QByteArray::number(slot); }
    bool putPropsInSet() override
    {
        calls << "put props";
        return putResult;
    }
    void scanForMissingProps() override { calls << "scan"; }

    QByteArrayList calls;
    bool changed = false;
    bool putResult = true;
};

} // namespace qo::test
