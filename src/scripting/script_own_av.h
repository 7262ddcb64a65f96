// SPDX-License-Identifier: GPL-3.0-or-later
// What the own-AV routines need of my AV beyond my user record, and of the props window: the
// count of frames the props window keeps, its undress action, fresh prop IDs, the active prop set
// and the set's position bar. The room's own-AV model and the composition root implement it;
// every member is called on the main thread only.
#pragma once

#include <QByteArray>
#include <QString>

namespace qo::scripting {

class ScriptOwnAv {
public:
    virtual ~ScriptOwnAv() = default;
    // MyPropCount: the slot the next added prop goes into, 1..16 (1 when nothing is worn).
    virtual int myPropCount() const = 0;
    virtual void setMyPropCount(int count) = 0;
    // The props window's undress: refused while pinned, else every prop off and "[NAKED     ]".
    virtual void goNaked() = 0;
    // GetAVHash: a new unique prop ID.
    virtual QByteArray newPropId() = 0;
    // The active prop set's file; empty when there is none.
    virtual QString activePropSetPath() const = 0;
    // The set now ends at record `lastIndex`: the props window's position bar and matrix follow.
    virtual void propSetGrew(int lastIndex) = 0;
};

} // namespace qo::scripting
