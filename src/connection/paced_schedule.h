// SPDX-License-Identifier: GPL-3.0-or-later
// A paced schedule: the lines an upload sends, the waits between them and the gauge and label
// updates beside them, built up front by a headless function and carried out by one of two
// runners. The protocol's pacing is part of the wire: a server line that asks for an upload is not
// followed by the next line until the whole schedule ran.
//
// runOnMainThread() steps through the schedule with timers and keeps the line's hand-off token
// until the last step, so the reader waits without the window freezing. runBlocking() is for the
// reader thread itself: it sleeps, sends directly (the writer serialises whole lines) and hands
// every display step to the main thread.
//
// A send that fails ends the schedule there, unless the step was marked as ignoring failures
// (the announce lines the protocol sends "errors ignored").
#pragma once

#include "common/line_sender.h"
#include "common/timers.h"
#include "connection/transfer_display.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qo::connection {

struct PacedStep {
    enum class Kind { Send, Wait, Gauge, Label, Call };
    Kind kind = Kind::Send;
    QByteArray tag;     // Send
    QByteArray payload; // Send; the text of Label
    bool ignoreFailure = false;
    int value = 0;      // Wait: ms; Gauge: progress
    bool visible = false;
    std::function<void()> call; // Call: runs on the main thread
    // Send: when set, the payload is made when the step runs (a block read from a file then, so a
    // large file is never held whole); nothing, with `error` set, stops the schedule.
    std::function<std::optional<QByteArray>(QString *error)> produce;
};

class PacedSchedule {
public:
    void send(QByteArray tag, QByteArray payload, bool ignoreFailure = false);
    void sendProduced(QByteArray tag, std::function<std::optional<QByteArray>(QString *error)> produce);
    void wait(int ms);
    void gauge(int progress, bool visible);
    void label(QByteArray text);
    void call(std::function<void()> fn);
    void append(PacedSchedule other);

    const std::vector<PacedStep> &steps() const { return m_steps; }
    bool empty() const { return m_steps.empty(); }
    // The sum of all waits, ms.
    std::int64_t totalWaitMs() const;

private:
    std::vector<PacedStep> m_steps;
};

struct PacedRun {
    LineSender *sender = nullptr;
    TransferDisplay *display = nullptr;
    // Failure report: the tag of the line that could not be written and the error.
    std::function<void(const QByteArray &tag, const QString &error)> failed;
    // Stop early when this says so (a new connection took over, the client shuts down).
    std::function<bool()> cancelled;
};

// Main thread: the waits are `timers`' tasks. `token` is held until the last step ran or the run
// stopped; `done` runs then with true when every step ran. A line the sender says would wait for
// room in its send buffer (LineSender::mustWaitForRoom) is tried again on the timers, and fails
// with kSendTimedOutError after kSendTimeoutMs, so the window never waits in the write.
void runOnMainThread(std::shared_ptr<const PacedSchedule> schedule, PacedRun run, Timers &timers,
                     std::shared_ptr<void> token, std::function<void(bool ok)> done = {});

// Reader thread. `sleep` waits (std::this_thread::sleep_for when empty); `toMain` hands a display
// or Call step to the main thread (the step runs there, it is run here when empty). Returns true
// when every step ran.
bool runBlocking(const PacedSchedule &schedule, PacedRun run, std::function<void(int ms)> sleep,
                 std::function<void(std::function<void()>)> toMain);

} // namespace qo::connection
