// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_list_sink.h"

#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace qo::app {
namespace {

using connection::ListAction;
using connection::ListControl;
using connection::ListGrid;
using connection::ListWindow;

struct RecordedMissing final : MissingListTargets {
    void reportMissing(const QByteArray &what) override { reports << what; }
    QList<QByteArray> reports;
};

// A window grid sorted through the list sink: Windows-1252 bytes in byte order, the caption row
// outside the range left alone, and a masked column staying masked with its values moved.
TEST(WindowListSinkSort, SortsWindowRowsByBytesAndKeepsSecretsMasked)
{
    QWidget window;
    auto *grid = new QTableWidget(4, 2, &window);
    grid->setObjectName(QStringLiteral("SUUsersEditGrid"));
    RecordedMissing missing;
    WindowListSink sink(missing);
    sink.bind({&window});
    const ListGrid staff = ListGrid::SUUsersEditGrid;
    sink.setCell(staff, 0, 0, "Name");
    const QByteArray names[] = {"\xe9mile", "bob", "Zed"};
    const QByteArray passwords[] = {"p1", "p2", "p3"};
    for (int r = 1; r <= 3; ++r) {
        sink.setCell(staff, r, 0, names[r - 1]);
        sink.setCell(staff, r, 1, passwords[r - 1], true);
    }
    sink.sortRows(staff, 1, 3, false);
    const QByteArray order[][2] = {{"Name", ""}, {"Zed", "p3"}, {"bob", "p2"}, {"\xe9mile", "p1"}};
    for (int r = 0; r <= 3; ++r) {
        EXPECT_EQ(sink.cell(staff, r, 0), order[r][0]) << r;
        EXPECT_EQ(sink.cell(staff, r, 1), order[r][1]) << r;
    }
    // The mask has a fixed length: it does not tell the password's.
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("********"));
}

// Targets are found once, at bind; what the windows lack, and the actions of windows not built
// yet, are reported once each, however often a list reaches them.
TEST(WindowListSink, BindsByObjectNameAndReportsWhatIsMissingOnce)
{
    QWidget profile;
    profile.setObjectName(QStringLiteral("UserProfileForm"));
    auto *name = new QLineEdit(&profile);
    name->setObjectName(QStringLiteral("ProfileName"));
    RecordedMissing missing;
    QList<QByteArray> &reports = missing.reports;
    WindowListSink sink(missing);
    sink.bind({&profile});

    sink.setCaption(ListWindow::UserProfileForm, "Profile for: Alice");
    sink.setText(ListControl::ProfileName, "Alice");
    EXPECT_EQ(profile.windowTitle(), QStringLiteral("Profile for: Alice"));
    EXPECT_EQ(name->text(), QStringLiteral("Alice"));
    EXPECT_TRUE(reports.isEmpty());

    for (int i = 0; i < 2; ++i) {
        sink.setText(ListControl::ProfileAbout1, "about");
        sink.setRowCount(ListGrid::SoundsList, 3);
        EXPECT_EQ(sink.rowCount(ListGrid::SoundsList), 0);
        sink.showWindow(ListWindow::ToursForm);
        sink.invoke(ListAction::FilterRoomList);
    }
    EXPECT_EQ(reports, (QList<QByteArray>{"the control ProfileAbout1", "the grid SoundsList", "the window ToursForm",
                                          "the room list's find box"}));
}

} // namespace
} // namespace qo::app
