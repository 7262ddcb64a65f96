// SPDX-License-Identifier: GPL-3.0-or-later
// The server directory in the running client: three directories fetched in order over loopback
// HTTP, merged and listed; a server's picture and description in its media folder; hostile names,
// oversized and stalled answers and stale replies; the auto-connect of the first load.
#include "http_media_server.h"
#include "running_client.h"

#include "common/settings_store.h"
#include "shell/ui/connect_form.h"
#include "tools/directory_model.h"
#include "connection/field_length.h"
#include "connection/room_reset.h"
#include "shell/ui/main_window.h"
#include "shell/ui/picture_button.h"
#include "shell/ui/tool_form_shells.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qo;

namespace {

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    return test::waitUntil(done, timeoutMs);
}

QByteArray jpeg(int w = 8, int h = 6)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

QByteArray record(const QByteArray &name, const QByteArray &address, int users, const QByteArray &picture,
                  const QByteArray &description)
{
    return "#\n" + name + "\n" + address + "\n" + QByteArray::number(users) + "\nno\n" + picture + "\n" + description
        + "\n2\n-\n";
}

QStringList foundNames(shell::ui::ConnectForm *form)
{
    QStringList names;
    QTableWidget *grid = form->foundServers();
    for (int r = 0; r < grid->rowCount(); ++r)
        names << (grid->item(r, 1) ? grid->item(r, 1)->text() : QString());
    return names;
}

struct DirectoryClient {
    test::HttpMediaServer web;
    test::RunningClient c;
    QByteArray base;

    DirectoryClient() { EXPECT_TRUE(web.start()); base = "http://127.0.0.1:" + QByteArray::number(web.port()); }
    // Qo.ini lines naming the three directories, all switched on.
    QByteArray directories(const QByteArray &one, const QByteArray &two, const QByteArray &three) const
    {
        return "DIRSERVER1 = " + base + one + "\r\nDIRSERVER2 = " + base + two + "\r\nDIRSERVER3 = " + base + three
            + "\r\nUSEDIR1=ON\r\nUSEDIR2=ON\r\nUSEDIR3=ON\r\n";
    }
    shell::ui::ConnectForm *form() { return c.windows->connectForm(); }
    tools::DirectoryModel &model() { return *c.client->parts().directory; }
    bool loaded()
    {
        return waitUntil([&] { return !model().loading() && form()->refreshDirectory()->isEnabled(); });
    }
    void refresh()
    {
        form()->refreshDirectory()->click();
        ASSERT_TRUE(model().loading());
        ASSERT_TRUE(loaded());
    }
    void clickRow(int row)
    {
        QTableWidget *grid = form()->foundServers();
        grid->setCurrentCell(row, 1);
        emit grid->cellClicked(row, 1);
    }
};

} // namespace

// Directory 1 ends ".TXT" and is fetched as it is, directory 2 gets "?Action=ClientDir" and ends
// in its empty line, directory 3 is a 404. Both lists' servers are listed by users, the labels
// count them, and the first server's picture and description land in its media folder.
TEST(DirectoryE2E, ThreeDirectoriesMergeIntoTheFoundList)
{
    DirectoryClient d;
    d.web.serve("/dir1.TXT", record("Alpha Chat", "alpha.example:7000:7001", 9, d.base + "/pics/alpha.jpg",
                                    d.base + "/desc/alpha.txt")
                                 + "   \n");
    d.web.serve("/dir2?Action=ClientDir",
                record("Beta", "beta.example:7000:7001", 4, "", "") + record("Gamma", "g.example:1:2", 12, "", "") + "\n");
    d.web.serve("/pics/alpha.jpg", jpeg());
    d.web.serve("/desc/alpha.txt", "Welcome to Alpha\r\ncaf\xe9 open");
    d.c.settings = d.directories("/dir1.TXT", "/dir2", "/dir3.txt");
    ASSERT_NO_FATAL_FAILURE(d.c.start());
    ASSERT_NO_FATAL_FAILURE(d.refresh());

    EXPECT_TRUE(d.web.requests.contains("/dir1.TXT"));
    EXPECT_TRUE(d.web.requests.contains("/dir2?Action=ClientDir"));
    EXPECT_TRUE(d.web.requests.contains("/dir3.txt"));
    EXPECT_TRUE(d.c.logged(QStringLiteral("Error retrieving directory 3: ")));
    EXPECT_FALSE(d.c.logged(QStringLiteral("Error retrieving directory 1")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("qodir3.tmp")));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("qodir.tmp")));

    EXPECT_EQ(foundNames(d.form()), (QStringList{"Gamma", "Alpha Chat", "Beta"}));
    EXPECT_EQ(d.form()->chatsLabel()->text(), QStringLiteral("(3/3) Chats"));
    EXPECT_EQ(d.form()->usersLabel()->text(), QStringLiteral("25 Users"));
    EXPECT_EQ(d.form()->foundServers()->x(), tools::kDirLeftShown);
    EXPECT_EQ(d.form()->windowTitle(), QStringLiteral("Qo Directory and Favorites."));

    // Row 0 (Gamma) was selected by the load; Alpha's details come on its click.
    EXPECT_EQ(d.form()->serverEdit()->text(), QStringLiteral("g.example"));
    d.clickRow(1);
    EXPECT_EQ(d.form()->chatNameEdit()->text(), QStringLiteral("Alpha Chat"));
    EXPECT_EQ(d.form()->serverEdit()->text(), QStringLiteral("alpha.example"));
    EXPECT_EQ(d.form()->portEdit()->text(), QStringLiteral("7000"));
    EXPECT_EQ(d.form()->mediaPortEdit()->text(), QStringLiteral("7001"));
    EXPECT_TRUE(waitUntil([&] { return d.form()->description()->toPlainText().startsWith("Welcome to Alpha"); }));
    EXPECT_TRUE(d.form()->description()->toPlainText().contains(QString::fromUtf8("café open")));
    EXPECT_TRUE(waitUntil([&] { return !d.form()->serverImage()->pixmap().isNull(); }));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("Media/Alpha_Chat/alpha.jpg")));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("Media/Alpha_Chat/alpha.txt")));

    // The picture is on disk now and is not fetched again; the description is.
    const auto count = [&](const QByteArray &path) { return d.web.requests.count(path); };
    d.clickRow(0);
    d.clickRow(1);
    EXPECT_TRUE(waitUntil([&] { return count("/desc/alpha.txt") == 2; }));
    EXPECT_EQ(count("/pics/alpha.jpg"), 1);

    // Spot animation's directory rows and the favourites read the same found list.
    EXPECT_EQ(d.model().foundRow(0)[tools::DirAddress], "qoc://g.example:1:2");
    EXPECT_TRUE(d.model().foundRow(5)[tools::DirName].isEmpty());

    // The find edit filters by part of the name in any case.
    d.form()->directoryFind()->setText(QStringLiteral("ALPHA"));
    test::typeLine(d.form()->directoryFind(), QString());
    EXPECT_EQ(foundNames(d.form()), (QStringList{"Alpha Chat"}));
    EXPECT_EQ(d.form()->chatsLabel()->text(), QStringLiteral("(1/3) Chats"));
}

// A picture name with "..", an oversized picture, a stalled description and a slow description
// overtaken by a later selection.
TEST(DirectoryE2E, HostileOversizedStalledAndStaleAnswers)
{
    DirectoryClient d;
    QByteArray list = record("Hostile", "h.example:1:2", 50, d.base + "/p/..%2F..%2Fevil.jpg", d.base + "/d/h.txt");
    list += record("Big", "b.example:1:2", 40, d.base + "/big.jpg", d.base + "/stall.txt");
    list += record("Slow", "s.example:1:2", 30, d.base + "/none.jpg", d.base + "/slow.txt");
    list += record("Quick", "q.example:1:2", 20, d.base + "/none.jpg", d.base + "/quick.txt");
    d.web.serve("/dir.txt", list);
    d.web.serve("/big.jpg", QByteArray(5 * 1024 * 1024, 'J'));
    test::HttpMediaServer::Answer stall;
    stall.stall = true;
    d.web.serve("/stall.txt", stall);
    test::HttpMediaServer::Answer slow{200, "SLOW TEXT", {}, false, -1, 60};
    d.web.serve("/slow.txt", slow);
    d.web.serve("/quick.txt", "QUICK TEXT");
    d.web.serve("/d/h.txt", "hostile description");
    d.c.settings = d.directories("/dir.txt", "/none2.txt", "/none3.txt") + "USEDIR2=OFF\r\nUSEDIR3=OFF\r\n";
    ASSERT_NO_FATAL_FAILURE(d.c.start());
    d.model().downloads().setTimeoutMs(500);
    ASSERT_NO_FATAL_FAILURE(d.refresh());
    EXPECT_EQ(foundNames(d.form()), (QStringList{"Hostile", "Big", "Slow", "Quick"}));

    // Row 0's picture name is refused; nothing is written outside its folder.
    EXPECT_TRUE(waitUntil([&] { return d.c.logged(QStringLiteral("Refused download file name: ..%2F..%2Fevil.jpg")); }));
    QDirIterator all(QDir::currentPath(), QDir::Files, QDirIterator::Subdirectories);
    while (all.hasNext())
        EXPECT_FALSE(all.next().endsWith(QLatin1String("evil.jpg")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("../evil.jpg")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("../../evil.jpg")));

    d.clickRow(1);
    EXPECT_TRUE(waitUntil([&] { return d.c.logged(QStringLiteral("Error getting : big.jpg = [larger than")); }));
    EXPECT_TRUE(waitUntil([&] { return d.c.logged(QStringLiteral("Error getting : stall.txt = [")); }));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Media/Big/big.jpg")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Media/Big/stall.txt")));
    EXPECT_TRUE(d.form()->refreshDirectory()->isEnabled());

    d.clickRow(2);
    d.clickRow(3);
    EXPECT_TRUE(waitUntil([&] { return d.form()->description()->toPlainText() == QStringLiteral("QUICK TEXT"); }));
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(QStringLiteral("Media/Slow/slow.txt")); }));
    // The slow answer's show would come 200 ms after it arrived.
    EXPECT_FALSE(waitUntil([&] { return d.form()->description()->toPlainText() != QStringLiteral("QUICK TEXT"); }, 600));
}

// Started without a link and with local servers allowed, the first load connects to the server
// listed under the start-up name.
TEST(DirectoryE2E, FirstLoadAutoConnectsToTheStartUpServer)
{
    DirectoryClient d;
    d.c.signOnAtStart = false;
    d.c.settings = d.directories("/auto.txt", "/x.txt", "/y.txt")
        + "USEDIR2=OFF\r\nUSEDIR3=OFF\r\nBLOCKLOCAL OFF\r\nLOADDIRECTORY ON\r\nAUTOCONNECT ON\r\nAUTOCONNECT TO=Test Chat\r\n";
    d.c.beforeStart = [&](app::Client &) {
        d.web.serve("/auto.txt", record("Other", "o.example:1:2", 80, "", "")
                                     + record("test chat", "127.0.0.1:" + QByteArray::number(d.c.server.port()) + ":8090",
                                              1, "", ""));
    };
    ASSERT_NO_FATAL_FAILURE(d.c.start());
    ASSERT_TRUE(waitUntil([&] { return d.c.server.signOns() == 1; }));
    EXPECT_TRUE(d.c.logged(QStringLiteral("Auto connecting to: Test Chat")));
    EXPECT_TRUE(d.web.requests.contains("/auto.txt"));
    EXPECT_FALSE(d.form()->isVisible());

    // A second load connects nowhere.
    ASSERT_NO_FATAL_FAILURE(d.refresh());
    d.c.roundTrip();
    EXPECT_EQ(d.c.log->toPlainText().count(QStringLiteral("Auto connecting to")), 1);
}

namespace {

QTableWidget *roomGrid(test::RunningClient &c, const char *name)
{
    return c.windows->window("RoomListForm")->findChild<QTableWidget *>(QString::fromLatin1(name));
}

QStringList column1(QTableWidget *grid)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << (grid->item(r, 1) ? grid->item(r, 1)->text() : QString());
    return out;
}

qsizetype sentIndex(test::TestServer &server, const QByteArray &line, qsizetype from = 0)
{
    const auto all = server.received();
    for (qsizetype i = from; i < all.size(); ++i) {
        if (all[i].line.contains(line))
            return i;
    }
    return -1;
}

} // namespace

// "[ADD A ROOM]" lines fill the room list under its header row and the find copies them; a
// double click in the found list leaves the room, then asks for the chosen one by name.
TEST(RoomListE2E, RoomsFillTheListAndAFoundRoomIsEntered)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    c.server.inject(" ", "[CLEARROOMS]", "");
    c.server.inject(" ", "[ADD A ROOM]", "3|1,Lobby");
    c.server.inject(" ", "[ADD A ROOM]", "0|7,Attic Loft");
    c.server.inject(" ", "[END ROOMS ]", "");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    QTableWidget *rooms = roomGrid(c, "RoomList");
    QTableWidget *found = roomGrid(c, "RoomSearchList");
    EXPECT_EQ(column1(rooms), (QStringList{"Room Name", "Lobby", "Attic Loft"}));
    EXPECT_EQ(column1(found), (QStringList{"Found Rooms:", "Lobby", "Attic Loft"}));
    EXPECT_TRUE(rooms->isColumnHidden(2));

    // A find that matches nothing keeps the header and one empty row.
    auto *find = c.windows->window("RoomListForm")->findChild<QLineEdit *>(QStringLiteral("RoomListFind"));
    find->clear();
    test::typeLine(find, QStringLiteral("cellar"));
    EXPECT_EQ(column1(found), (QStringList{"Found Rooms:", ""}));
    find->clear();
    test::typeLine(find, QStringLiteral("attic"));
    EXPECT_EQ(column1(found), (QStringList{"Found Rooms:", "Attic Loft"}));

    // The header row does nothing.
    const qsizetype before = c.server.received().size();
    emit found->cellDoubleClicked(0, 1);
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_EQ(sentIndex(c.server, "[LEFT ROOM ]", before), -1);

    c.windows->window("RoomListForm")->show();
    emit found->cellDoubleClicked(1, 1);
    ASSERT_TRUE(test::sent(c.server, "[GOTORMNAME]Attic Loft"));
    const qsizetype left = sentIndex(c.server, "[LEFT ROOM ]", before);
    ASSERT_GE(left, 0);
    EXPECT_GT(sentIndex(c.server, "[GOTORMNAME]Attic Loft", before), left);
    EXPECT_FALSE(c.windows->window("RoomListForm")->isVisible()); // CloseCheckBox is on
}

// A double click on a user goes to that user's room by number, and the window hides; the header
// row goes nowhere.
TEST(UserListE2E, DoubleClickEntersTheUsersRoom)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    c.server.inject(" ", "[CLEARUSERS]", "");
    c.server.inject("Alice", "[ADD A USER]", "7,Lobby");
    c.server.inject(" ", "[END USERS ]", "");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    QWidget *form = c.windows->window("UserListForm");
    auto *users = form->findChild<QTableWidget *>(QStringLiteral("UserList"));
    EXPECT_EQ(column1(users), (QStringList{"Room Name", "Lobby"}));
    EXPECT_TRUE(users->isColumnHidden(2));

    const qsizetype before = c.server.received().size();
    emit users->cellDoubleClicked(0, 0);
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_EQ(sentIndex(c.server, "[LEFT ROOM ]", before), -1);

    form->show();
    emit users->cellDoubleClicked(1, 0);
    ASSERT_TRUE(test::sent(c.server, "[ENTER ROOM]7"));
    const qsizetype left = sentIndex(c.server, "[LEFT ROOM ]", before);
    ASSERT_GE(left, 0);
    EXPECT_GT(sentIndex(c.server, "[ENTER ROOM]7", before), left);
    EXPECT_FALSE(form->isVisible());
}

// The whisper items keep the shared list (a name may be listed twice, the first entry goes on
// removal); the user tools relay their commands about the selected user, taking the chat input's
// text first and an input box's answer else.
TEST(UserListE2E, WhisperItemsAndUserToolsActOnTheSelectedUser)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    auto *form = c.windows->userListForm();
    auto *grid = form->findChild<QTableWidget *>(QStringLiteral("UserList"));
    c.server.inject(" ", "[CLEARUSERS]", "");
    c.server.inject("Amy", "[ADD A USER]", "4,Lobby");
    c.server.inject(" ", "[END USERS ]", "");
    c.server.inject(" ", "[MODERATOR ]", "");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    grid->selectRow(1);
    ASSERT_EQ(form->selectedUser(), "Amy");
    QMenu *menu = form->userMenu();
    auto item = [&](const char *caption) {
        QAction *a = test::menuAction(menu, QString::fromLatin1(caption));
        EXPECT_NE(a, nullptr) << caption;
        return a;
    };

    connection::WhisperList &whispers = c.client->parts().local.whispers;
    item("Add to Whisper list")->trigger();
    item("Add to Whisper list")->trigger();
    EXPECT_EQ(whispers.count, 2);
    EXPECT_TRUE(c.logged(QStringLiteral("Amy Added to your whisper list.")));
    EXPECT_TRUE(c.windows->mainWindow()->whisperImage()->isVisible());
    item("Remove from Whisper list")->trigger();
    EXPECT_EQ(whispers.count, 1);
    EXPECT_EQ(whispers.names[1], "Amy");
    EXPECT_TRUE(c.windows->mainWindow()->whisperImage()->isVisible());
    item("Clear entire whisper list")->trigger();
    EXPECT_EQ(whispers.count, 0);
    EXPECT_FALSE(c.windows->mainWindow()->whisperImage()->isVisible());

    // The chat input's text is the argument and the input is emptied; else the box asks.
    const QByteArray amy = *connection::encodeFieldLength("Amy") + QByteArray("Amy");
    QLineEdit *chat = c.windows->mainWindow()->chatLine();
    chat->setText(QStringLiteral("900,-50"));
    item("Move To")->trigger();
    EXPECT_TRUE(chat->text().isEmpty());
    EXPECT_TRUE(test::sent(c.server, "[DOFUNCTION]" + amy + "[MOVESELFTO]690,-25"));
    c.inputAnswer = QByteArray("far.example:1:2");
    item("Send To Server")->trigger();
    EXPECT_TRUE(test::sent(c.server, "[DOFUNCTION]" + amy + "[CONNECT TO]qoc://far.example:1:2"));
    EXPECT_TRUE(c.logged(QStringLiteral("You have sent Amy to qoc://far.example:1:2")));
    c.inputAnswer = QByteArray("Attic");
    item("Send To Room")->trigger();
    EXPECT_TRUE(test::sent(c.server, "[DOFUNCTION]" + amy + "[MOVETOROOM]Attic"));
    c.inputAnswer = QByteArray("Bea");
    item("Change Name")->trigger();
    EXPECT_TRUE(test::sent(c.server, "[CHANGENAME]" + amy + "110,Bea"));
    EXPECT_TRUE(c.logged(QStringLiteral("You have changed Amy's name to Bea")));
    const qsizetype renamed = sentIndex(c.server, "[CHANGENAME]");
    EXPECT_TRUE(test::sent(c.server, "[LIST USERS]"));
    EXPECT_GT(sentIndex(c.server, "[LIST USERS]", renamed), renamed);
    // A cancelled box sends nothing.
    c.inputAnswer.reset();
    const qsizetype before = c.server.received().size();
    item("Send To Room")->trigger();
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_EQ(sentIndex(c.server, "[DOFUNCTION]", before), -1);
}
