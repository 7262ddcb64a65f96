// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_list_sink.h"

#include <QTableWidget>
#include <gtest/gtest.h>

namespace qo::app {
namespace {

// A window grid sorted through the list sink: Windows-1252 bytes in byte order, the caption row
// outside the range left alone, and a masked column staying masked with its values moved.
TEST(WindowListSinkSort, SortsWindowRowsByBytesAndKeepsSecretsMasked)
{
    QWidget window;
    auto *grid = new QTableWidget(4, 2, &window);
    grid->setObjectName(QStringLiteral("StaffGrid"));
    WindowListSink sink([](const QByteArray &) -> QWidget * { return nullptr; },
                        [&window] { return QList<QWidget *>{&window}; });
    sink.setCell("StaffGrid", 0, 0, "Name");
    const QByteArray names[] = {"\xe9mile", "bob", "Zed"};
    const QByteArray passwords[] = {"p1", "p2", "p3"};
    for (int r = 1; r <= 3; ++r) {
        sink.setCell("StaffGrid", r, 0, names[r - 1]);
        sink.setCell("StaffGrid", r, 1, passwords[r - 1], true);
    }
    sink.sortRows("StaffGrid", 1, 3, false);
    const QByteArray order[][2] = {{"Name", ""}, {"Zed", "p3"}, {"bob", "p2"}, {"\xe9mile", "p1"}};
    for (int r = 0; r <= 3; ++r) {
        EXPECT_EQ(sink.cell("StaffGrid", r, 0), order[r][0]) << r;
        EXPECT_EQ(sink.cell("StaffGrid", r, 1), order[r][1]) << r;
    }
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("**"));
}

} // namespace
} // namespace qo::app
