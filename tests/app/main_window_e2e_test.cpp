// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls in the running client against the scripted server: the AV selector
// slides open on the main tick and a click on a room AV sends its frame lines; the tool band and
// the whisper switch-off act; the settings window's desktop icon lands in the (temporary) desktop
// folder and the install manifest; the task buttons and the caption strip follow the settings file.
#include "running_client.h"

#include "platform/install_manifest.h"
#include "shell/favourites_file.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/main_window.h"
#include "shell/ui/picture_button.h"
#include "support/temp_app_dir.h"
#include "tools/ui/log_form.h"
#include "tools/ui/setup_form.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QThread>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qo;

namespace {

using test::RunningClient;
using test::sent;

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    return test::waitUntil(done, timeoutMs);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

void release(QWidget *w, QPointF at)
{
    test::mouse(w, QEvent::MouseButtonRelease, at);
}

} // namespace

// A prop room with two room AVs: the view button shows, the selector slides up on the tick, and a
// click on the second AV's cell sends one line per prop it has.
TEST(MainWindowE2e, AvSelectorSlidesOpenAndSendsTheChosenRoomAv)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    test::TestServer &server = c.server;
    shell::ui::MainWindow *form1 = c.windows->mainWindow();

    QByteArray head = "room9||9||0|0|300|300|0|0|24|";
    for (int w = 1; w <= 4; ++w)
        head += "|0|0|0|0|"; // no web spots
    head += "NNYNNNNNNNNN|Owner|opw|upw||Props";
    server.inject(" ", "[RMUL START]", head);
    ASSERT_TRUE(sent(server, "[REQUESTRMD]room9"));
    QByteArray avs = "room9|";
    for (int av = 1; av <= 16; ++av)
        for (int p = 1; p <= 16; ++p)
            avs += (av == 2 && (p == 1 || p == 2) ? "P2" + QByteArray::number(p) : QByteArray()) + '|';
    avs += "2";
    server.inject(" ", "[RMULBIT001]", avs);
    server.inject(" ", "[RMULBITEND]", "room9");

    auto *view = form1->findChild<QAbstractButton *>(QStringLiteral("ViewAVsButton"));
    ASSERT_TRUE(waitUntil([&] { return view->isVisible(); }));
    view->click();
    QWidget *panel = form1->propsPanel();
    ASSERT_TRUE(waitUntil([&] { return panel->y() == 578; }));
    EXPECT_TRUE(panel->isVisible());

    release(form1->propsImage(), QPointF(60, 10));
    EXPECT_TRUE(sent(server, "[RMAVFRAME#]1,P21"));
    EXPECT_TRUE(sent(server, "[RMAVFRAME#]2,P22"));
    release(form1->propsImage(), QPointF(120, 10)); // AV 3: past the room's two
    c.roundTrip();
    const auto all = server.received();
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const test::TestServer::Received &r) { return r.line.contains("[RMAVFRAME#]"); }),
              2);

    form1->findChild<QAbstractButton *>(QStringLiteral("CloseProps"))->click();
    EXPECT_TRUE(waitUntil([&] { return panel->y() == -200; }));
}

TEST(MainWindowE2e, ToolBandOpensWindowsAndWhispersOffReachesTheLog)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    shell::ui::MainWindow *form1 = c.windows->mainWindow();

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(16, 4), form1->toolBand()->mapToGlobal(QPointF(16, 4)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form1->toolBand(), &press);
    EXPECT_TRUE(c.windows->window("SetupForm")->isVisible());
    form1->captionButton("JvCaptionButtonUsers")->click();
    EXPECT_TRUE(sent(c.server, "[LIST USERS]"));

    form1->captionButton("JvCaptionButtonWhispersOff")->click();
    EXPECT_TRUE(
        waitUntil([&] { return c.log->toPlainText().contains(QStringLiteral("You are no longer whispering.")); }));
}

TEST(MainWindowE2e, AddDesktopIconWritesTheLauncherAndTheUninstallEntry)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    auto *add = c.windows->window("SetupForm")->findChild<QToolButton *>(QStringLiteral("AddShortcut"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), QStringLiteral("Add desktop icon"));
    add->click();

    const QString launcher = c.desktop() + QStringLiteral("/Qo.desktop");
    ASSERT_TRUE(QFileInfo::exists(launcher));
    EXPECT_TRUE(QFileInfo(launcher).isExecutable());
    platform::InstallManifest m;
    ASSERT_TRUE(platform::readInstallManifest(c.dir.file(QStringLiteral("QoInstall.txt")), &m));
    EXPECT_EQ(m.displayName, QStringLiteral("Qo (Velmora, Ostrevin)"));
    EXPECT_EQ(m.keyName, QStringLiteral("Qo Win Client"));
    EXPECT_TRUE(m.uninstallString.endsWith(QStringLiteral("/removeqo")));
    EXPECT_TRUE(m.files.contains(QFileInfo(launcher).absoluteFilePath()));

    // A desktop folder that cannot be made: a chat-log line, nothing thrown.
    writeFile(c.desktop() + QStringLiteral("-file"), "x");
    writeFile(c.xdg.filePath(QStringLiteral("config/user-dirs.dirs")),
                "XDG_DESKTOP_DIR=\"" + QFile::encodeName(c.desktop()) + "-file/sub\"\n");
    add->click();
    EXPECT_TRUE(
        waitUntil([&] { return c.log->toPlainText().contains(QStringLiteral("Could not add the desktop icon")); }));
}

TEST(MainWindowE2e, TaskButtonsAndCaptionStripFollowTheSettingsFile)
{
    RunningClient c;
    c.settings = "TASK3= 11\r\nTITLEBARBUTTONS OFF\r\n";
    ASSERT_NO_FATAL_FAILURE(c.start());
    auto *task3 = c.windows->logForm()->findChild<QToolButton *>(QStringLiteral("TaskSpeedButton3"));
    ASSERT_NE(task3, nullptr);
    EXPECT_EQ(task3->text(), QStringLiteral("Settings"));
    EXPECT_FALSE(c.windows->mainWindow()->captionButton("JvCaptionButtonDir")->isVisible());
}
