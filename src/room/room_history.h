// SPDX-License-Identifier: GPL-3.0-or-later
// RoomHistory for Ctrl+B and Ctrl+F: up to 32 room names with a count. Entry k (from 1) is the
// k-th room loaded since the connect and the current room is entry `count`; going back lowers the
// count, so the entries after it stay for going forward until another room is loaded over them.
// The history knows the connect it counts from: a new connect finds it empty.
#pragma once

#include "connection/room_change.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>

namespace qo::room {

inline constexpr int kRoomHistoryEntries = 32;

class RoomHistory {
public:
    // A room was loaded during connect `connectGeneration`: it becomes entry count + 1. A full
    // history drops its first entry.
    void arrived(const QByteArray &roomName, std::uint32_t connectGeneration);
    // Empties a history of another connect than `connectGeneration`.
    void forConnect(std::uint32_t connectGeneration);
    void clear() { *this = RoomHistory(); }

    int count() const { return m_count; }
    // Entry k, 1..32; empty outside.
    QByteArray entry(int k) const;

    // Back needs more than one room: the count goes down by 2 and the room before the current one
    // is returned (loading it counts it again). Nothing, and no change, otherwise.
    std::optional<QByteArray> back();
    // Forward needs an entry after the current one; the count is left to the load.
    std::optional<QByteArray> forward() const;

private:
    std::array<QByteArray, kRoomHistoryEntries> m_entries{};
    int m_count = 0;
    int m_known = 0; // entries 1..m_known hold names
    std::uint32_t m_connect = 0; // the connect the entries belong to
};

// Ctrl+B / Ctrl+F: leaves the room and asks the server for the room from the history of this
// connect. A failed send writes "Error going back." or "Error going forward.". Nothing happens
// without such a room.
bool goBack(RoomHistory &history, connection::RoomChange &roomChange);
bool goForward(RoomHistory &history, connection::RoomChange &roomChange);

} // namespace qo::room
