// SPDX-License-Identifier: GPL-3.0-or-later
// Ordered, generation-checked steps on the main thread.
#include <QtGlobal>
#include "room/step_sequencer.h"

#include <QTimer>

namespace qo::room {

StepSequencer::StepSequencer(const GenerationSource &generations, Schedule schedule, QObject *parent)
    : QObject(parent), m_generations(generations), m_schedule(std::move(schedule))
{
    if (!m_schedule) {
        // With this object as the timer's context, a pending shot is discarded when the sequencer
        // is destroyed, so the callback never meets a dead object.
        m_schedule = [this](int ms, std::function<void()> fire) {
            QTimer::singleShot(ms, this, std::move(fire));
        };
    }
}

void StepSequencer::run(std::vector<Step> steps)
{
    if (steps.empty())
        return;
    const std::uint64_t seq = m_nextSequence++;
    const Generations gens = m_generations.current();
    for (auto &s : steps)
        m_queue.push_back(Queued{std::move(s), seq, gens});
    // Called from inside a step, or while a delay runs, this returns at once and the pump already
    // under way takes the new steps in turn.
    pump();
}

void StepSequencer::dropSequence(std::uint64_t sequence)
{
    // Callbacks run only after the queue is consistent again, since they may queue new steps.
    // Looking at the front is enough because a sequence's steps lie next to each other.
    std::vector<Action> told;
    while (!m_queue.empty() && m_queue.front().sequence == sequence) {
        if (m_queue.front().step.dropped)
            told.push_back(std::move(m_queue.front().step.dropped));
        m_queue.pop_front();
    }
    for (Action &a : told)
        a();
}

void StepSequencer::pump()
{
    if (m_running || m_waiting)
        return;
    m_running = true;
    while (!m_queue.empty()) {
        const Generations now = m_generations.current();
        Queued &front = m_queue.front();
        // Tested again when a delay ends, since pump() starts over then; a change during the wait
        // drops the step.
        if (front.generations != now) {
            dropSequence(front.sequence);
            // An elapsed delay belonged to the dropped step; left set, it would let the next
            // sequence skip its first wait.
            m_delayDone = false;
            continue;
        }
        if (front.step.delayMs > 0 && !m_delayDone) {
            m_waiting = true;
            // The step stays queued during the wait, so busy() remains true. Both flags are set
            // before scheduling, so a schedule that fires at once can re-enter pump().
            m_running = false;
            m_schedule(front.step.delayMs, [this] {
                m_waiting = false;
                m_delayDone = true;
                pump();
            });
            return;
        }
        m_delayDone = false;
        // Moved out and popped before it runs, because the action may queue steps or cancel its
        // own sequence, and `front` is invalid after the pop.
        Action action = std::move(front.step.action);
        m_current = front.sequence;
        m_queue.pop_front();
        if (action)
            action();
    }
    m_running = false;
}

} // namespace qo::room
