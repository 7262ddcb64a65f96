// SPDX-License-Identifier: GPL-3.0-or-later
// The room move band.
#include "tools/room_move_band.h"

#include "common/line_sender.h"
#include "common/prompts.h"
#include "connection/client_context.h"
#include "connection/room_record.h"
#include "connection/session_state.h"

namespace qo::tools {

// Turns a press on the band into at most one line to the server, with a yes/no question in
// between. press gets the move from roomMoveAt, notes which connection and room it is about, asks,
// and sends only if both are unchanged afterwards. roomMoveHint uses borders of its own and takes
// no part in a press.
RoomMove roomMoveAt(int x)
{
    // There is no outer bound: a negative x gives Delete, and 34 or anything beyond it gives Down.
    if (x < 14)
        return RoomMove::Delete;
    return x < 34 ? RoomMove::Up : RoomMove::Down;
}

std::optional<QByteArray> roomMoveHint(int x)
{
    if (x < 16)
        return QByteArray("Delete Room.");
    if (x < 32)
        return QByteArray("Move Room Up The List.");
    if (x < 48)
        return QByteArray("Move Room Down The List.");
    return std::nullopt;
}

RoomMoveBand::RoomMoveBand(connection::ClientContext &ctx, Prompts &prompts, const RoomMoveBandHost &host)
    : m_ctx(ctx), m_prompts(prompts), m_host(host)
{
}

void RoomMoveBand::press(int x)
{
    if (!m_host.bandVisible() || m_host.roomEditorActive())
        return;
    const RoomMove move = roomMoveAt(x);
    if (move == RoomMove::Delete && !m_host.authorIconVisible())
        return;
    // Copied by value before the question, because m_ctx can change while it is open. A different
    // generation blocks the send even if the room has the same name and number as before.
    const std::uint32_t generation = m_ctx.session.connectGeneration;
    const QByteArray room = m_ctx.room.name();
    const std::uint16_t number = m_ctx.room.number();
    const bool yes = m_prompts.askYesNo(move == RoomMove::Delete ? QStringLiteral("Are you sure you want to delete the room?")
                                                                 : QStringLiteral("Are you sure you want to move the room?"));
    // The question ran an event loop: only the room it asked about is deleted or moved.
    if (!yes || !m_host.authorIconVisible() || !m_ctx.session.connected.load()
        || m_ctx.session.connectGeneration != generation || m_ctx.room.name() != room || m_ctx.room.number() != number)
        return;
    switch (move) {
    case RoomMove::Delete: m_ctx.sender.sendLine("[DELETEROOM]", {}); break;
    case RoomMove::Up: m_ctx.sender.sendLine("[MOVEROOMUP]", "1"); break;
    case RoomMove::Down: m_ctx.sender.sendLine("[MOVEROOMDN]", "1"); break;
    }
}

} // namespace qo::tools
