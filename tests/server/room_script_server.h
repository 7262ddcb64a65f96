// SPDX-License-Identifier: GPL-3.0-or-later
// What the scripted server does for room-script tests: a room definition with one spot and a
// room script sent the way a server sends it, and where the client's lines arrived.
#pragma once

#include "test_server.h"

#include "support/wait_until.h"

#include <QByteArray>

#include <algorithm>

namespace qo::test {

// The position of the first line the server read that contains `text`; -1 when none.
inline int receivedAt(TestServer &server, const QByteArray &text)
{
    const auto all = server.received();
    for (int i = 0; i < all.size(); ++i)
        if (all[i].line.contains(text))
            return i;
    return -1;
}

inline int countReceived(TestServer &server, const QByteArray &text)
{
    const auto all = server.received();
    return int(std::count_if(all.begin(), all.end(), [&](const TestServer::Received &r) { return r.line.contains(text); }));
}

enum class Head { RmulStart, RoomStart };

// A room definition with one spot (1: 100,100 200 x 200, kind 0) and the room script `script`.
// "[RMUL START]" carries the four web groups, "[ROOM-START]" none. Without `cached` the parts
// follow the client's request for them, as a server sends them.
inline bool sendRoom(TestServer &server, const QByteArray &uid, const QByteArray &script, const QByteArray &name,
                     Head kind = Head::RmulStart, bool cached = false, int timeoutMs = 20000)
{
    // Head: UID|Image|Number|Movie|MovieX|MovieY|LandingX|LandingY|LandingZ|Access|Max|, the web
    // groups (URL|X|Y|W|H|), twelve flags with the script name after them, owner, passwords,
    // sound, name.
    QByteArray head = uid + "||7||0|0|300|300|0|0|24|";
    if (kind == Head::RmulStart) {
        for (int w = 1; w <= 4; ++w)
            head += "|0|0|0|0|";
    }
    head += "NNNNNNNNNNNN" + script + "|Owner|opw|upw||" + name;
    const int before = int(server.received().size());
    server.inject(" ", kind == Head::RmulStart ? "[RMUL START]" : "[ROOM-START]", head);
    if (cached)
        return true;
    const QByteArray request = (kind == Head::RmulStart ? "[REQUESTRMD]" : "[REQUEST RD]") + uid;
    if (!waitUntil(
            [&] {
                const auto all = server.received();
                return std::any_of(all.begin() + std::min<qsizetype>(before, all.size()), all.end(),
                                   [&](const TestServer::Received &r) { return r.line == request; });
            },
            timeoutMs))
        return false;
    server.inject(" ", "[RMULBIT011]", uid + "|N|100|100|200|200|0|0|0|0|0|0|0|0|0|0|");
    server.inject(" ", kind == Head::RmulStart ? "[RMULBITEND]" : "[RM-PARTEND]", uid);
    return true;
}

} // namespace qo::test
