// SPDX-License-Identifier: GPL-3.0-or-later
// The one main-thread sequencer that stands in for the waits between sent lines (event 10 + 200 ms,
// the Ctrl walk pause, event 3 + 200 ms, Pop's 200 ms, Share BLB's 750 + 750 ms).
//
// Invariants:
// - Steps run in the order they were queued; a step's delay counts from the end of the step
//   before it. Server lines keep flowing meanwhile: nothing blocks the event loop.
// - A sequence keeps the room and connection generations of the moment it was queued. When either
//   has changed by the time one of its steps is due, that step and the rest of its sequence are
//   dropped and nothing is sent; a dropped step's `dropped` runs, after the drop, so that a caller
//   holding on for the sequence learns it ended.
// - Input queued while a step is pending waits behind it (busy() tells the input handlers).
#pragma once

#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace qo::room {

struct Generations {
    std::uint32_t connection = 0;
    std::uint32_t room = 0;
    friend bool operator==(const Generations &, const Generations &) = default;
};

// The room and connection generations now.
class GenerationSource {
public:
    virtual ~GenerationSource() = default;
    virtual Generations current() const = 0;
};

class StepSequencer : public QObject {
public:
    using Action = std::function<void()>;
    // Calls `fire` once after `ms` milliseconds on the main thread.
    using Schedule = std::function<void(int ms, std::function<void()> fire)>;

    struct Step {
        int delayMs = 0; // wait before this step
        Action action;
        Action dropped = {}; // runs in place of `action` when the step is dropped
    };

    // `schedule` is a test seam: without one a single-shot QTimer on this object is used.
    explicit StepSequencer(const GenerationSource &generations, Schedule schedule = {}, QObject *parent = nullptr);

    // Queues one sequence. When nothing is pending and its first step has no delay, that step runs
    // before this returns.
    void run(std::vector<Step> steps);
    void run(Action action) { run({Step{0, std::move(action)}}); }

    // From inside a step: drops the steps of its sequence that are still queued.
    void cancelCurrent() { dropSequence(m_current); }

    bool busy() const { return !m_queue.empty() || m_running; }
    // The room and connection generations now, as a sequence queued now would keep them.
    Generations current() const { return m_generations.current(); }
    std::size_t pendingSteps() const { return m_queue.size(); }

private:
    struct Queued {
        Step step;
        std::uint64_t sequence;
        Generations generations;
    };
    void pump();
    void dropSequence(std::uint64_t sequence);

    const GenerationSource &m_generations;
    Schedule m_schedule;
    std::deque<Queued> m_queue;
    std::uint64_t m_nextSequence = 1;
    bool m_waiting = false;   // a timer is running for the front step
    bool m_delayDone = false; // the front step's delay has elapsed
    bool m_running = false;   // inside pump()
    std::uint64_t m_current = 0; // the sequence of the step running now
};

} // namespace qo::room
