// SPDX-License-Identifier: GPL-3.0-or-later
// The running client's wiring end to end in this process: the real windows and connection core
// against the scripted server. A start link signs on; another user's talk reaches the log window
// through the one chat log writer; a line typed into the main chat line goes out as room speech;
// a room list fills the room list window; a room definition loads with its background and takes a
// spot click.
#include "http_media_server.h"
#include "test_server.h"

#include "connection/room_record.h"
#include "shell/favourites_file.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/form1.h"
#include "support/temp_app_dir.h"
#include "tools/ui/connection_wiring.h"
#include "tools/ui/log_form.h"
#include "tools/ui/setup_form.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QThread>
#include <algorithm>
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

// Keeps the event loop running: the client's reader hands each line to this thread.
bool sent(test::TestServer &server, const QByteArray &line)
{
    return waitUntil([&] {
        const auto all = server.received();
        return std::any_of(all.begin(), all.end(), [&](const test::TestServer::Received &r) { return r.line.contains(line); });
    });
}

// The real windows and wiring, signed on to the scripted server through a start link.
struct RunningClient {
    test::TempAppDir dir;
    QTemporaryDir runtime;
    QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    test::TestServer server;
    std::unique_ptr<shell::AppStartupLog> appLog;
    std::unique_ptr<tools::ui::ConnectionWiring> wiring;
    std::unique_ptr<shell::ui::ClientWindows> windows;
    QTextBrowser *log = nullptr;

    RunningClient() { ::chmod(QFile::encodeName(runtime.path()).constData(), 0700); }
    ~RunningClient()
    {
        if (log && ::testing::Test::HasFailure()) {
            std::fprintf(stderr, "log:\n%s\n", qPrintable(log->toPlainText()));
            for (const test::TestServer::Received &r : server.received())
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
        own.setUserName("Tester");
        dir.write("Qochat.cfg", own.bytes());
        ASSERT_TRUE(server.start());
        appLog = std::make_unique<shell::AppStartupLog>(QStringLiteral("QoAppStartUpLog.txt"));
        appLog->begin();
        wiring = std::make_unique<tools::ui::ConnectionWiring>();
        shell::ui::ClientServices services;
        wiring->provide(services);
        services.qocHandler = [] { return QString(); };
        services.askText = [](const QByteArray &, const QByteArray &, bool) { return std::optional<QByteArray>(); };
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
        ASSERT_TRUE(waitUntil([&] { return wiring->core().session().connected.load(); }));
        ASSERT_TRUE(waitUntil([&] { return server.signOns() == 1; }));
    }
};

} // namespace

TEST(ClientWiring, SignsOnShowsTalkInTheLogWindowAndSendsTypedSpeech)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    test::TestServer &server = c.server;
    shell::ui::ClientWindows &windows = *c.windows;
    QTextBrowser *log = c.log;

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
}

// A room definition from the server: cached, its background fetched from the media address and
// shown in the room view, and a click on its lock spot sends the lock line.
TEST(ClientWiring, LoadsARoomShowsItsBackgroundAndSendsASpotClick)
{
    test::HttpMediaServer media;
    ASSERT_TRUE(media.start());
    QImage back(1014, 694, QImage::Format_RGB32);
    back.fill(QColor(200, 30, 40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    back.save(&buffer, "PNG");
    media.serve("/back.png", png);

    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start(media.port()));
    test::TestServer &server = c.server;

    // Head: UID|Image|Number|Movie|MovieX|MovieY|LandingX|LandingY|LandingZ|Access|Max|, four empty
    // web groups, twelve flags, script, owner, passwords, sound, name.
    QByteArray head = "room7|back.png|7||0|0|300|300|0|0|24|";
    for (int w = 1; w <= 4; ++w)
        head += "||0|0|0|0|";
    head += "NNNNNNNNNNNN|Owner|opw|upw||The Hall";
    server.inject(" ", "[RMUL START]", head);
    ASSERT_TRUE(sent(server, "[REQUESTRMD]room7"));
    // Spot 1: 100,100 200 x 200, kind 3 (the room lock).
    server.inject(" ", "[RMULBIT011]", "room7|N|100|100|200|200|0|0|0|3|0|0|0|0|0|0|");
    server.inject(" ", "[RMULBITEND]", "room7");

    EXPECT_TRUE(waitUntil([&] { return QFileInfo(c.dir.file("Cache/room7.qor")).size() == connection::RoomRec::kSize; }));
    const QString cached = c.dir.file("Media/Loopback_Test_Server/back.png");
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(cached).size() == png.size(); }));
    auto *view = c.windows->form1()->findChild<QWidget *>(QStringLiteral("RoomView"));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(waitUntil([&] { return view->grab().toImage().pixel(900, 600) == qRgb(200, 30, 40); }));

    const QPointF at(200, 200);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(view, &release);
    EXPECT_TRUE(sent(server, "[LOCK ROOM ]"));
}
