// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-off from a script thread to the main thread. A script thread waits for its task, and a
// cancel of its run ends the wait; the main thread never waits on a script thread. A task owns
// everything it touches (its closure holds copies), so a task that outlives an abandoned wait
// still finds its arguments and results alive.
#pragma once

#include <functional>

namespace qo::script {
class CancelToken;
}

namespace qo::scripting {

bool onMainThread();

// Runs `task` on the main thread and waits for it to end; on the main thread it runs inline, and
// without a running application too. What the task throws is thrown here again. Returns false
// when `cancel` fires before the main thread took the task, which is then dropped and never runs;
// a task already running is waited for, as it is short and never waits itself.
bool runOnMainThread(std::function<void()> task, const script::CancelToken *cancel);

// Queues `task` for the main thread and returns at once; tasks queued by one thread run in the
// order they were queued, also relative to runOnMainThread.
void postToMainThread(std::function<void()> task);

} // namespace qo::scripting
