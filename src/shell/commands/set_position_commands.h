// SPDX-License-Identifier: GPL-3.0-or-later
// The SET family: the anchors of my talk, think and sticky balloons and of my name, announced to
// the server, which relays them to the room; nothing changes here until it does.
//
// Rows in the order tested, each on the handler's copy of the line. SETTALK and SETSTICKY are
// prefixes, so 'SETTALKXY 10,20 runs the mouse form first and the typed one last; SETTHINK
// compares ten characters, so it needs the line to end right after the keyword. The typed forms
// send the rest from the blank after the keyword, so their tags carry that blank as the mouse
// forms' tags do.
#pragma once

#include "scripting/text_commands.h"

#include <QPoint>

namespace qo::shell {

struct CommandContext;

// Where the mouse last stood over the room, in room pixels.
class RoomPointer {
public:
    virtual ~RoomPointer() = default;
    virtual QPoint roomMouse() const = 0;
};

class SetPositionCommands : public scripting::CommandFamily {
public:
    SetPositionCommands(CommandContext &ctx, const RoomPointer &pointer) : m_ctx(ctx), m_pointer(pointer) {}

    void run(QByteArray &line) override;

private:
    void nameY(const QByteArray &line);
    void fromMouse(QByteArrayView tag, QByteArrayView what, bool flipMirrors);
    void typed(const QByteArray &line, qsizetype keywordLength, QByteArrayView tag, QByteArrayView what, int maxX,
               int maxY);

    CommandContext &m_ctx;
    const RoomPointer &m_pointer;
};

} // namespace qo::shell
