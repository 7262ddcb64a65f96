// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-off to the main thread over the application's queued calls.
#include "scripting/main_thread_call.h"

#include "scripting/engine/engine.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <exception>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace qo::scripting {

namespace {

// One handed-off call. States move Queued -> Running -> Done, or Queued -> Dropped when the
// waiter gave up first; the main thread skips a Dropped task.
struct Task {
    enum class State { Queued, Running, Done, Dropped };
    std::function<void()> fn;
    std::mutex mutex;
    std::condition_variable cv;
    State state = State::Queued;
    std::exception_ptr error; // what the task threw, rethrown on the waiting thread
    std::atomic<bool> done{false}; // state is Done: lets the waiter spin before it sleeps
};

// How often a waiting script thread looks at its cancel token. The token has no wake-up hook of
// its own, so the wait polls; 2 ms keeps a cancel prompt without measurable load.
constexpr auto kCancelPoll = std::chrono::milliseconds(2);
constexpr auto kSpin = std::chrono::microseconds(50);

} // namespace

bool onMainThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void postToMainThread(std::function<void()> task)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        task();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

bool runOnMainThread(std::function<void()> fn, const script::CancelToken *cancel)
{
    if (onMainThread()) {
        fn();
        return true;
    }
    if (cancel && cancel->cancelled())
        return false;
    auto task = std::make_shared<Task>();
    task->fn = std::move(fn);
    postToMainThread([task] {
        {
            std::lock_guard lock(task->mutex);
            if (task->state == Task::State::Dropped)
                return;
            task->state = Task::State::Running;
        }
        std::exception_ptr error;
        try {
            task->fn();
        } catch (...) {
            // Never unwinds through the event loop; the waiting run raises it as its own error.
            error = std::current_exception();
        }
        task->fn = nullptr; // free the closure's copies on the main thread, where they were used
        std::lock_guard lock(task->mutex);
        task->error = error;
        task->state = Task::State::Done;
        task->done.store(true, std::memory_order_release);
        task->cv.notify_all();
    });
    // Most tasks are short: a brief spin saves the waiter the sleep and the wake-up that would
    // double the hand-off's time.
    const auto spinUntil = std::chrono::steady_clock::now() + kSpin;
    while (!task->done.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < spinUntil)
        std::this_thread::yield();
    std::unique_lock lock(task->mutex);
    for (;;) {
        if (task->state == Task::State::Done) {
            if (task->error)
                std::rethrow_exception(task->error);
            return true;
        }
        // A task the main thread has begun is short and ends on its own; waiting for it keeps
        // whatever it still reads alive. One not yet begun is dropped.
        if (cancel && cancel->cancelled() && task->state == Task::State::Queued) {
            task->state = Task::State::Dropped;
            return false;
        }
        task->cv.wait_for(lock, kCancelPoll);
    }
}

} // namespace qo::scripting
