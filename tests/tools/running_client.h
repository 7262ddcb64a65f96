// SPDX-License-Identifier: GPL-3.0-or-later
// The running client in this process for end-to-end tests: the real windows, wiring and connection
// core in a temporary data folder, signed on to the scripted server through a start link.
#pragma once

#include "test_server.h"

#include "shell/favourites_file.h"
#include "shell/startup_logs.h"
#include "shell/ui/client_windows.h"
#include "support/temp_app_dir.h"
#include "support/wait_until.h"
#include "tools/ui/connection_wiring.h"
#include "tools/ui/log_form.h"
#include "tools/ui/setup_form.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace qo::test {

// Types `text` into `edit` key by key, then Enter.
inline void typeLine(QLineEdit *edit, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(edit, &enter);
}

// True once the client has sent a line containing `line`; the event loop keeps running meanwhile,
// since the client's reader hands each line to this thread.
inline bool sent(TestServer &server, const QByteArray &line, int timeoutMs = 20000)
{
    return waitUntil(
        [&] {
            const auto all = server.received();
            return std::any_of(all.begin(), all.end(), [&](const TestServer::Received &r) { return r.line.contains(line); });
        },
        timeoutMs);
}

struct RunningClient {
    TempAppDir dir;
    QTemporaryDir runtime;
    QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    TestServer server;
    std::unique_ptr<shell::AppStartupLog> appLog;
    std::unique_ptr<tools::ui::ConnectionWiring> wiring;
    std::unique_ptr<shell::ui::ClientWindows> windows;
    QTextBrowser *log = nullptr;

    // The stored user name, and what the input boxes answer (nothing: Cancel).
    QByteArray userName = "Tester";
    std::optional<QByteArray> inputAnswer;

    RunningClient() { ::chmod(QFile::encodeName(runtime.path()).constData(), 0700); }
    ~RunningClient()
    {
        if (log && ::testing::Test::HasFailure()) {
            std::fprintf(stderr, "log:\n%s\n", qPrintable(log->toPlainText()));
            for (const TestServer::Received &r : server.received())
                std::fprintf(stderr, "sent: %s\n", r.line.constData());
        }
        windows.reset();
        wiring.reset();
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
    }

    // Signs on; `mediaPort` is the link's media port.
    void start(int mediaPort = 8090)
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        dir.write("Qo.ini", "SETRES=ON\r\n");
        shell::ServerFavorite own = shell::ServerFavorite::defaults();
        own.setUserName(userName);
        dir.write("Qochat.cfg", own.bytes());
        ASSERT_TRUE(server.start());
        appLog = std::make_unique<shell::AppStartupLog>(QStringLiteral("QoAppStartUpLog.txt"));
        appLog->begin();
        wiring = std::make_unique<tools::ui::ConnectionWiring>();
        shell::ui::ClientServices services;
        wiring->provide(services);
        services.qocHandler = [] { return QString(); };
        services.askText = [this](const QByteArray &, const QByteArray &, bool) { return inputAnswer; };
        services.showRefusal = [](const QString &) {};
        services.reportFatal = [](const QString &) {};
        const QString link = QStringLiteral("qoc://127.0.0.1:%1:%2/").arg(server.port()).arg(mediaPort);
        windows = std::make_unique<shell::ui::ClientWindows>(
            *appLog,
            [](shell::SettingsStore &store, shell::StartupLog &log) {
                return new tools::ui::SetupForm(store, log, "CAFEF00D");
            },
            services, QStringList{link}, QStringLiteral("/opt/qo/qo"), 0);
        ASSERT_EQ(windows->createWindows(), shell::ui::ClientWindows::Start::Running);
        wiring->attach(*windows);
        windows->showMainWindow();
        log = windows->logForm()->findChild<QTextBrowser *>(QStringLiteral("LogRichEdit"));
        ASSERT_NE(log, nullptr);
        ASSERT_TRUE(waitUntil([&] { return wiring->core().session().connected.load(); }, 20000));
        ASSERT_TRUE(waitUntil([&] { return server.signOns() == 1; }, 20000));
    }
};

} // namespace qo::test
