// SPDX-License-Identifier: GPL-3.0-or-later
// The two runners of a paced schedule.
#include "connection/paced_schedule.h"

#include "connection/line_writer.h"

#include <chrono>
#include <thread>

namespace qo::connection {

// Builds a list of upload steps and carries it out in one of two ways. The builder methods append
// steps in call order, and nothing is sent or shown until a runner walks the list. On the main
// thread, step() runs until it meets a wait or a full send buffer, then returns and is resumed by
// a timer, with its position kept in a shared MainRun. runBlocking() walks the same list in one
// loop and sleeps instead. Both ask the cancel callback before a step and stop at a failed send,
// unless that step ignores failures.
void PacedSchedule::send(QByteArray tag, QByteArray payload, bool ignoreFailure)
{
    PacedStep s;
    s.kind = PacedStep::Kind::Send;
    s.tag = std::move(tag);
    s.payload = std::move(payload);
    s.ignoreFailure = ignoreFailure;
    m_steps.push_back(std::move(s));
}

// The payload stays empty here and is made when the step is reached, so an error from produce
// surfaces in the middle of the upload. ignoreFailure keeps its default of false.
void PacedSchedule::sendProduced(QByteArray tag, std::function<std::optional<QByteArray>(QString *error)> produce)
{
    PacedStep s;
    s.kind = PacedStep::Kind::Send;
    s.tag = std::move(tag);
    s.produce = std::move(produce);
    m_steps.push_back(std::move(s));
}

void PacedSchedule::wait(int ms)
{
    PacedStep s;
    s.kind = PacedStep::Kind::Wait;
    s.value = ms;
    m_steps.push_back(std::move(s));
}

void PacedSchedule::gauge(int progress, bool visible)
{
    PacedStep s;
    s.kind = PacedStep::Kind::Gauge;
    s.value = progress;
    s.visible = visible;
    m_steps.push_back(std::move(s));
}

void PacedSchedule::label(QByteArray text)
{
    PacedStep s;
    s.kind = PacedStep::Kind::Label;
    s.payload = std::move(text);
    m_steps.push_back(std::move(s));
}

void PacedSchedule::call(std::function<void()> fn)
{
    PacedStep s;
    s.kind = PacedStep::Kind::Call;
    s.call = std::move(fn);
    m_steps.push_back(std::move(s));
}

void PacedSchedule::append(PacedSchedule other)
{
    for (auto &s : other.m_steps)
        m_steps.push_back(std::move(s));
}

// Counts Wait steps only: Wait 200, Gauge 50, Wait 300 gives 500. Time a main-thread run spends
// polling for buffer room is not part of it.
std::int64_t PacedSchedule::totalWaitMs() const
{
    std::int64_t sum = 0;
    for (const auto &s : m_steps) {
        if (s.kind == PacedStep::Kind::Wait)
            sum += s.value;
    }
    return sum;
}

namespace {

void showStep(const PacedStep &s, TransferDisplay *display)
{
    // Call steps are handled before the display test because they need no display; gauge and label
    // steps are dropped silently when there is none.
    if (s.kind == PacedStep::Kind::Call) {
        if (s.call)
            s.call();
        return;
    }
    if (!display)
        return;
    if (s.kind == PacedStep::Kind::Gauge)
        display->setGauge(s.value, s.visible);
    else if (s.kind == PacedStep::Kind::Label)
        display->setStatus(s.payload);
}

// True when the line went out or its failure does not matter.
bool sendStep(const PacedStep &s, const PacedRun &run)
{
    QString error;
    std::optional<QByteArray> produced;
    if (s.produce) {
        produced = s.produce(&error);
        // A payload that could not be made ends the schedule whatever ignoreFailure says, since
        // there is no line to send.
        if (!produced) {
            if (run.failed)
                run.failed(s.tag, error);
            return false;
        }
    }
    // Without a sender the test stops early and leaves error empty, which is why the report below
    // brings its own text.
    const bool ok = run.sender && run.sender->sendLine(s.tag, produced ? *produced : s.payload, &error);
    if (ok || s.ignoreFailure)
        return true;
    if (run.failed)
        run.failed(s.tag, run.sender ? error : QStringLiteral("Not Connected"));
    return false;
}

// How often a main-thread upload that waits for room in the send buffer looks again, ms.
constexpr int kRoomPollMs = 20;

// What a main-thread run keeps between two timer callbacks. The pending callback holds it by
// shared_ptr; the timers are only pointed to and must outlive the run.
struct MainRun {
    std::shared_ptr<const PacedSchedule> schedule;
    PacedRun run;
    Timers *timers = nullptr;
    std::shared_ptr<void> token;
    std::function<void(bool)> done;
    std::size_t next = 0;
    std::optional<QByteArray> produced; // the payload made for the step that waits for room
    std::optional<std::uint32_t> waitingSince; // Timers::now() when it began to wait
};

// Sent also stands for a timed-out line whose failure the step ignores. WaitForRoom means nothing
// was written and the same step must be tried again.
enum class MainSend { Sent, Failed, WaitForRoom };

// The main thread's send step: a line that would wait in the write for room in the send buffer
// (a server that stopped reading) waits on a timer instead, so the window keeps running; after the
// writer's own time-out it fails as the write would have, with nothing of it sent.
MainSend sendOnMain(MainRun &r, const PacedStep &s)
{
    // A retry passes here again; the kept payload prevents a second call of produce, which could
    // already be at the next block of its file.
    if (s.produce && !r.produced) {
        QString error;
        r.produced = s.produce(&error);
        if (!r.produced) {
            if (r.run.failed)
                r.run.failed(s.tag, error);
            return MainSend::Failed;
        }
    }
    const QByteArray &payload = r.produced ? *r.produced : s.payload;
    if (r.run.sender && r.run.sender->mustWaitForRoom(s.tag.size() + payload.size() + 2)) {
        const std::uint32_t now = r.timers->now();
        if (!r.waitingSince)
            r.waitingSince = now;
        // The unsigned difference stays right when the counter wraps: waiting since 4294967290
        // with now at 10 gives 16 ms.
        if (now - *r.waitingSince < static_cast<std::uint32_t>(kSendTimeoutMs))
            return MainSend::WaitForRoom;
        r.waitingSince.reset();
        r.produced.reset();
        if (s.ignoreFailure)
            return MainSend::Sent;
        if (r.run.failed)
            r.run.failed(s.tag, QString::fromLatin1(kSendTimedOutError));
        return MainSend::Failed;
    }
    r.waitingSince.reset();
    // The copy loses its produce so that sendStep() takes the ready payload instead of making
    // another; the exchange leaves r.produced empty for the next step.
    PacedStep ready = s;
    ready.produce = nullptr;
    ready.payload = r.produced ? *std::exchange(r.produced, std::nullopt) : s.payload;
    return sendStep(ready, r.run) ? MainSend::Sent : MainSend::Failed;
}

void finish(const std::shared_ptr<MainRun> &r, bool ok)
{
    auto done = std::move(r->done);
    // The run lets go of the token before done is called, so done does not execute with the reader
    // still held by this run.
    r->token.reset();
    if (done)
        done(ok);
}

void step(const std::shared_ptr<MainRun> &r)
{
    const auto &steps = r->schedule->steps();
    while (r->next < steps.size()) {
        if (r->run.cancelled && r->run.cancelled())
            return finish(r, false);
        // next moves on before the step runs, so the timer of a Wait resumes at the step after it.
        const PacedStep &s = steps[r->next++];
        switch (s.kind) {
        case PacedStep::Kind::Send:
            switch (sendOnMain(*r, s)) {
            case MainSend::Sent:
                break;
            case MainSend::Failed:
                return finish(r, false);
            case MainSend::WaitForRoom:
                // Undoes the advance so that the timer meets the same Send again: 4 became 5 above
                // and is 4 once more.
                --r->next;
                r->timers->after(kRoomPollMs, [r] { step(r); });
                return;
            }
            break;
        case PacedStep::Kind::Wait:
            r->timers->after(s.value, [r] { step(r); });
            return;
        default:
            showStep(s, r->run.display);
            break;
        }
    }
    finish(r, true);
}

} // namespace

void runOnMainThread(std::shared_ptr<const PacedSchedule> schedule, PacedRun run, Timers &timers,
                     std::shared_ptr<void> token, std::function<void(bool ok)> done)
{
    // The first steps run inside this call. With no Wait and enough buffer room the whole schedule
    // ends, and done is called, before it returns.
    auto r = std::make_shared<MainRun>();
    r->schedule = std::move(schedule);
    r->run = std::move(run);
    r->timers = &timers;
    r->token = std::move(token);
    r->done = std::move(done);
    step(r);
}

bool runBlocking(const PacedSchedule &schedule, PacedRun run, std::function<void(int ms)> sleep,
                 std::function<void(std::function<void()>)> toMain)
{
    for (const PacedStep &s : schedule.steps()) {
        // Cancelling takes effect between steps only; a sleep under way runs to its end first.
        if (run.cancelled && run.cancelled())
            return false;
        switch (s.kind) {
        case PacedStep::Kind::Send:
            if (!sendStep(s, run))
                return false;
            break;
        case PacedStep::Kind::Wait:
            if (sleep)
                sleep(s.value);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(s.value));
            break;
        default: {
            // The main thread may run the step after this schedule is gone: it gets a copy.
            TransferDisplay *display = run.display;
            // The step is copied but the display is only pointed to, so it must still exist when
            // the main thread gets there.
            if (toMain)
                toMain([copy = s, display] { showStep(copy, display); });
            else
                showStep(s, display);
            break;
        }
        }
    }
    return true;
}

} // namespace qo::connection
