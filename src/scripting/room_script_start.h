// SPDX-License-Identifier: GPL-3.0-or-later
// The room script's start on entry: where its file lies, the compile, and the events that follow
// a successful compile. The main tick calls startRoomScript when the downloaded file is pending.
#pragma once

#include "common/chat_log.h"
#include "connection/script_host.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace qo::scripting {

// Media/<server folder>/<script>.pas for the room record's Script field, which must be a bare
// name; a refused one writes "Room script name refused: " + name to the chat log and gives
// nothing, so the room is built as a room without a script. An empty name gives nothing silently.
std::optional<QString> roomScriptPath(const QString &serverMediaDir, QByteArrayView script, ChatLog *chat);

struct RoomScriptStartHooks {
    std::function<void(int ms, std::function<void()>)> after; // ordered main-thread timers
    std::function<void(bool)> setReady;                       // RoomScriptReady
    std::function<bool()> takeSignOnPending;                  // reads SignOnPending and sets it "False"
    std::function<void()> runArriveScript;                    // Scripts/ArriveRoom.pas when present
    std::function<void(const char *)> debug;                  // debug-mode lines
};

// Compiles `source` as the room script. Success: Ready set, then event 11 when sign-on was pending
// and 400 ms, event 5 and 400 ms, ArriveRoom.pas. Failure: Ready stays clear, no event fires,
// SignOnPending becomes "False", ArriveRoom.pas still runs. A compile the next room overtook does
// nothing at all.
void startRoomScript(connection::ScriptHost &host, const QByteArray &source, const QByteArray &roomName, const QByteArray &myName,
                     RoomScriptStartHooks hooks);

} // namespace qo::scripting
