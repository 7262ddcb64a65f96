// SPDX-License-Identifier: GPL-3.0-or-later
// The running client in this process for end-to-end tests: the real windows, wiring and connection
// core in a temporary data folder, signed on to the scripted server through a start link. The XDG
// folders (the desktop's included) are temporary too, so nothing reaches the real desktop.
#pragma once

#include "test_server.h"

#include "shell/favourites_file.h"
#include "shell/startup_logs.h"
#include "shell/ui/client_windows.h"
#include "support/temp_app_dir.h"
#include "support/wait_until.h"
#include "app/client.h"
#include "app/client_parts.h"
#include "shell/client_core.h"
#include "support/fakes/scripted_prompts.h"
#include "tools/ui/log_form.h"
#include "tools/ui/setup_form.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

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

// A mouse event at `at` in `w`: a release holds no button any more, a move none at all.
inline void mouse(QWidget *w, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButton held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button;
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// The action captioned `text` in `menu` or one of its submenus.
inline QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->findChildren<QAction *>()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

// How many lines the client has sent so far that contain `part`, or that start with `prefix`.
inline int timesSent(TestServer &server, const QByteArray &part)
{
    const auto all = server.received();
    return int(std::count_if(all.begin(), all.end(), [&](const TestServer::Received &r) { return r.line.contains(part); }));
}
inline int timesSentStartingWith(TestServer &server, const QByteArray &prefix)
{
    const auto all = server.received();
    return int(std::count_if(all.begin(), all.end(),
                             [&](const TestServer::Received &r) { return r.line.startsWith(prefix); }));
}

// The texts of a grid's column, an empty text where a cell has no item.
inline QStringList gridColumn(const QTableWidget *grid, int col)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << (grid->item(r, col) ? grid->item(r, col)->text() : QString());
    return out;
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

// The fixture's answers to the client's questions: every input box gets `inputAnswer` (nothing:
// Cancel), every yes/no question `yes`; what was asked is kept.
class FixturePrompts : public ScriptedPrompts {
public:
    std::optional<QByteArray> askText(const QByteArray &caption, const QByteArray &prompt, bool masked,
                                      const QByteArray &initial) override
    {
        ScriptedPrompts::askText(caption, prompt, masked, initial);
        return inputAnswer;
    }
    std::optional<QByteArray> inputAnswer;
};

struct RunningClient {
    TempAppDir dir;
    QTemporaryDir runtime;
    QTemporaryDir xdg;
    QList<QPair<const char *, QByteArray>> oldEnv;
    TestServer server;
    FixturePrompts prompts;
    std::unique_ptr<shell::AppStartupLog> appLog;
    std::unique_ptr<app::Client> client;
    shell::ui::ClientWindows *windows = nullptr;
    QTextBrowser *log = nullptr;
    QString link; // the start link

    // The stored user name, what the input boxes answer (nothing: Cancel), and Qo.ini's lines
    // after the defaults.
    QByteArray userName = "Tester";
    std::optional<QByteArray> &inputAnswer = prompts.inputAnswer;
    QByteArray settings;
    // Runs once the client is built, before its windows are made.
    std::function<void(app::Client &)> beforeStart;
    // The client's media output; none: the desktop's players.
    platform::MediaOutput *mediaOutput = nullptr;
    // Adjusts the test seams of the client's options before it is built.
    std::function<void(app::ClientOptions &)> adjustOptions;
    // start() waits for the start link's sign-on; off for a server that stays silent or fails it.
    bool awaitSignOn = true;
    // False: the client starts without the start link and signs on only when told to (the
    // connect window's Connect, for one).
    bool signOnAtStart = true;

    RunningClient() { ::chmod(QFile::encodeName(runtime.path()).constData(), 0700); }
    ~RunningClient()
    {
        if (log && ::testing::Test::HasFailure()) {
            std::fprintf(stderr, "log:\n%s\n", qPrintable(log->toPlainText()));
            for (const TestServer::Received &r : server.received())
                std::fprintf(stderr, "sent: %s\n", r.line.constData());
        }
        client.reset();
        for (const auto &[name, value] : oldEnv) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    void setEnv(const char *name, const QString &value)
    {
        oldEnv.append({name, qgetenv(name)});
        qputenv(name, QFile::encodeName(value));
    }
    QString desktop() const { return xdg.filePath(QStringLiteral("desktop")); }
    connection::SessionState &session() { return client->session(); }

    // Signs on; `mediaPort` is the link's media port.
    void start(int mediaPort = 8090)
    {
        setEnv("XDG_RUNTIME_DIR", runtime.path());
        if (::geteuid() == 0) // as the program does: the browser engine's sandbox cannot run as root
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        setEnv("XDG_DATA_HOME", xdg.filePath(QStringLiteral("data")));
        setEnv("XDG_CONFIG_HOME", xdg.filePath(QStringLiteral("config")));
        QDir().mkpath(xdg.filePath(QStringLiteral("config")));
        QFile dirs(xdg.filePath(QStringLiteral("config/user-dirs.dirs")));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DESKTOP_DIR=\"" + QFile::encodeName(desktop()) + "\"\n");
        dirs.close();
        // No update check and no directory load at start: they would look up their hosts.
        dir.write("Qo.ini", "SETRES=ON\r\nUPDATECHECKS OFF\r\nLOADDIRECTORY OFF\r\n" + settings);
        shell::ServerFavorite own = shell::ServerFavorite::defaults();
        own.setUserName(userName);
        dir.write("Qochat.cfg", own.bytes());
        ASSERT_TRUE(server.start());
        appLog = std::make_unique<shell::AppStartupLog>(QStringLiteral("QoAppStartUpLog.txt"));
        appLog->begin();
        link = QStringLiteral("qoc://127.0.0.1:%1:%2/").arg(server.port()).arg(mediaPort);
        app::ClientOptions options;
        if (signOnAtStart)
            options.parameters = QStringList{link};
        options.programPath = QStringLiteral("/opt/qo/qo");
        options.prompts = &prompts;
        options.qocHandler = [] { return QString(); };
        options.showRefusal = [](const QString &) {};
        options.reportFatal = [](const QString &) {};
        options.startupTicks = 2; // the reader starts at the second tick, not after five seconds
        options.mediaOutput = mediaOutput;
        if (adjustOptions)
            adjustOptions(options);
        client = std::make_unique<app::Client>(*appLog, std::move(options));
        if (beforeStart)
            beforeStart(*client);
        ASSERT_EQ(client->start(), app::Client::Start::Running);
        windows = &client->windows();
        client->show();
        log = client->logWindow()->logRichEdit();
        ASSERT_NE(log, nullptr);
        if (!signOnAtStart || !awaitSignOn)
            return;
        ASSERT_TRUE(waitUntil([&] { return client->session().connected.load(); }, 20000));
        ASSERT_TRUE(waitUntil([&] { return server.signOns() == 1; }, 20000));
    }
    bool logged(const QString &text) const { return log->toPlainText().contains(text); }

    // A round trip with the server: a profile request, which the client answers at once. Once the
    // answer is in, every line the server sent before the request has been handled and every line
    // the client sent before its answer has arrived, so "nothing happened" can be asserted without
    // sleeping.
    void roundTrip()
    {
        const QByteArray token = "sync" + QByteArray::number(++syncs);
        server.inject(" ", "[SNDPROFILE]", token);
        ASSERT_TRUE(sent(server, token)) << "no answer to the round trip " << token.constData();
    }
    int syncs = 0;
};

} // namespace qo::test
