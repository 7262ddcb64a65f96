// SPDX-License-Identifier: GPL-3.0-or-later
// A script host that records what it was asked to run: "client <text> <arg> <who>",
// "file <name> <arg> <who>", "room <event> <arg> <who>", "compile" and "clear globals".
#pragma once

#include "connection/script_host.h"

#include <QByteArrayList>
#include <QSet>

namespace qo::test {

class RecordingScripts : public connection::ScriptHost {
public:
    void runClientScript(const QByteArray &text, const QByteArray &arg, const QByteArray &who,
                         const QByteArray &) override
    {
        calls << "client " + text + " " + arg + " " + who;
    }
    bool runClientScriptFile(const QByteArray &name, const QByteArray &arg, const QByteArray &who,
                             const QByteArray &) override
    {
        calls << "file " + name + " " + arg + " " + who;
        return existingFiles.contains(name);
    }
    void runRoomScript(int event, const QByteArray &arg, const QByteArray &who, const QByteArray &) override
    {
        calls << "room " + QByteArray::number(event) + " " + arg + " " + who;
    }
    void startCompileRoomScript(const QByteArray &, std::function<void(bool)> compiled) override
    {
        calls << "compile";
        pendingCompile = std::move(compiled);
    }
    void clearNamedGlobals() override { calls << "clear globals"; }

    QByteArrayList calls;
    QSet<QByteArray> existingFiles; // the fixed scripts runClientScriptFile finds
    std::function<void(bool)> pendingCompile;
};

} // namespace qo::test
