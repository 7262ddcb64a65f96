// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui/av_macro_strip.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace qo::tools::ui;

namespace {

// Feeds mouse releases straight to the strip widget and checks which slot and action they lead to;
// Recording logs the resulting calls in order as text.
struct Recording : AvMacroStripActions {
    void wearAvMacro(int slot) override { calls << "wear " + QByteArray::number(slot); }
    void saveAvMacro(int slot) override { calls << "save " + QByteArray::number(slot); }
    QList<QByteArray> calls;
};

void release(QWidget *w, int x, Qt::MouseButton button)
{
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(x, 5), w->mapToGlobal(QPointF(x, 5)), button, Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

// Only the ten cells are macros: X 160 (the strip's last pixel) and left of it are none.
TEST(AvMacroStrip, SlotsOneToTenOnly)
{
    // Cells are 16 pixels wide, so 15 is still slot 1 and 16 starts slot 2. Integer division
    // rounds toward zero, so -1 / 16 is 0 and would pass for slot 1 without a check for negative
    // X.
    const std::pair<int, std::optional<int>> cases[] = {
        {0, 1}, {15, 1}, {16, 2}, {159, 10}, {160, std::nullopt}, {-1, std::nullopt}, {-16, std::nullopt}};
    for (const auto &[x, slot] : cases)
        EXPECT_EQ(avMacroSlotAt(x), slot) << x;
}

TEST(AvMacroStrip, LeftWearsOtherButtonsSaveThroughTheMenu)
{
    Recording actions;
    AvMacroStrip strip(actions, nullptr);
    // X 20 falls in slot 2 and X 40 in slot 3; the release at 160 must add no call.
    release(&strip, 20, Qt::LeftButton);
    release(&strip, 160, Qt::LeftButton);
    release(&strip, 40, Qt::RightButton);
    EXPECT_EQ(strip.menuSlot(), 3);
    strip.menu()->hide();
    strip.menu()->actions().first()->trigger();
    EXPECT_EQ(actions.calls, (QList<QByteArray>{"wear 2", "save 3"}));
}
