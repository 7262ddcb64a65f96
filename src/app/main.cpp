// SPDX-License-Identifier: GPL-3.0-or-later
// Process entry: the application start-up log, the single-instance hand-off, the start mode (client,
// setup, uninstall launcher) and the client's windows.
#include "app/client.h"
#include "common/app_dir.h"
#include "common/file_names.h"
#include "common/text_codec.h"
#include "platform/machine_id.h"
#include "platform/single_instance.h"
#include "platform/system_info.h"
#include "shell/start_mode.h"
#include "shell/startup_logs.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/main_window.h"
#include "tools/uninstall_relay.h"
#include "tools/ui/install_form.h"
#include "tools/ui/qt_setup_desk.h"
#include "tools/ui/remove_qo_form.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace qo;

QStringList parametersOf(int argc, char **argv)
{
    QStringList out;
    for (int i = 1; i < argc; ++i)
        out << QString::fromLocal8Bit(argv[i]);
    return out;
}

// "removeqo": the copy in the relay's own folder, started with "remove" and QO_HOME set to that
// folder; then this start ends.
int runUninstallLauncher(shell::AppStartupLog &log)
{
    QString error;
    const auto relay = tools::prepareRelay(QCoreApplication::applicationFilePath(), &error);
    if (!relay) {
        log.append("Error copying the program to " +
                   text::toWire(QDir(QCoreApplication::applicationDirPath()).filePath(names::kSetupFile)) + ": " +
                   text::toWire(error));
        return 1;
    }
    QThread::msleep(500);
    QProcess process;
    process.setProgram(relay->program);
    process.setArguments(relay->arguments);
    process.setWorkingDirectory(relay->folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QO_HOME"), relay->folder);
    process.setProcessEnvironment(env);
    process.startDetached();
    QThread::msleep(500);
    return 0;
}

int runSetup(QApplication &app, shell::AppStartupLog &log, const QStringList &parameters)
{
    tools::ui::QtSetupDesk desk;
    platform::QtProcessRunner runner;
    std::unique_ptr<QWidget> window;
    switch (shell::setupActionFor(parameters)) {
    case shell::SetupAction::Install:
        try {
            auto form = std::make_unique<tools::ui::InstallForm>(desk, runner, QCoreApplication::applicationFilePath());
            const bool refused = form->refused();
            window = std::move(form);
            if (refused)
                return app.exec(); // the refusal's timers open the log and end the process
        } catch (const std::exception &e) {
            log.append(QByteArray("Error Creating Install Form ") + e.what());
            return 1;
        }
        break;
    case shell::SetupAction::Remove: {
        // RemovalFolder: the folder of the running file, with its final "/".
        auto form = std::make_unique<tools::ui::RemoveQoForm>(desk, QCoreApplication::applicationDirPath() +
                                                                        QLatin1Char('/'));
        if (!form->created())
            return 0;
        window = std::move(form);
        break;
    }
    case shell::SetupAction::None:
        return 0; // no window: the message loop would never return
    }
    window->show();
    return app.exec();
}

// SIGTERM and SIGINT close the main window as the user would, so the settings are saved.
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

void closeOnSignals(QWidget *mainWindow)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, mainWindow);
    QObject::connect(notifier, &QSocketNotifier::activated, mainWindow, [mainWindow] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &c, 1);
        mainWindow->close();
    });
    struct sigaction sa{};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

int runClient(QApplication &app, shell::AppStartupLog &log, const QStringList &parameters, std::uint64_t availPhys)
{
    app::ClientOptions options;
    options.parameters = parameters;
    options.startupAvailPhys = availPhys;
    app::Client client(log, std::move(options));
    if (client.start() != app::Client::Start::Running)
        return 1;
    shell::ui::MainWindow *mainWindow = client.windows().mainWindow();
    if (qEnvironmentVariableIsSet("QO_BENCH_FIRST_PAINT")) {
        // Start-up measurement: the first paint of the main window ends the run.
        QObject::connect(mainWindow, &shell::ui::MainWindow::firstPaint, mainWindow, [] {
            std::printf("first paint rss_kb=%ld\n", qo::platform::readResidentKb());
            std::fflush(stdout);
            ::_exit(0);
        });
    }
    closeOnSignals(mainWindow);
    client.show();
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt's GStreamer media back end crashes at its first player where plugins are missing; the
    // FFmpeg one ships inside the multimedia library itself.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QString error;
    if (!qo::paths::enterAppDir(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString appDir = QDir::currentPath();
    qo::shell::AppStartupLog log(QString::fromLatin1(qo::names::kAppStartUpLog));
    if (!log.begin()) {
        std::fprintf(stderr, "Cannot write %s in %s\n", qo::names::kAppStartUpLog, qPrintable(appDir));
        return 1;
    }

    const QStringList parameters = parametersOf(argc, argv);
    const qo::shell::StartMode mode = qo::shell::startModeFor(QString::fromLocal8Bit(argv[0]));
    std::uint64_t availPhys = 0;
    if (mode == qo::shell::StartMode::Client) {
        const qo::platform::MemoryStatus memory = qo::platform::readMemoryStatus();
        if (memory.valid)
            availPhys = memory.availPhys;
        else
            log.append("Error Reading Windows Memory /proc/meminfo is not readable");
    }

    // Hand-off before any application object: the running client takes the link; this start ends.
    if (qo::shell::mayHandOff(parameters)) {
        using qo::platform::HandOff;
        const HandOff sent = qo::platform::sendToRunningInstance(qo::platform::instanceSocketPath(appDir),
                                                                 qo::text::toWire(parameters.front()));
        if (sent == HandOff::TooLong) {
            std::fprintf(stderr, "The link is longer than %d bytes and was not handed on.\n",
                         qo::platform::kHandOffMaxText);
            return 1;
        }
        if (sent != HandOff::NoInstance)
            return 0;
    }

    // The web spots' browser engine refuses to start as root with its sandbox on; only then is it
    // switched off, never for a user.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    switch (mode) {
    case qo::shell::StartMode::UninstallLauncher:
        return runUninstallLauncher(log);
    case qo::shell::StartMode::Setup:
        return runSetup(app, log, parameters);
    case qo::shell::StartMode::Client:
        break;
    }
    return runClient(app, log, parameters, availPhys);
}
