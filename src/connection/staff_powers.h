// SPDX-License-Identifier: GPL-3.0-or-later
// My staff powers as the room user table's arrivals need them. The composition root implements it
// over the staff state and the staff sign-on dialog.
#pragma once

namespace qo::connection {

class StaffPowers {
public:
    virtual ~StaffPowers() = default;
    // The server confirmed my staff sign-on ("[EMPOWERED ]") and has not withdrawn it.
    virtual bool empowered() const = 0;
    // "[REPOWERUP ]" with the staff text of this moment (challenge, badge, name and password
    // enciphered); sent at every arrival while empowered.
    virtual void sendRepowerUp() = 0;
};

} // namespace qo::connection
