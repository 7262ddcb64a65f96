// SPDX-License-Identifier: GPL-3.0-or-later
// The running client's wiring end to end in this process: the real windows and connection core
// against the scripted server. A start link signs on; another user's talk reaches the log window
// through the one chat log writer; a line typed into the main chat line goes out as room speech;
// a room list fills the room list window; a room definition loads with its background and takes a
// spot click; rooms entered uncached and cached, with label and log links, missing media and the
// trusted server's web spots.
#include "http_media_server.h"
#include "running_client.h"

#include "app/link_router.h"
#include "room/http_downloads.h"
#include "room/media_player.h"

#include "connection/room_record.h"
#include "shell/favourites_file.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/main_window.h"
#include "support/temp_app_dir.h"
#include "tools/ui/log_form.h"
#include "tools/ui/setup_form.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qo;

namespace {

using test::RunningClient;
using test::sent;
using test::typeLine;

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    return test::waitUntil(done, timeoutMs);
}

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

    typeLine(windows.mainWindow()->chatLine(), QStringLiteral("hi there"));
    EXPECT_TRUE(server.waitFor([](const test::TestServer::Received &r) { return r.line.contains("hi there"); },
                               10000));
    EXPECT_TRUE(windows.mainWindow()->chatLine()->text().isEmpty());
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
        head += "|0|0|0|0|";
    head += "NNNNNNNNNNNN|Owner|opw|upw||The Hall";
    server.inject(" ", "[RMUL START]", head);
    ASSERT_TRUE(sent(server, "[REQUESTRMD]room7"));
    // Spot 1: 100,100 200 x 200, kind 3 (the room lock).
    server.inject(" ", "[RMULBIT011]", "room7|N|100|100|200|200|0|0|0|3|0|0|0|0|0|0|");
    server.inject(" ", "[RMULBITEND]", "room7");

    EXPECT_TRUE(waitUntil([&] { return QFileInfo(c.dir.file("Cache/room7.qor")).size() == connection::RoomRec::kSize; }));
    const QString cached = c.dir.file("Media/Loopback_Test_Server/back.png");
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(cached).size() == png.size(); }));
    auto *view = c.windows->mainWindow()->findChild<QWidget *>(QStringLiteral("RoomView"));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(waitUntil([&] { return view->grab().toImage().pixel(900, 600) == qRgb(200, 30, 40); }));
    // The caption names the server and the room behind the main window's own prefix.
    EXPECT_EQ(c.windows->mainWindow()->windowTitle(),
              QString::fromLatin1(c.client->parts().shell.captionPrefix + "Loopback Test Server - The Hall"));
    EXPECT_FALSE(c.windows->mainWindow()->viewAvsButton()->isVisible()); // no prop room
    // A room without a movie: the log window's sounds panel is 92 pixels high.
    auto *logForm = qobject_cast<tools::ui::LogForm *>(c.windows->logForm());
    ASSERT_NE(logForm, nullptr);
    EXPECT_EQ(logForm->panel(7)->objectName(), QStringLiteral("SoundsPanel"));
    EXPECT_EQ(logForm->panel(7)->height(), 92);
    // Its buttons keep their size: the lower ones are out of sight, not squeezed.
    auto *stopMidi = logForm->panel(7)->findChild<QWidget *>(QStringLiteral("MidisOffSpeedButton"));
    auto *mp3 = logForm->panel(7)->findChild<QWidget *>(QStringLiteral("MP3sSpeedButton"));
    ASSERT_TRUE(stopMidi && mp3);
    EXPECT_EQ(stopMidi->height(), stopMidi->sizeHint().height());
    EXPECT_GE(mp3->y(), 92);

    const QPointF at(200, 200);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(view, &release);
    EXPECT_TRUE(sent(server, "[LOCK ROOM ]"));
}

namespace {

int requestsOf(const test::HttpMediaServer &media, const QByteArray &path)
{
    return static_cast<int>(std::count(media.requests.begin(), media.requests.end(), path));
}

void click(QWidget *target, QPoint at)
{
    test::mouse(target, QEvent::MouseButtonPress, at);
    test::mouse(target, QEvent::MouseButtonRelease, at);
}

// A room with a background, a missing arrival sound, a label whose link writes to the chat log and
// a Flash web spot at 50,60 120 x 90.
void sendRoom8(test::TestServer &server)
{
    QByteArray head = "room8|back.png|8||0|0|300|300|0|0|24|http://example.org/show.swf|50|60|120|90|";
    for (int w = 2; w <= 4; ++w)
        head += "|0|0|0|0|";
    head += "NNNNNNNNNNNN|Owner|opw|upw|gone.wav|The Hall";
    server.inject(" ", "[RMUL START]", head);
    server.inject(" ", "[RMULBIT003]", "room8|log:label clicked|");
    server.inject(" ", "[RMULBIT004]", "room8|Click me|Y|1|400|400|0|8|255|255|255|255|");
    server.inject(" ", "[RMULBITEND]", "room8");
}

QLabel *flashSpot(shell::ui::ClientWindows &windows)
{
    for (QLabel *l : windows.mainWindow()->findChildren<QLabel *>()) {
        if (l->geometry() == QRect(50, 60, 120, 90) && l->isVisible())
            return l;
    }
    return nullptr;
}

} // namespace

// Enters a room that is not cached and then the same room from the cache; the arrival sound the
// media server does not have leaves no file and is asked for once only; a label link and a room
// link in the chat log are followed; the web spot shows only once the server is trusted.
TEST(ClientWiring, EntersUncachedAndCachedRoomsAndFollowsLabelAndLogLinks)
{
    test::HttpMediaServer media;
    ASSERT_TRUE(media.start());
    QImage back(1014, 694, QImage::Format_RGB32);
    back.fill(QColor(20, 120, 40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    back.save(&buffer, "PNG");
    media.serve("/back.png", png);

    RunningClient c;
    // Sounds are fetched without asking; web spots stay off in the settings.
    c.settings = "AWAVS OFF\r\nWAVS ON\r\n";
    ASSERT_NO_FATAL_FAILURE(c.start(media.port()));
    test::TestServer &server = c.server;
    shell::ui::ClientWindows &windows = *c.windows;
    auto *view = windows.mainWindow()->findChild<QWidget *>(QStringLiteral("RoomView"));
    ASSERT_NE(view, nullptr);

    sendRoom8(server);
    ASSERT_TRUE(sent(server, "[REQUESTRMD]room8"));
    EXPECT_TRUE(waitUntil([&] { return view->grab().toImage().pixel(900, 600) == qRgb(20, 120, 40); }));
    // The missing sound: the media server answers 404, which leaves no file and is not asked again
    // by the main tick's re-request, however many ticks run.
    EXPECT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("Error getting : gone.wav = [")); }));
    EXPECT_EQ(requestsOf(media, "/gone.wav"), 1);
    int ticks = 0;
    QObject::connect(windows.mainWindow(), &shell::ui::MainWindow::tick, windows.mainWindow(), [&ticks] { ++ticks; });
    ASSERT_TRUE(waitUntil([&] { return ticks >= 3; }));
    c.roundTrip();
    EXPECT_EQ(c.client->parts().downloads->inFlight(), 0);
    EXPECT_EQ(requestsOf(media, "/gone.wav"), 1);
    EXPECT_FALSE(c.logged(QStringLiteral("Re Requesting : gone.wav")));
    EXPECT_FALSE(QFileInfo::exists(c.dir.file("Media/Loopback_Test_Server/gone.wav")));
    EXPECT_EQ(flashSpot(windows), nullptr); // not allowed: nothing shown

    // The label's box holds its text; a click inside follows its link.
    click(view, QPoint(403, 404));
    EXPECT_TRUE(waitUntil([&] { return c.log->toPlainText().contains(QStringLiteral("label clicked")); }));

    // A room link in the chat log: leaves the room and asks for the named one.
    server.inject("Bob", "[ROOMSPEACH]", "meet me in rm:Lobby");
    ASSERT_TRUE(waitUntil([&] { return c.log->toPlainText().contains(QStringLiteral("rm:Lobby")); }));
    QTextCursor found = c.log->document()->find(QStringLiteral("rm:Lobby"));
    ASSERT_FALSE(found.isNull());
    found.setPosition(found.selectionStart() + 3);
    c.log->ensureCursorVisible();
    click(c.log->viewport(), c.log->cursorRect(found).center());
    EXPECT_TRUE(sent(server, "[LEFT ROOM ]"));
    EXPECT_TRUE(sent(server, "[GOTORMNAME]Lobby"));

    // Back in the room, now trusted: loaded from the cache with nothing asked or fetched again,
    // and the Flash spot placed.
    auto *trusted = windows.window("ConnectForm")->findChild<QAbstractButton *>(QStringLiteral("TrustedServer"));
    ASSERT_NE(trusted, nullptr);
    trusted->setChecked(true);
    const int backRequests = requestsOf(media, "/back.png");
    const auto before = server.received().size();
    server.inject(" ", "[ROOM-START]", "room8|back.png|8");
    EXPECT_TRUE(waitUntil([&] { return flashSpot(windows) != nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return view->grab().toImage().pixel(900, 600) == qRgb(20, 120, 40); }));
    const auto after = server.received();
    EXPECT_TRUE(std::none_of(after.begin() + before, after.end(), [](const test::TestServer::Received &r) {
        return r.line.contains("[REQUEST RD]") || r.line.contains("[REQUESTRMD]");
    }));
    EXPECT_EQ(requestsOf(media, "/back.png"), backRequests);
}

// The room movie plays in MovieImage on the room panel at MovieX, MovieY with the movie's own size
// and goes out of view when the video stops. The FFmpeg back end reads the plain stream format.
TEST(ClientWiring, RoomMoviePlaysInMovieImage)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    QByteArray movie = "YUV4MPEG2 W48 H32 F20:1 Ip A1:1 C420jpeg\n";
    for (int f = 0; f < 4; ++f)
        movie += "FRAME\n" + QByteArray(48 * 32, char(60 + 40 * f)) + QByteArray(2 * 24 * 16, char(128));
    c.dir.write("Media/Loopback_Test_Server/intro.y4m", movie);

    QByteArray head = "room9||9|intro.y4m|30|40|300|300|0|0|24|";
    for (int w = 1; w <= 4; ++w)
        head += "|0|0|0|0|";
    head += "NNNNNNNNNNNN|Owner|opw|upw||Cinema";
    c.server.inject(" ", "[RMUL START]", head);
    c.server.inject(" ", "[RMULBITEND]", "room9");
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(c.dir.file("Cache/room9.qor")); }));
    // A room with a movie: the sounds panel is 128 pixels high.
    auto *logForm = qobject_cast<tools::ui::LogForm *>(c.windows->logForm());
    ASSERT_NE(logForm, nullptr);
    EXPECT_TRUE(waitUntil([&] { return logForm->panel(7)->height() == 128; }));

    auto *image = c.windows->mainWindow()->findChild<QWidget *>(QStringLiteral("MovieImage"));
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->isVisible());
    c.client->parts().player->playRoomVideo();
    EXPECT_TRUE(waitUntil([&] { return image->geometry() == QRect(30, 40, 48, 32) && image->isVisible(); }, 15000))
        << image->geometry().x() << "," << image->geometry().y() << " " << image->width() << "x" << image->height();
    c.client->parts().player->stopRoomVideo();
    EXPECT_EQ(image->x(), -1800);
    EXPECT_FALSE(image->isVisible());
}

namespace {

// A spot line: spot n's fields after the UID, then state `state` with its fields, every other
// state zero. Fields per state: target, URL, value, delay, medium, picture, AV, X, Y, Z.
QByteArray spotLine(const QByteArray &uid, int defaultState, int state, const QByteArray &stateFields)
{
    QByteArray line = uid + "|N|0|0|10|10|" + QByteArray::number(defaultState) + "|0|0|0|0|0|0|0|0|0|";
    for (int s = 0; s <= 200; ++s)
        line += s == state ? stateFields : "0|0|0|0|0|0|0|0|0|0|";
    return line;
}

} // namespace

// A timed spot of the room: spot 1 starts in state 1, whose delay of 5 frames then sets spot 2 to
// state 3, whose link writes to the chat log. The frame's animation counts from the room load
// and changes the state through the room's spot states, which follow the link.
TEST(ClientWiring, TimedSpotOfALoadedRoomFollowsItsLink)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    QByteArray head = "room5||5||0|0|300|300|0|0|24|";
    for (int w = 1; w <= 4; ++w)
        head += "|0|0|0|0|";
    head += "NNNNNNNNNNNN|Owner|opw|upw||Clock Tower";
    c.server.inject(" ", "[RMUL START]", head);
    c.server.inject(" ", "[RMULBIT003]", "room5|log:the clock struck|");
    c.server.inject(" ", "[RMULBIT011]", spotLine("room5", 1, 1, "2|0|3|5|0|0|0|0|0|0|"));
    c.server.inject(" ", "[RMULBIT012]", spotLine("room5", 0, 3, "0|1|0|0|0|0|0|0|0|0|"));
    c.server.inject(" ", "[RMULBITEND]", "room5");
    EXPECT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("the clock struck")); }));
    EXPECT_EQ(c.client->room().spotByte(2, connection::SpotByte::State), 3);
}

// "wo:" links open their tool windows, from every link's first stop and from a room label; the
// user and room lists are asked for as well.
TEST(ClientWiring, ToolWindowLinksOpenTheirWindows)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    shell::ui::ClientWindows &windows = *c.windows;
    const std::pair<char, const char *> letters[] = {
        {'c', "ConnectForm"}, {'s', "vseditor"}, {'i', "AVImporterForm"}, {'a', "AVEditorForm"}, {'o', "SetupForm"},
        {'p', "PropsForm"},  {'l', "LogForm"},  {'u', "UserListForm"},   {'r', "RoomListForm"}};
    for (const auto &[letter, name] : letters) {
        SCOPED_TRACE(name);
        QWidget *w = windows.window(name);
        ASSERT_NE(w, nullptr);
        if (w->isWindow())
            w->hide();
        c.client->parts().links->dispatchUrl(QByteArray("wo:") + letter);
        EXPECT_TRUE(w->isVisible());
    }
    EXPECT_TRUE(sent(c.server, "[LIST USERS]"));
    EXPECT_TRUE(sent(c.server, "[LIST ROOMS]"));

    // A label of the room whose link opens the user list.
    windows.window("UserListForm")->hide();
    QByteArray head = "room6||6||0|0|300|300|0|0|24|";
    for (int w = 1; w <= 4; ++w)
        head += "|0|0|0|0|";
    head += "NNNNNNNNNNNN|Owner|opw|upw||Lists";
    c.server.inject(" ", "[RMUL START]", head);
    c.server.inject(" ", "[RMULBIT003]", "room6|WO:U|");
    c.server.inject(" ", "[RMULBIT004]", "room6|Who is here|Y|1|400|400|0|8|255|255|255|255|");
    c.server.inject(" ", "[RMULBITEND]", "room6");
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(c.dir.file("Cache/room6.qor")); }));
    c.roundTrip();
    auto *view = windows.mainWindow()->findChild<QWidget *>(QStringLiteral("RoomView"));
    ASSERT_NE(view, nullptr);
    const auto before = c.server.received().size();
    click(view, QPoint(403, 404));
    EXPECT_TRUE(waitUntil([&] { return windows.window("UserListForm")->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] {
        const auto all = c.server.received();
        return std::any_of(all.begin() + before, all.end(),
                           [](const test::TestServer::Received &r) { return r.line.contains("[LIST USERS]"); });
    }));
}
