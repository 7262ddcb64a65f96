// SPDX-License-Identifier: GPL-3.0-or-later
// What the presence tags ask of the client around them beyond the room, the media, my AV, the
// voice and the dialogs. The composition root implements it.
#pragma once

#include <QByteArray>

namespace qo::connection {

class PresenceServices {
public:
    virtual ~PresenceServices() = default;
    // Changes server as a qoc:// link says, signing on with the password saved for that host.
    virtual void followServerLink(const QByteArray &link) = 0;
    // My new name (at most 40 characters) as the connect window's record keeps it.
    virtual void setSavedUserName(const QByteArray &name) = 0;
    // A new, practically unique prop ID: the machine serial, the time to the millisecond and a
    // counter.
    virtual QByteArray newPropId() = 0;
};

} // namespace qo::connection
