// SPDX-License-Identifier: GPL-3.0-or-later
// Task button captions from the slider positions.
#include "shell/task_buttons.h"

#include "shell/caption_file.h"

#include <algorithm>

namespace qo::shell {

std::array<int, kTaskButtons> updateTaskButtons(const std::function<int(int)> &sliderPosition,
                                                TaskButtonView &view)
{
    std::array<int, kTaskButtons> tasks{};
    for (int n = 1; n <= kTaskButtons; ++n) {
        // A slider holds 1..13; a value read from an edited settings file is held the same way.
        const int task = std::clamp(sliderPosition(n), kFirstTask, kLastTask);
        tasks[static_cast<std::size_t>(n - 1)] = task;
        view.setTaskButtonCaption(n, taskCaption(task));
    }
    return tasks;
}

} // namespace qo::shell
