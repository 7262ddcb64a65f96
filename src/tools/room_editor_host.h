// SPDX-License-Identifier: GPL-3.0-or-later
// What the room editor's window asks of the running client beyond its own record: the room in
// view, the connection, the chat line and the closing. The composition root implements it.
#pragma once

#include <optional>

#include "connection/room_record.h"

#include <QByteArray>
#include <QByteArrayList>

namespace qo {
class Prompts;
}

namespace qo::tools {

class RoomEditorHost {
public:
    virtual ~RoomEditorHost() = default;
    // Test room: the folded record whole into CurrentRoom, each spot restarted at its default
    // state, and a redraw. Nothing is sent or cached.
    virtual void testRoom(const connection::RoomRec &room) = 0;
    // Save: the folded record's definition lines to the server (the upload paces itself).
    virtual void saveRoom() = 0;
    // New Room: "[LEFT ROOM ]", then, still connected, "[NEW ROOM  ]".
    virtual void newRoom() = 0;
    // Zip: the room and the files it names packed into AppDir/<ZipFileEdit>.
    virtual void packageRoom() = 0;
    // Restore AVs: I wear each room AV of the stored record (not the grid) in turn.
    virtual void restoreAvs(const connection::RoomRec &room) = 0;
    // The window closed: a redraw, RoomEditorActive cleared.
    virtual void editorClosed() = 0;
    // "[SEND MEDIA]" + path, the path recorded so that only this grant uploads it.
    virtual void requestMediaUpload(const QString &path) = 0;
    // The questions and messages of the window's buttons.
    virtual Prompts &prompts() = 0;
    // The IDs of the props I wear, in order (Add AV).
    virtual QByteArrayList wornPropIds() const = 0;
    // The editor's chat line: its text through the main chat line's Enter.
    virtual void enterChatLine(const QByteArray &line) = 0;
    // Up or Down released in the editor's chat line: the history line to show, if any.
    virtual std::optional<QByteArray> chatLineKeyUp(bool up, bool shift, bool ctrl, bool alt) = 0;
    // The authoring tutorial on the product's web site, announced in the chat log.
    virtual void openTutorial() = 0;
};

} // namespace qo::tools
