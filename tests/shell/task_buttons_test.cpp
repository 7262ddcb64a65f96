// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/task_buttons.h"

#include <QMap>
#include <gtest/gtest.h>

namespace qo::shell {
namespace {

// Checks how slider positions become tasks and button captions. updateTaskButtons reads each
// slider through a callback, passes the caption to the view and returns the tasks; the fake view
// keeps the latest caption per button. Buttons and sliders count from 1, the returned array from
// 0.
class FakeButtons : public TaskButtonView {
public:
    void setTaskButtonCaption(int button, const QByteArray &caption) override { captions[button] = caption; }
    QMap<int, QByteArray> captions;
};

TEST(TaskButtons, SliderPositionsPickTasksAndCaptions)
{
    FakeButtons view;
    // Slider 3 stands at 11, so button 3 must show the eleventh caption, Settings, and not its own
    // third one.
    const std::array<int, 8> sliders{1, 2, 11, 4, 5, 6, 7, 8};
    const auto tasks = updateTaskButtons([&](int n) { return sliders[std::size_t(n - 1)]; }, view);
    EXPECT_EQ(tasks, sliders);
    EXPECT_EQ(view.captions.value(3), "Settings");
    EXPECT_EQ(view.captions.size(), 8);
}

TEST(TaskButtons, EveryTaskHasItsCaption)
{
    const char *expected[] = {"Directory",  "Buddy List", "Prop Sets",      "Room List", "Users List",
                              "Import AVs", "Edit AVs",   "MP3 Controller", "WAVs List", "MIDIs List",
                              "Settings",   "POP",        "Edit Scripts"};
    // There are more tasks than buttons, so all sliders are set to the same task and one button is
    // read per round.
    for (int task = 1; task <= 13; ++task) {
        FakeButtons view;
        updateTaskButtons([task](int) { return task; }, view);
        EXPECT_EQ(view.captions.value(8), expected[task - 1]) << task;
    }
}

TEST(TaskButtons, OutOfRangeIsHeldToTheSlidersRange)
{
    FakeButtons view;
    // Slider 1 is below the range and is raised to 1; the others, at 99, are lowered to 13.
    const auto tasks = updateTaskButtons([](int n) { return n == 1 ? 0 : 99; }, view);
    EXPECT_EQ(tasks[0], 1);
    EXPECT_EQ(tasks[1], 13);
    EXPECT_EQ(view.captions.value(1), "Directory");
    EXPECT_EQ(view.captions.value(2), "Edit Scripts");
}

} // namespace
} // namespace qo::shell
