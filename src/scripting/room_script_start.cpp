// SPDX-License-Identifier: GPL-3.0-or-later
// The room script's path check and the event sequence after its compile.
#include "scripting/room_script_start.h"

#include "common/app_dir.h"

#include <memory>

namespace qo::scripting {

// Resolves a room's script file and, once it is compiled, runs the entry events in order. The
// steps form a chain of callbacks: compile, optional sign-on event, enter event, arrive script,
// each wait going through the after hook. The hooks are shared by all these callbacks, so they
// outlive the call that started the chain.
std::optional<QString> roomScriptPath(const QString &serverMediaDir, QByteArrayView script, ChatLog *chat)
{
    if (script.isEmpty())
        return std::nullopt; // a room without a script
    const QByteArray file = script.toByteArray() + ".pas";
    auto path = paths::pathInFolder(serverMediaDir, QByteArrayView(file));
    if (!path && chat)
        chat->addChatLine("Room script name refused: " + script.toByteArray());
    return path;
}

void startRoomScript(connection::ScriptHost &host, const QByteArray &source, const QByteArray &roomName, const QByteArray &myName,
                     RoomScriptStartHooks hooks)
{
    auto h = std::make_shared<RoomScriptStartHooks>(std::move(hooks));
    auto debug = [h](const char *text) {
        if (h->debug)
            h->debug(text);
    };
    // Without a timer hook the next step runs at once, so the order holds but the waits vanish.
    auto after = [h](int ms, std::function<void()> fn) {
        if (h->after)
            h->after(ms, std::move(fn));
        else
            fn();
    };
    auto arrive = [h, debug] {
        debug("Executing Script: ArriveRoom.pas");
        if (h->runArriveScript)
            h->runArriveScript();
    };
    // Kept as a bare pointer: the host must outlive the compile and the waits.
    connection::ScriptHost *hostPtr = &host;
    host.startCompileRoomScript(source, [=](bool ok) {
        // Taken before the result is looked at, so a failed compile clears the pending sign-on
        // too.
        const bool signOn = h->takeSignOnPending && h->takeSignOnPending();
        if (h->setReady)
            h->setReady(ok);
        if (!ok) {
            arrive();
            return;
        }
        auto enter = [=] {
            debug("Executing Room Script: RERoomEnter - If LoadRoomScript");
            hostPtr->runRoomScript(5, roomName, myName, {});
            after(400, arrive);
        };
        if (signOn) {
            debug("Executing Room Script: RESignOn - If LoadRoomScript");
            hostPtr->runRoomScript(11, roomName, myName, {});
            after(400, enter);
        } else {
            enter();
        }
    });
}

} // namespace qo::scripting
