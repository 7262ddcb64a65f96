// SPDX-License-Identifier: GPL-3.0-or-later
// The room move band of the log window's staff strip (RoomMoveToolBand, 48 pixels, three parts):
// a press deletes my room or moves it up or down the room list, after a question. The press and
// hover borders differ (14/34 against 16/32/48), as the band always had them.
#pragma once

#include <QByteArray>

#include <optional>

namespace qo {
class Prompts;
}
namespace qo::connection {
struct ClientContext;
}

namespace qo::tools {

enum class RoomMove { Delete, Up, Down };
// The part a press at `x` acts on: below 14 delete, below 34 up, else down.
RoomMove roomMoveAt(int x);
// The hint shown at `x`: below 16 delete, below 32 up, below 48 down; nothing from 48 on.
std::optional<QByteArray> roomMoveHint(int x);

// What the band asks of the strip and the room editor.
class RoomMoveBandHost {
public:
    virtual ~RoomMoveBandHost() = default;
    virtual bool bandVisible() const = 0;
    virtual bool authorIconVisible() const = 0;
    virtual bool roomEditorActive() const = 0;
};

class RoomMoveBand {
public:
    RoomMoveBand(connection::ClientContext &ctx, Prompts &prompts, const RoomMoveBandHost &host);
    // A press at `x`: nothing while the band is hidden or the room editor is open; else the
    // question, and on Yes the line, sent only while the author icon shows and the connection and
    // the room are still those the question was about.
    void press(int x);

private:
    connection::ClientContext &m_ctx;
    Prompts &m_prompts;
    const RoomMoveBandHost &m_host;
};

} // namespace qo::tools
