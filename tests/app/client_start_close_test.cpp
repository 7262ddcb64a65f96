// SPDX-License-Identifier: GPL-3.0-or-later
// The running client's start and close without a server: creation order and its log, the first
// show, a hand-off over the real socket, a later show, and the close with its question and files.
#include "app/client.h"
#include "app/client_parts.h"
#include "platform/process_exit.h"
#include "platform/single_instance.h"
#include "shell/client_core.h"
#include "shell/startup_logs.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/main_window.h"
#include "shell/ui/log_window.h"
#include "support/fakes/scripted_prompts.h"
#include "support/temp_app_dir.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qo;

namespace {

struct FakeExit : platform::ProcessExit {
    int halts = 0;
    void halt(int) override { ++halts; }
};

struct Env {
    test::TempAppDir dir;
    QTemporaryDir runtime;
    // Read by the member initialiser, which runs before the constructor body replaces the
    // variable, so the destructor can put the old value back.
    QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    shell::AppStartupLog appLog{QStringLiteral("QoAppStartUpLog.txt")};
    FakeExit exit;
    test::ScriptedPrompts prompts;
    QStringList refusals;

    Env()
    {
        ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        appLog.begin();
    }
    ~Env() { qputenv("XDG_RUNTIME_DIR", oldRuntime); }
    std::unique_ptr<app::Client> make(const QStringList &params = {})
    {
        app::ClientOptions o;
        o.parameters = params;
        o.programPath = QStringLiteral("/opt/qo/qo");
        // An arbitrary value that the start test looks for again in the client's shell state.
        o.startupAvailPhys = 1234;
        o.prompts = &prompts;
        o.exit = &exit;
        o.qocHandler = [] { return QString(); };
        o.showRefusal = [this](const QString &path) { refusals << path; };
        // Fatal messages share the list with refusals, so a list size of 1 also shows that no
        // fatal error was reported besides the refusal.
        o.reportFatal = [this](const QString &m) { refusals << m; };
        return std::make_unique<app::Client>(appLog, std::move(o));
    }
};

// The receiving client runs on this thread's event loop, so the blocking send goes to a second
// thread while events are processed here. Called directly, the send would hold up the very loop
// that has to serve it. The captured references stay valid because the result is collected before
// the function returns.
platform::HandOff sendWhileServing(const QString &path, const QByteArray &text)
{
    auto result = std::async(std::launch::async, [&] { return platform::sendToRunningInstance(path, text, 5000); });
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return result.get();
}

} // namespace

TEST(ClientStart, SmallDesktopWithoutSetResIsRefused)
{
    Env env; // the offscreen screen is smaller than 1024 x 768
    auto client = env.make();
    EXPECT_EQ(client->start(), app::Client::Start::Refused);
    ASSERT_EQ(env.refusals.size(), 1);
    EXPECT_TRUE(env.dir.read("QoStartUpLog.txt").startsWith("We are sorry"));
    // The log ends at the main form, so the refusal comes before any later form is logged.
    EXPECT_EQ(env.dir.read("QoAppStartUpLog.txt"), "Starting up Qo\r\nCreating Main Form...\r\n");
}

TEST(ClientStart, StartHandOffAndClose)
{
    Env env;
    env.prompts.yesNo = {false, true}; // the close question: No, then Yes
    // SETRES=ON lets the start go ahead on the small offscreen desktop, and ASKCLOSE=ON brings up
    // the close question. The spacing around the equals sign differs on purpose of the checks
    // below: both "TASK1= 11" and "LOGX = 33" must be read.
    env.dir.write("Qo.ini", "SETRES=ON\r\nASKCLOSE=ON\r\nTASK1= 11\r\nTITLEBARBUTTONS OFF\r\nLOGX = 33\r\n");
    env.dir.write("language.txt", "MENUEdit=Bearbeiten\r\nMENUSettings=Einstellungen\r\nCOPHINT=Anmelden\r\n");
    env.prompts.texts = {QByteArray("Tester")};
    auto client = env.make({QStringLiteral("qoc://first:1:2/")});
    ASSERT_EQ(client->start(), app::Client::Start::Running);
    shell::ui::ClientWindows &windows = client->windows();
    app::ClientParts &p = client->parts();
    // The lists are compared element by element, so a changed creation order fails as well as a
    // missing window.
    EXPECT_EQ(windows.windowNames(),
              (QList<QByteArray>{"Form1", "LogForm", "RoomListForm", "UserListForm", "AVEditorForm", "GamesForm",
                                 "UserProfileForm", "ToursForm", "NamedAVMacrosForm", "BuddiesForm", "vseditor",
                                 "SystemAdminForm", "AVImporterForm", "ConnectForm", "PropsForm", "SetupForm",
                                 "SoundsForm", "RoomEditorForm", "AUthenticateForm"}));
    EXPECT_EQ(env.dir.read("QoAppStartUpLog.txt"),
              "Starting up Qo\r\nCreating Main Form...\r\nCreating Log Form...\r\nCreating AV Editor Form...\r\n"
              "Creating AV Importer Form...\r\nCreating Sounds Form...\r\nCreating Authenticate Form...\r\n"
              "Created All Forms...\r\n");
    EXPECT_TRUE(p.shell.messageMapOpen);
    EXPECT_EQ(p.shell.startupAvailPhys, 1234u);
    // A data folder without a prop set gets the default one with the props window.
    EXPECT_TRUE(QFile::exists(env.dir.file("Default Prop Set.vps")));
    EXPECT_TRUE(env.dir.read("QoStartUpLog.txt").contains("Creating Default Propset..."));

    client->show();
    EXPECT_TRUE(p.shell.showSequenceDone);
    EXPECT_EQ(p.shell.configRec.userName(), "Tester");
    EXPECT_EQ(client->settings().text(Setting::HardwareID), p.hardwareId);
    // The array counts from 0, so TASK1 lands in element 0.
    EXPECT_EQ(p.shell.taskButtonTasks[0], 11);
    EXPECT_EQ(client->session().serverAddress, "first"); // the start link asks for this server
    // The settings and captions reached the windows.
    QWidget *log = windows.logForm();
    EXPECT_EQ(log->findChild<QToolButton *>(QStringLiteral("EditSpeedButton"))->text(), QStringLiteral("Bearbeiten"));
    EXPECT_EQ(log->findChild<QToolButton *>(QStringLiteral("TaskSpeedButton1"))->text(),
              QStringLiteral("Einstellungen")); // task 11 on button 1
    // Neither file says anything about button 2, so it shows its default task and the untranslated
    // caption.
    EXPECT_EQ(log->findChild<QToolButton *>(QStringLiteral("TaskSpeedButton2"))->text(), QStringLiteral("Buddy List"));
    ASSERT_NE(log->findChild<QAction *>(QStringLiteral("ToolBandCop")), nullptr);
    EXPECT_EQ(log->findChild<QAction *>(QStringLiteral("ToolBandCop"))->toolTip(), QStringLiteral("Anmelden"));
    EXPECT_FALSE(log->findChild<QAction *>(QStringLiteral("AdminIcon"))->isVisible()); // hidden by the show
    EXPECT_EQ(log->x(), 33);
    EXPECT_EQ(client->settings().number(Setting::MainCaptionButtonTop), -40);
    EXPECT_EQ(windows.mainWindow()->captionButton("JvCaptionButtonSetup")->property("captionTop").toInt(), -40);
    EXPECT_TRUE(windows.mainWindow()->timer1().isActive());

    // A second start hands its link over.
    const QString socket = platform::instanceSocketPath(QDir::currentPath());
    EXPECT_EQ(sendWhileServing(socket, "qoc://second:3:4/"), platform::HandOff::Delivered);
    // Checked without processing more events: the link has to be applied by the time the sender
    // has its result.
    EXPECT_EQ(client->session().serverAddress, "second");

    // A later show by the program takes the short branch: the start link again.
    windows.mainWindow()->hide();
    // The session held "second" just before, so finding "first" afterwards shows that the start
    // link was applied again.
    windows.mainWindow()->show();
    EXPECT_EQ(client->session().serverAddress, "first");

    // Asked first and answered No: nothing of the close happens. Then Yes.
    const QByteArray iniBefore = env.dir.read("Qo.ini");
    // Takes the first scripted answer, No. The settings file must stay the same byte for byte, and
    // no shutdown log may appear.
    windows.mainWindow()->close();
    EXPECT_EQ(env.exit.halts, 0);
    EXPECT_EQ(env.dir.read("Qo.ini"), iniBefore);
    EXPECT_FALSE(QFile::exists(env.dir.file("QoShutDownLog.txt")));
    // The close stores every window's place and the main window's size, whole.
    windows.logForm()->move(123, 77);
    // Sizes and places are changed between the two closes, so the stored numbers cannot be ones
    // read at the start, such as LOGX 33.
    windows.mainWindow()->resize(900, 700);
    windows.mainWindow()->close();
    EXPECT_EQ(env.prompts.asked.count(QStringLiteral("Are you sure you want to close Qo?")), 2);
    // The count covers both closes, so 1 means that only the confirmed one halted.
    EXPECT_EQ(env.exit.halts, 1);
    EXPECT_FALSE(windows.mainWindow()->timer1().isActive());
    const QByteArray ini = env.dir.read("Qo.ini");
    EXPECT_TRUE(ini.startsWith("SETRES=ON\r\n"));
    // An unchanged setting keeps its line as it was written, odd spacing included, while LOGX is
    // updated and LOGY and QOCW, which the file did not have, are added.
    EXPECT_TRUE(ini.contains("\r\nTASK1= 11\r\n"));
    EXPECT_TRUE(ini.contains("\r\nLOGX = 123\r\nLOGY = 77\r\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("\r\nQOCW = 900\r\n")) << ini.toStdString();
    const QByteArray shutdown = env.dir.read("QoShutDownLog.txt");
    // The client never connected, so the goodbye fails. The close records that and still goes on
    // to the halt.
    EXPECT_TRUE(shutdown.contains("Shutdown Log: Error saying BYE: Not Connected"));
    EXPECT_TRUE(shutdown.contains("Shutdown Log: Halting"));
    EXPECT_FALSE(QFile::exists(socket)); // the listener closed its socket
}
