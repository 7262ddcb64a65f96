// SPDX-License-Identifier: GPL-3.0-or-later
// Users put into a room user table for tests that need them there but not the presence tags: the
// table's own arrival steps over recording fakes. The room has no landing point set (0, 0), the
// cache no blank prop, and "[LOGGED IN ]" has no steps of its own.
#pragma once

#include "connection/room_users.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/recording_own_avatar.h"
#include "support/fakes/recording_presence.h"

namespace qo::test {

class TableArrivals : private connection::ArrivalSteps {
public:
    explicit TableArrivals(connection::RoomUsers &users) : m_users(users), m_staff(staff) {}
    // Arrivals whose staff re-sign-on goes to `powers`.
    TableArrivals(connection::RoomUsers &users, connection::StaffPowers &powers) : m_users(users), m_staff(powers) {}

    connection::AddResult add(connection::EntryTag tag, QByteArrayView name, QByteArrayView payload)
    {
        return m_users.addRoomUser(tag, name, payload, m_links);
    }

    ContextFixture fixture; // its own table stays empty; the lines the arrivals sent are in its sender
    RecordingOwnAvatar own;
    RecordingStaffPowers staff{fixture.sender};

private:
    std::optional<avatars::PropRec> blankProp() override { return std::nullopt; }
    void loggedInSlotTaken(int, bool) override {}

    connection::RoomUsers &m_users;
    connection::StaffPowers &m_staff;
    connection::ClientContext m_ctx{fixture.session, m_users,          fixture.local,    fixture.room,
                                    fixture.sender,  fixture.chat,     fixture.scripts,  fixture.settings,
                                    fixture.timers,  fixture.tick};
    connection::ArrivalLinks m_links{m_ctx, own, fixture.view, m_staff, *this};
};

} // namespace qo::test
