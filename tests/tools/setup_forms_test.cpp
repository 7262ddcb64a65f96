// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup_fixture.h"
#include "support/wait_until.h"
#include "tools/ui/install_form.h"
#include "tools/ui/remove_qo_form.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace qo::tools::test {
namespace {

// Drives the install and uninstall windows through their real widgets, with the desktop and the
// MIME handler lookup replaced by fakes. The shared FakeDesk records the boxes shown and counts
// how often a window ended the program, and its scripted answers decide how a question goes on.
// The install test builds the window before a handler is registered and shows it after, so one
// form passes through both prefills. The uninstall test needs a running event loop, because its
// second question comes from a timer.
class SetupFormsTest : public SetupHome {
protected:
    FakeDesk desk{trash()};
    FakeXdgMime xdg{config()};
};

TEST_F(SetupFormsTest, InstallFormControlsAndPrefill)
{
    ui::InstallForm form(desk, xdg, root() + QStringLiteral("/setupqo"));
    EXPECT_FALSE(form.refused());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Qo - Setup."));
    const struct {
        const char *name;
        const char *caption;
    } checks[] = {
        {"CreateDesktopShortcut", "Create Desktop Icon"},
        {"CreateDefaultAVs", "Create Default AVs"},
        {"RegisterQOCProtocol", "Register the qoc:// URL"},
        {"DLAndInstallSounds", "Install Basic Sounds"},
        {"LaunchQo", "Run Qo After Installing"},
        {"OpenTutorial", "Open the Qo Tutorial in My Web Browser."},
    };
    for (const auto &c : checks) {
        auto *box = form.findChild<QCheckBox *>(QString::fromLatin1(c.name));
        ASSERT_NE(box, nullptr) << c.name;
        EXPECT_EQ(box->text(), QString::fromLatin1(c.caption));
        EXPECT_TRUE(box->isChecked());
    }
    EXPECT_EQ(form.findChild<QPushButton *>(QStringLiteral("SpeedButton2"))->text(),
              QStringLiteral("I Agree To The Terms Install Qo "));
    EXPECT_EQ(form.findChild<QPushButton *>(QStringLiteral("SpeedButton1"))->text(),
              QStringLiteral("I Do Not Agree, Do Not Install Qo"));
    EXPECT_EQ(form.findChild<QPushButton *>(QStringLiteral("SpeedButton3"))->text(), QStringLiteral("Select"));
    EXPECT_TRUE(form.findChild<QPlainTextEdit *>(QStringLiteral("ReadMe"))->toPlainText().contains(
        QStringLiteral("GNU General Public License")));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("PropImage"))->size(), QSize(224, 224));
    // Both edits are kept as pointers because the same widgets are read again after show(), once
    // the installed copy exists on disk.
    auto *location = form.findChild<QLineEdit *>(QStringLiteral("Location"));
    auto *name = form.findChild<QLineEdit *>(QStringLiteral("UserName"));
    EXPECT_EQ(name->text(), QStringLiteral("New User"));
    EXPECT_EQ(location->text(), appDir()) << "the default AppDir";

    // Shown: the registered handler's folder and its favourites' name.
    const QString installed = root() + QStringLiteral("/old qo");
    // Finding the old copy takes a chain of files: mimeapps.list names qo.desktop for the qoc
    // scheme, and the Exec line of that entry gives the folder. execValueFor does the quoting,
    // which matters here because "old qo" holds a space.
    write(applications() + QStringLiteral("/qo.desktop"),
          "[Desktop Entry]\nExec=" + platform::execValueFor(installed + QStringLiteral("/Qo")).toUtf8() + "\n");
    write(config() + QStringLiteral("/mimeapps.list"), "[Default Applications]\nx-scheme-handler/qoc=qo.desktop;\n");
    // The name is stored as a length byte and its letters: 3, then "Bea", then 428 zero bytes, 432
    // bytes in all.
    write(installed + QStringLiteral("/Qochat.cfg"), QByteArray(1, '\x03') + "Bea" + QByteArray(428, '\0'));
    // The folder and the name are looked up again on show; the constructor ran before these files
    // existed and had put in the defaults.
    form.show();
    EXPECT_EQ(location->text(), installed);
    EXPECT_EQ(name->text(), QStringLiteral("Bea"));

    form.findChild<QPushButton *>(QStringLiteral("SpeedButton1"))->click();
    EXPECT_EQ(desk.ends, 1);
}

TEST_F(SetupFormsTest, RemoveFormShowsIdleThenAsksOnceOnTheFifthTick)
{
    ui::RemoveQoForm form(desk, home() + QLatin1Char('/'));
    // No handler registered: the folders differ, and Yes goes on.
    ASSERT_EQ(desk.boxes.size(), 1);
    // The text names both folders. Without a handler the first one is empty, so the text begins at
    // " and ".
    EXPECT_TRUE(desk.boxes.front().startsWith(QStringLiteral(" and ") + home()));
    EXPECT_FALSE(form.created()) << "the default answer No ends";
    // Assigning a fresh value drops the box recorded for the first form, so the counts below
    // belong to the second form alone.
    desk = FakeDesk(trash());
    // Yes answers the folder question in the constructor; No is left for the question the timer
    // raises.
    desk.answers = {BoxAnswer::Yes, BoxAnswer::No};
    ui::RemoveQoForm asking(desk, home() + QLatin1Char('/'));
    ASSERT_TRUE(asking.created());
    EXPECT_EQ(asking.windowTitle(), QStringLiteral("Qo Uninstaller"));
    EXPECT_EQ(asking.actionText(), QStringLiteral("Idle"));
    EXPECT_EQ(asking.statusText(), QStringLiteral("Idle"));
    EXPECT_TRUE(asking.timer().isActive());
    // Five ticks of 200 ms, then the question; later ticks ask nothing more.
    EXPECT_TRUE(qo::test::waitUntil([&] { return desk.boxes.size() == 2; }, 3000));
    // The condition cannot come true, so this just lets 600 ms of events run, about three more
    // ticks. A repeated question would raise the box count to 3.
    qo::test::waitUntil([] { return false; }, 600);
    EXPECT_EQ(desk.boxes.size(), 2);
    EXPECT_EQ(asking.actionText(), QStringLiteral("Idle")) << "No leaves the window idle";
    EXPECT_EQ(desk.ends, 0);
}

} // namespace
} // namespace qo::tools::test
