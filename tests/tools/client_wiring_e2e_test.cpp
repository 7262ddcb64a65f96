// SPDX-License-Identifier: GPL-3.0-or-later
// The running client's wiring end to end in this process: the real windows and connection core
// against the scripted server. A start link signs on; another user's talk reaches the log window
// through the one chat log writer; a line typed into the main chat line goes out as room speech;
// a room list fills the room list window.
#include "test_server.h"

#include "shell/favourites_file.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/form1.h"
#include "support/temp_app_dir.h"
#include "tools/ui/connection_wiring.h"
#include "tools/ui/log_form.h"
#include "tools/ui/setup_form.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qo;

namespace {

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

void typeLine(QLineEdit *edit, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(edit, &enter);
}

} // namespace

TEST(ClientWiring, SignsOnShowsTalkInTheLogWindowAndSendsTypedSpeech)
{
    test::TempAppDir dir;
    QTemporaryDir runtime;
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    dir.write("Qo.ini", "SETRES=ON\r\n");
    shell::ServerFavorite own = shell::ServerFavorite::defaults();
    own.setUserName("Tester");
    dir.write("Qochat.cfg", own.bytes());

    test::TestServer server;
    ASSERT_TRUE(server.start());
    {
        shell::AppStartupLog appLog(QStringLiteral("QoAppStartUpLog.txt"));
        appLog.begin();
        tools::ui::ConnectionWiring wiring;
        shell::ui::ClientServices services;
        wiring.provide(services);
        services.qocHandler = [] { return QString(); };
        services.askText = [](const QByteArray &, const QByteArray &, bool) { return std::optional<QByteArray>(); };
        services.showRefusal = [](const QString &) {};
        services.reportFatal = [](const QString &) {};
        const QString link = QStringLiteral("qoc://127.0.0.1:%1:8090/").arg(server.port());
        shell::ui::ClientWindows windows(
            appLog,
            [](shell::SettingsStore &store, shell::StartupLog &log) {
                return new tools::ui::SetupForm(store, log, "CAFEF00D");
            },
            services, {link}, QStringLiteral("/opt/qo/qo"), 0);
        ASSERT_EQ(windows.createWindows(), shell::ui::ClientWindows::Start::Running);
        wiring.attach(windows);
        windows.showMainWindow();

        auto *log = windows.logForm()->findChild<QTextBrowser *>(QStringLiteral("LogRichEdit"));
        ASSERT_NE(log, nullptr);
        ASSERT_TRUE(waitUntil([&] { return wiring.core().session().connected.load(); }));
        ASSERT_TRUE(waitUntil([&] { return server.signOns() == 1; }));

        server.inject("Bob", "[ROOMSPEACH]", "hello");
        EXPECT_TRUE(waitUntil([&] { return log->toPlainText().contains(QStringLiteral("      Bob: hello")); }));

        typeLine(windows.form1()->edit1(), QStringLiteral("hi there"));
        EXPECT_TRUE(server.waitFor([](const test::TestServer::Received &r) { return r.line.contains("hi there"); },
                                   10000));
        EXPECT_TRUE(windows.form1()->edit1()->text().isEmpty());
        // A room list fills the room list window's grid (row 0 is the caption row).
        server.inject(" ", "[CLEARROOMS]", "");
        server.inject(" ", "[ADD A ROOM]", "12|3,Lobby");
        server.inject(" ", "[END ROOMS ]", "");
        auto *rooms = windows.window("RoomListForm")->findChild<QTableWidget *>(QStringLiteral("RoomList"));
        ASSERT_NE(rooms, nullptr);
        EXPECT_TRUE(waitUntil([&] { return rooms->rowCount() == 2 && rooms->item(1, 1); }));
        if (rooms->item(1, 1)) {
            EXPECT_EQ(rooms->item(1, 0)->text(), QStringLiteral("12"));
            EXPECT_EQ(rooms->item(1, 1)->text(), QStringLiteral("Lobby"));
        }
        if (::testing::Test::HasFailure())
            std::fprintf(stderr, "log:\n%s\n", qPrintable(log->toPlainText()));
    }
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
}
