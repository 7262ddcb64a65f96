// SPDX-License-Identifier: GPL-3.0-or-later
// The script host: the four thread kinds (compile only, compile the room script, a client script,
// a room event), one thread per run, tracked so that a room exit, a new room and the close can
// cancel them; the room script's compiled code; the shared event texts and the editor's message
// list. Every public member is called on the main thread and returns at once: compiles and runs
// go to their own threads, and the main thread never waits on one.
#pragma once

#include "connection/script_host.h"
#include "scripting/host_services.h"
#include "scripting/script_env.h"

#include <QByteArray>
#include <QByteArrayList>

#include <functional>
#include <memory>

namespace qo::scripting {

inline constexpr int kDefaultRoomRunCap = 8;

class ScriptHost final : public connection::ScriptHost {
public:
    explicit ScriptHost(std::shared_ptr<HostServices> services);
    // Stops every run (as the close does) and detaches: work they still hand over does nothing.
    ~ScriptHost() override;
    ScriptHost(const ScriptHost &) = delete;
    ScriptHost &operator=(const ScriptHost &) = delete;

    // RunClientScript: compiles and runs `source` (what Memo1 holds) binding list 1.
    void runClientScript(const QByteArray &source, const QByteArray &arg, const QByteArray &who,
                         const QByteArray &extra) override;
    // The fixed script Scripts/<name> of AppDir: the editor list and Memo1 cleared, then run.
    bool runClientScriptFile(const QByteArray &name, const QByteArray &arg, const QByteArray &who,
                             const QByteArray &extra) override;
    // RunRoomScript: runs the kept room code for event `eventNumber` binding lists 1 and 2. Does
    // nothing without code, after the close, or beyond the cap of room runs. Event 6 first
    // cancels the runs of the room being left.
    void runRoomScript(int eventNumber, const QByteArray &arg, const QByteArray &who,
                       const QByteArray &extra) override;
    // StartCompileRoomScript: `compiled` runs on the main thread with the outcome, unless the room
    // was built anew in between (the compile is then dropped and nothing is called). On success
    // the code is kept for the room's events.
    void startCompileRoomScript(const QByteArray &scriptText, std::function<void(bool ok)> compiled) override;
    void clearNamedGlobals() override;
    // StartCompileOnlyScript: the editor's check of `source`; reports to the editor list.
    void startCompileOnlyScript(const QByteArray &source);

    // LoadRoom: the room's code is dropped, every room run cancelled, a compile under way dropped.
    void roomBuilt();
    // The close's stop flag: every run is cancelled, none joined, nothing starts afterwards.
    void shutDown();
    bool isShutDown() const;
    bool hasRoomCode() const;

    // The room runs at once, cancelled ones not counted; an event beyond it is dropped.
    void setRoomRunCap(int cap) { m_roomRunCap = cap; }
    int activeRuns() const;
    int activeRoomRuns() const;
    // Tests and benchmarks only: runs the event loop until no run is left or `ms` have passed.
    bool waitIdle(int ms);

    // Host-owned text holders of the main window (Memo1, RoomScriptMemo).
    QByteArray memo1;
    QByteArray roomScriptMemo;
    // The shared event data the rest of the client reads; the starters set them.
    QByteArray scriptArgString, whatTheySaid, whoSpoke;
    int roomEventNumber = 0;

    // The script editor's message list (vseditor.vsmessages); the listener runs on the main thread
    // after every change, a clear included.
    const QByteArrayList &editorMessages() const;
    void clearEditorMessages();
    // The editor's own lines (search hits), appended in one batch.
    void addEditorMessages(const QByteArrayList &lines);
    void setEditorListener(std::function<void()> changed);

    HostServices &services() { return *m_services; }
    const std::shared_ptr<HostServices> &sharedServices() const { return m_services; }

    struct Core; // shared with the run threads

private:
    void setEventData(const QByteArray &arg, const QByteArray &who);

    std::shared_ptr<HostServices> m_services;
    std::shared_ptr<Core> m_core;
    int m_roomRunCap = kDefaultRoomRunCap;
};

} // namespace qo::scripting
