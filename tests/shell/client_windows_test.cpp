// SPDX-License-Identifier: GPL-3.0-or-later
// The client's windows end to end in this process: creation order and its log, the first show,
// a hand-off over the real socket, and the close with its files.
#include "platform/single_instance.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/form1.h"
#include "shell/ui/log_window.h"
#include "shell/ui/setup_window.h"
#include "support/temp_app_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <deque>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qo;
using namespace qo::shell;

namespace {

// Builds a real ClientWindows around fakes and takes it through its life in one process. Env owns
// the temporary folders, the settings store, the start-up log and the services through which the
// windows ask questions, dispatch links and halt. A test writes its files and answers first, makes
// the windows, then calls createWindows before showMainWindow and closes the main form last.
// Results are read from the window state, the recorded calls and the files in the application
// folder.
class FakeSetup : public ui::SetupWindow {
public:
    FakeSetup() { setObjectName(QStringLiteral("SetupForm")); }
    void addShortcut() override { ++shortcuts; }
    bool saveTtsAliases(QString *) override { return true; }
    bool saveBuddiesSettings(QString *) override { return true; }
    void setPasswordLocked(bool) override {}
    QLineEdit *sampleChatLine() const override { return nullptr; }
    int shortcuts = 0;
};

// The log window as far as the window creation and the caption file reach it: named menu
// buttons, the eight task buttons and the sign-on icon.
class FakeLog : public ui::LogWindow {
public:
    FakeLog()
    {
        // Windows and buttons are found by object name, so these names are part of the fake's
        // contract. Each button is a child of this widget, which makes it visible to findChild and
        // leaves its deletion to Qt.
        setObjectName(QStringLiteral("LogForm"));
        auto *edit = new QToolButton(this);
        edit->setObjectName(QStringLiteral("EditSpeedButton"));
        for (int n = 1; n <= 8; ++n) {
            auto *b = new QToolButton(this);
            b->setObjectName(QStringLiteral("TaskSpeedButton%1").arg(n));
        }
        auto *signOn = new QWidget(this);
        signOn->setObjectName(QStringLiteral("ToolBandCop"));
    }
    void appendLogLine(const LogLine &) override {}
    void scrollLogToEnd() override {}
    // Buttons count from 1 to 8 as named in the constructor, while the task array in the state
    // counts from 0. A number outside that range has no widget to find.
    void setTaskButtonCaption(int button, const QString &caption) override
    {
        findChild<QToolButton *>(QStringLiteral("TaskSpeedButton%1").arg(button))->setText(caption);
    }
    void setLogLook(const QFont &, const QColor &, const QColor &) override {}
    void hideStaffIcons() override {}
    void restoreSavedSize() override {}
};

struct FakeDispatcher : UrlDispatcher {
    QList<QByteArray> urls;
    // The view doesn't own its bytes, so the link is copied before the caller's buffer can go
    // away.
    void dispatchUrl(QByteArrayView url) override { urls << url.toByteArray(); }
};

// Counts the halt instead of ending the process, so the test goes on after the close and can look
// at the files it left.
struct FakeExit : platform::ProcessExit {
    int halts = 0;
    void halt(int) override { ++halts; }
};

// Members are destroyed in reverse order, and a test declares its windows after its Env, so the
// windows go first while the log, store and fakes they use are still alive.
struct Env {
    test::TempAppDir dir;
    QTemporaryDir runtime;
    // Read while the members are initialised, before the constructor body replaces the variable.
    // The destructor needs it because the environment belongs to the whole test process.
    QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    AppStartupLog appLog{QStringLiteral("QoAppStartUpLog.txt")};
    FakeDispatcher dispatcher;
    FakeExit exit;
    std::deque<QByteArray> answers;
    QStringList refusals;
    SettingsStore store; // outlives the windows made below
    ui::ClientServices services;

    Env()
    {
        ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        // Writes the log's first line, which the tests expect ahead of the lines about creating
        // forms.
        appLog.begin();
        services.dispatcher = &dispatcher;
        services.exit = &exit;
        services.qocHandler = [] { return QString(); };
        services.hardwareId = [] { return QByteArray("CAFEF00D"); };
        // Hands out the prepared answers in order, one for each question. Once they run out it
        // returns no value, so an unplanned question gets no made-up text.
        services.askText = [this](const QByteArray &, const QByteArray &, bool) -> std::optional<QByteArray> {
            if (answers.empty())
                return std::nullopt;
            QByteArray a = answers.front();
            answers.pop_front();
            return a;
        };
        services.showRefusal = [this](const QString &path) { refusals << path; };
        // Fatal messages share the list with refusals, so a test that expects exactly one entry
        // also notices an unexpected fatal report.
        services.reportFatal = [this](const QString &m) { refusals << m; };
        services.makeLogWindow = [](QWidget *, bool) { return new FakeLog; };
    }
    ~Env() { qputenv("XDG_RUNTIME_DIR", oldRuntime); }
    // Set up the services before this call, as the test with askYes does. The number at the end
    // stands for available memory and is read back later as startupAvailPhys.
    std::unique_ptr<ui::ClientWindows> make(const QStringList &params = {})
    {
        return std::make_unique<ui::ClientWindows>(
            appLog, store, [](SettingsStore &, StartupLog &) { return new FakeSetup; }, services, params,
            QStringLiteral("/opt/qo/qo"), 1234);
    }
};

platform::HandOff sendWhileServing(const QString &path, const QByteArray &text)
{
    // The listener lives on this thread and needs its event loop, so a blocking send from here
    // would wait for itself. The send runs on another thread while the loop below processes
    // events. Capturing by reference holds because the function doesn't return before the result
    // is ready.
    auto result = std::async(std::launch::async, [&] { return platform::sendToRunningInstance(path, text, 5000); });
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return result.get();
}

} // namespace

TEST(ClientWindows, SmallDesktopWithoutSetResIsRefused)
{
    Env env; // the offscreen screen is smaller than 1024 x 768
    auto windows = env.make();
    EXPECT_EQ(windows->createWindows(), ui::ClientWindows::Start::Refused);
    ASSERT_EQ(env.refusals.size(), 1);
    EXPECT_TRUE(env.dir.read("QoStartUpLog.txt").startsWith("We are sorry"));
    // The log stops after the main form: the refusal comes before the log window or a later one is
    // created.
    EXPECT_EQ(env.dir.read("QoAppStartUpLog.txt"), "Starting up Qo\r\nCreating Main Form...\r\n");
}

TEST(ClientWindows, StartHandOffAndClose)
{
    Env env;
    int asked = 0;
    env.services.askYes = [&](const QByteArray &question) {
        EXPECT_EQ(question, "Are you sure you want to close Qo?");
        // The first question is answered No and the second Yes, so one handler covers both closes
        // at the end of the test.
        return ++asked > 1;
    };
    // Each entry feeds a check below: TASK1 the caption of the first button, LOGX the log window's
    // position and TITLEBARBUTTONS the -40. SETRES gets past the desktop size check on the small
    // offscreen screen.
    env.dir.write("Qo.ini", "SETRES=ON\r\nASKCLOSE=ON\r\nTASK1= 11\r\nTITLEBARBUTTONS OFF\r\nLOGX = 33\r\n");
    env.dir.write("language.txt", "MENUEdit=Bearbeiten\r\nMENUSettings=Einstellungen\r\nCOPHINT=Anmelden\r\n");
    env.answers = {"Tester"};
    auto windows = env.make({QStringLiteral("qoc://first:1:2/")});
    ASSERT_EQ(windows->createWindows(), ui::ClientWindows::Start::Running);
    EXPECT_EQ(windows->windowNames(),
              (QList<QByteArray>{"Form1", "LogForm", "RoomListForm", "UserListForm", "AVEditorForm", "GamesForm",
                                 "UserProfileForm", "ToursForm", "NamedAVMacrosForm", "BuddiesForm", "vseditor",
                                 "SystemAdminForm", "AVImporterForm", "ConnectForm", "PropsForm", "SetupForm",
                                 "SoundsForm", "RoomEditorForm", "AUthenticateForm"}));
    EXPECT_EQ(env.dir.read("QoAppStartUpLog.txt"),
              "Starting up Qo\r\nCreating Main Form...\r\nCreating Log Form...\r\nCreating AV Editor Form...\r\n"
              "Creating AV Importer Form...\r\nCreating Sounds Form...\r\nCreating Authenticate Form...\r\n"
              "Created All Forms...\r\n");
    EXPECT_TRUE(windows->state().messageMapOpen);
    EXPECT_EQ(windows->state().startupAvailPhys, 1234u);

    // The name prompt, the settings, the captions and the link given at the start are all checked
    // after this call, so it has to follow a successful createWindows.
    windows->showMainWindow();
    EXPECT_TRUE(windows->state().showSequenceDone);
    EXPECT_EQ(windows->state().configRec.userName(), "Tester");
    EXPECT_EQ(windows->store().text(Setting::HardwareID), "CAFEF00D");
    EXPECT_EQ(windows->state().taskButtonTasks[0], 11);
    // The link was passed with a slash at the end and arrives without it. The one handed over
    // later is treated the same way.
    EXPECT_EQ(env.dispatcher.urls, (QList<QByteArray>{"qoc://first:1:2"}));
    // The settings and captions reached the windows.
    QWidget *log = windows->window("LogForm");
    EXPECT_EQ(log->findChild<QToolButton *>(QStringLiteral("EditSpeedButton"))->text(), QStringLiteral("Bearbeiten"));
    EXPECT_EQ(log->findChild<QToolButton *>(QStringLiteral("TaskSpeedButton1"))->text(),
              QStringLiteral("Einstellungen")); // task 11 on button 1
    // Neither file says anything about this button, so it shows the built-in caption, while button
    // 1 takes its text from the language file by way of its task.
    EXPECT_EQ(log->findChild<QToolButton *>(QStringLiteral("TaskSpeedButton2"))->text(), QStringLiteral("Buddy List"));
    EXPECT_EQ(log->findChild<QWidget *>(QStringLiteral("ToolBandCop"))->toolTip(), QStringLiteral("Anmelden"));
    EXPECT_EQ(log->x(), 33);
    // With the title bar buttons off, the stored top becomes -40, and the button below must carry
    // the same value, so the setting and the window agree.
    EXPECT_EQ(windows->store().number(Setting::MainCaptionButtonTop), -40);
    EXPECT_EQ(windows->form1()->captionButton("JvCaptionButtonSetup")->property("captionTop").toInt(), -40);
    EXPECT_TRUE(windows->form1()->timer1().isActive());

    // A second start hands its link over.
    const QString socket = platform::instanceSocketPath(QDir::currentPath());
    EXPECT_EQ(sendWhileServing(socket, "qoc://second:3:4/"), platform::HandOff::Delivered);
    EXPECT_EQ(env.dispatcher.urls.last(), "qoc://second:3:4");

    // A later show by the program takes the short branch.
    windows->form1()->hide();
    windows->form1()->show();
    // Two links came before, the start parameter and the handed-over one, so showing the window
    // again dispatches exactly one more.
    EXPECT_EQ(env.dispatcher.urls.size(), 3);

    // Asked first and answered No: nothing of the close happens. Then Yes.
    const QByteArray iniBefore = env.dir.read("Qo.ini");
    windows->form1()->close();
    EXPECT_EQ(env.exit.halts, 0);
    EXPECT_EQ(env.dir.read("Qo.ini"), iniBefore);
    EXPECT_FALSE(QFile::exists(env.dir.file("QoShutDownLog.txt")));
    windows->form1()->close();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(env.exit.halts, 1);
    EXPECT_FALSE(windows->form1()->timer1().isActive());
    const QByteArray ini = env.dir.read("Qo.ini");
    EXPECT_TRUE(ini.startsWith("SETRES=ON\r\n"));
    // The blank after the equals sign was in the file the test wrote, and saving keeps it.
    EXPECT_TRUE(ini.contains("\r\nTASK1= 11\r\n"));
    const QByteArray shutdown = env.dir.read("QoShutDownLog.txt");
    // No server was ever connected here. The failed farewell is logged and the close still goes on
    // to the halt.
    EXPECT_TRUE(shutdown.contains("Shutdown Log: Error saying BYE: not connected"));
    EXPECT_TRUE(shutdown.contains("Shutdown Log: Halting"));
    EXPECT_FALSE(QFile::exists(socket)); // the listener closed its socket
}
