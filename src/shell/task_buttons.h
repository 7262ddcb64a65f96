// SPDX-License-Identifier: GPL-3.0-or-later
// The log window's eight task buttons: which task each performs, from the settings window's sliders
// TaskBar1..TaskBar8, and its built-in caption. The caption file may relabel them afterwards.
#pragma once

#include <QByteArray>
#include <array>
#include <functional>

namespace qo::shell {

inline constexpr int kTaskButtons = 8;
inline constexpr int kFirstTask = 1;
inline constexpr int kLastTask = 13;

// What UpdateTaskButtons changes in the log window (TaskSpeedButton1..8).
class TaskButtonView {
public:
    virtual ~TaskButtonView() = default;
    virtual void setTaskButtonCaption(int button, const QByteArray &caption) = 0;
};

// `sliderPosition(n)` is TaskBar n's position (n = 1..8). Returns TaskButtonTasks and labels each
// button with its task's caption.
std::array<int, kTaskButtons> updateTaskButtons(const std::function<int(int)> &sliderPosition,
                                                TaskButtonView &view);

} // namespace qo::shell
