// SPDX-License-Identifier: GPL-3.0-or-later
// ScriptEnv: what a library routine sees of its run: the run's own copies of the event data, the
// services, the run's sleep and the hand-off to the main thread. Cheap to copy; a copy keeps the
// run's context alive, so a handed-off task may hold one.
#pragma once

#include "scripting/engine/engine.h"
#include "scripting/host_services.h"

#include <QByteArray>

#include <chrono>
#include <functional>
#include <memory>

namespace qo::scripting {

enum class ThreadKind { CompileOnly, CompileRoom, Client, Room };

// Taken on the main thread when the run starts; never changed afterwards.
struct RunData {
    ThreadKind kind = ThreadKind::Client;
    int event = 0; // RoomEventNumber of a room run
    QByteArray arg, who, extra;
};

struct RunContext {
    RunData data;
    std::shared_ptr<HostServices> services;
    std::shared_ptr<script::CancelToken> cancel = std::make_shared<script::CancelToken>();
    RunLinkMarks linkMarks; // main thread only, inside the run's hand-offs
};

class ScriptEnv {
public:
    ScriptEnv() = default;
    explicit ScriptEnv(std::shared_ptr<RunContext> ctx) : m_ctx(std::move(ctx)) {}

    bool valid() const { return m_ctx != nullptr; }
    const RunData &run() const { return m_ctx->data; }
    HostServices &services() const { return *m_ctx->services; }
    bool cancelled() const { return m_ctx->cancel->cancelled(); }
    // The run's sleep: false when the run was cancelled before or during it.
    bool sleep(std::chrono::milliseconds ms) const { return m_ctx->cancel->sleepFor(ms); }
    // Runs `fn` on the main thread with the services and waits; false when the run was cancelled
    // first or the host has closed. Inline on the main thread.
    bool onMain(const std::function<void(HostServices &)> &fn) const;
    // Where the links this run follows come from; the marks are the run's own. Main thread only
    // (inside a hand-off), as the marks are.
    LinkOrigin linkOrigin() const
    {
        return {m_ctx->data.kind == ThreadKind::Room, m_ctx->data.event, &m_ctx->linkMarks};
    }

    // The context of the run on this thread, set by the host around each run; null elsewhere.
    static ScriptEnv current();
    static void setCurrent(std::shared_ptr<RunContext> ctx);

private:
    std::shared_ptr<RunContext> m_ctx;
};

} // namespace qo::scripting
