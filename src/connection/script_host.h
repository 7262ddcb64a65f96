// SPDX-License-Identifier: GPL-3.0-or-later
// What the connection and the main tick need of the script host, which the scripting subsystem
// implements. Arguments are Windows-1252 bytes, as scripts see them.
#pragma once

#include <QByteArray>

#include <functional>

namespace qo::connection {

class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // RunClientScript: runs `scriptText` (the loaded file, not its name) on the client-script thread;
    // the script reads `arg` as WhatTheySaid and ScriptArgString, `who` as WhoSpoke.
    virtual void runClientScript(const QByteArray &scriptText, const QByteArray &arg,
                                 const QByteArray &who, const QByteArray &extra) = 0;
    // Runs the fixed client script Scripts/<name> (found without regard to case) as
    // runClientScript does; false when there is no such file or its name is refused.
    virtual bool runClientScriptFile(const QByteArray &name, const QByteArray &arg, const QByteArray &who,
                                     const QByteArray &extra) = 0;
    // RunRoomScript: room event `eventNumber` (5 room enter, 11 sign-on, ...) of the compiled room script.
    virtual void runRoomScript(int eventNumber, const QByteArray &arg, const QByteArray &who,
                               const QByteArray &extra) = 0;
    // StartCompileRoomScript: compiles the room script; `compiled` is called on the main thread
    // with the outcome, which sets RoomScriptReady.
    virtual void startCompileRoomScript(const QByteArray &scriptText, std::function<void(bool ok)> compiled) = 0;
    // Empties the seven tables of 128 named script globals.
    virtual void clearNamedGlobals() = 0;
};

} // namespace qo::connection
