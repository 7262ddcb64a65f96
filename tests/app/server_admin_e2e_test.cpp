// SPDX-License-Identifier: GPL-3.0-or-later
// The server administration window end to end: the staff sign-on and "[ADMINISTER]" show the
// AdminIcon, which opens SystemAdminForm; the settings, staff and moderated-users panels fill from
// the server's lines and send their exact lines back; a media upload adds its row once the granted
// upload is done; a new connection empties the panels.
#include "running_client.h"

#include "app/link_router.h"

#include "common/text_codec.h"
#include "connection/field_length.h"
#include "connection/mod_user_record.h"
#include "tools/ui/mod_users_panel.h"
#include "tools/ui/server_files_panel.h"
#include "tools/ui/server_log_view.h"
#include "tools/ui/staff_panel.h"
#include "tools/ui/system_admin_form.h"
#include "shell/ui/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qo;

namespace {

using test::RunningClient;
using test::sent;

// Gives unqualified waits in these tests a limit of 20 seconds unless the caller passes another.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    return test::waitUntil(done, timeoutMs);
}

// The lines the server received after the first `from`, those that begin with one of `tags`.
QList<QByteArray> linesSince(test::TestServer &server, qsizetype from, const QList<QByteArray> &tags)
{
    // The result follows the order of arrival, not the order of `tags`, so comparing it with a
    // list checks the sending order as well. A start index at or past the end gives an empty list.
    QList<QByteArray> out;
    const auto all = server.received();
    // There is no break after a match, so a line that begins with two of the tags would be listed
    // twice. Callers must pass distinct tags, none of which is the beginning of another.
    for (qsizetype i = from; i < all.size(); ++i)
        for (const QByteArray &t : tags)
            if (all[i].line.startsWith(t))
                out << all[i].line;
    return out;
}

// Searches the whole tree below `w`. A missing widget, or one of another type, is recorded as a
// failure under its name, but the test goes on and null is returned, so a caller that dereferences
// the result needs the widget to exist.
template <typename W = QWidget>
W *child(QWidget *w, const char *name)
{
    W *found = w->findChild<W *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Goes through QAbstractButton::click(), which does nothing on a disabled button, so the button
// must be enabled for the click to count. A missing one has already been reported by child().
void click(QWidget *w, const char *name)
{
    if (auto *b = child<QAbstractButton>(w, name))
        b->click();
}

// Signs on as staff through the staff dialog, receives "[ADMINISTER]" and opens the window from
// the log window's AdminIcon.
tools::ui::SystemAdminForm *openAdminWindow(RunningClient &c)
{
    // The server must know the staff name and password typed here before this runs;
    // AdminClient::open() sets them. The checks are EXPECTs because gtest's ASSERT macros cannot
    // be used in a function that returns a value, and null is returned when the window is not
    // found.
    test::TestServer &server = c.server;
    auto *logForm = qobject_cast<tools::ui::LogForm *>(c.windows->logForm());
    server.sendAuthChallenge("ZXCVBNMASD");
    // The sign-on dialog is used once the session holds the challenge; going on earlier would sign
    // on without it.
    EXPECT_TRUE(waitUntil([&] { return c.client->core().session().authChallenge == "ZXCVBNMASD"; }));
    QWidget *dialog = c.windows->window("AUthenticateForm");
    logForm->staffAction(QStringLiteral("ToolBandCop"))->trigger();
    dialog->findChild<QLineEdit *>(QStringLiteral("AuthenticateName"))->setText(QStringLiteral("boss"));
    dialog->findChild<QLineEdit *>(QStringLiteral("AuthenticatePassword"))->setText(QStringLiteral("pw"));
    dialog->findChild<QAbstractButton *>(QStringLiteral("AuthenticateSpeedButton"))->click();
    EXPECT_TRUE(waitUntil([&] { return c.client->parts().staff.empowered; }));
    QAction *icon = logForm->staffAction(QStringLiteral("AdminIcon"));
    // Being signed on as staff is not enough to show the icon. Checking it before "[ADMINISTER]"
    // is injected ties its appearance to that line.
    EXPECT_FALSE(icon->isVisible());
    server.inject(" ", "[ADMINISTER]", "");
    EXPECT_TRUE(waitUntil([&] { return icon->isVisible(); }));
    icon->trigger();
    auto *admin = qobject_cast<tools::ui::SystemAdminForm *>(c.windows->window("SystemAdminForm"));
    EXPECT_NE(admin, nullptr);
    if (admin) {
        EXPECT_TRUE(admin->isVisible());
        EXPECT_EQ(admin->windowTitle(), QStringLiteral("System Administration"));
    }
    return admin;
}

// A running client with its administration window already open. The steps are in open(), not a
// constructor, because gtest's ASSERT macros need a function returning void; callers wrap it in
// ASSERT_NO_FATAL_FAILURE so that a failure in here ends the test.
struct AdminClient : RunningClient {
    tools::ui::SystemAdminForm *admin = nullptr;
    void open()
    {
        // The credentials are set before the client starts, so they are in place by the time
        // openAdminWindow() signs on.
        server.setStaff("boss", "pw");
        ASSERT_NO_FATAL_FAILURE(start());
        admin = openAdminWindow(*this);
        ASSERT_NE(admin, nullptr);
    }
};

} // namespace

TEST(ServerAdminEndToEnd, SettingsLoadFromTheServerAndSaveAsNineteenLines)
{
    AdminClient c;
    ASSERT_NO_FATAL_FAILURE(c.open());
    test::TestServer &server = c.server;
    QWidget *admin = c.admin;

    // The first visit of "Settings" asks for them; the answer fills the panel.
    click(admin, "SettingsButton");
    ASSERT_TRUE(sent(server, "[LIST SETUP]"));
    // The payloads mix several forms: a leading Y or N before the value, a level in brackets
    // before a title, and a bracketed host before two ports. "YOldName" must leave "OldName" in
    // the name edit, "9998,9999" gives 9999 as the media port, and "[20]Host" gives the title
    // "Host".
    const std::pair<QByteArray, QByteArray> answer[] = {
        {"[SERVERNAME]", "YOldName"},   {"[SETQOPORTS]", "[chat.example]9998,9999"},
        {"[ADIRSERVER]", "N"},           {"[BASE URL  ]", "http://base/"},
        {"[SET UPAGES]", "ON"},          {"[SETULPAGES]", "OFF"},
        {"[DIR SERVER]", "Ydir1"},       {"[DIRSERVER2]", "dir2"},
        {"[DIRSERVER3]", "dir3"},        {"[DIRPIC URL]", "Npic.jpg"},
        {"[DIRDESCURL]", "Ydesc.txt"},   {"[SERVER PIN]", "777"},
        {"[SET OWNER ]", "[100]Queen"},  {"[SET ADMIN ]", "[90]Chamber"},
        {"[SET AUTHOR]", "[50]Builder"}, {"[SET MODRTR]", "[40]Knight"},
        {"[SET HOST  ]", "[20]Host"},    {"[SET MEMBER]", "[0]Citizen"},
    };
    for (const auto &[tag, payload] : answer)
        server.inject(" ", tag, payload);
    // Lets the client work through the whole answer before the panel is read.
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    auto *chatName = child<QLineEdit>(admin, "ChatNameEdit");
    EXPECT_EQ(chatName->text(), QStringLiteral("OldName"));
    EXPECT_TRUE(child<QCheckBox>(admin, "SRPrivateServerCheckBox")->isChecked());
    EXPECT_EQ(child<QLineEdit>(admin, "SMediaPortEdit")->text(), QStringLiteral("9999"));
    EXPECT_EQ(child<QLineEdit>(admin, "SRHostHandle")->text(), QStringLiteral("Host"));
    EXPECT_TRUE(child<QCheckBox>(admin, "AutoDetectIPCheckBox")->isChecked());
    for (const char *caption : {"Soverign:", "Citizen:", "Top level, all rights, priviledges, unbanable, can not be moderated."}) {
        // These labels are looked for by their text, so the search goes through the labels of the
        // whole window and one match is enough.
        bool found = false;
        for (QLabel *l : admin->findChildren<QLabel *>())
            found = found || l->text() == QString::fromLatin1(caption);
        EXPECT_TRUE(found) << caption;
    }

    // With a chat name, "Settings" asks nothing.
    const qsizetype before = server.received().size();
    // The panel asks again while the chat name is empty. The round trip after the click gives an
    // unwanted request time to reach the server before its absence is checked.
    click(admin, "SettingsButton");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_TRUE(linesSince(server, before, {"[LIST SETUP]"}).isEmpty());

    // Typed edits are the model: the name with the server's separators is sent filtered.
    chatName->clear();
    test::typeLine(chatName, QStringLiteral("New|Name[\u00e9]"));
    auto *exitPages = child<QCheckBox>(admin, "ExitPages");
    // The one click turns "[SETULPAGES]" from OFF to ON. Apart from that and the name, the
    // settings must go back just as the server sent them.
    exitPages->click();
    click(admin, "SSaveConfigSpeedButton");
    ASSERT_TRUE(sent(server, "[SAVE SETUP]"));
    const QList<QByteArray> expected = {
        "[SERVERNAME]YNew_Name___",
        "[SETQOPORTS][chat.example]9998,9999",
        "[ADIRSERVER]N",
        "[BASE URL  ]http://base/",
        "[SET UPAGES]ON",
        "[SETULPAGES]ON",
        "[DIR SERVER]Ydir1",
        "[DIRSERVER2]dir2",
        "[DIRSERVER3]dir3",
        "[DIRPIC URL]Npic.jpg",
        "[DIRDESCURL]Ydesc.txt",
        "[SERVER PIN]777",
        "[SET OWNER ][100]Queen",
        "[SET ADMIN ][90]Chamber",
        "[SET AUTHOR][50]Builder",
        "[SET MODRTR][40]Knight",
        "[SET HOST  ][20]Host",
        "[SET MEMBER][0]Citizen",
        "[SAVE SETUP]",
    };
    QList<QByteArray> tags;
    // A tag is 12 characters wide including its brackets, with blanks filling up short names as in
    // "[BASE URL  ]", so left(12) cuts it off exactly.
    for (const QByteArray &l : expected)
        tags << l.left(12);
    // Comparing the whole list checks content, count and order together: 18 settings, then "[SAVE
    // SETUP]" as the last line.
    EXPECT_EQ(linesSince(server, before, tags), expected);
    // The saved settings reach the directories at the next tick.
    EXPECT_TRUE(sent(server, "[UPDATEDIRS]"));
    EXPECT_FALSE(c.logged(QStringLiteral("Can not save settings")));
}

TEST(ServerAdminEndToEnd, StaffListIsEditedAndSavedWithoutShowingPasswords)
{
    AdminClient c;
    ASSERT_NO_FATAL_FAILURE(c.open());
    test::TestServer &server = c.server;
    QWidget *admin = c.admin;
    click(admin, "StaffButton");
    EXPECT_EQ(c.admin->shownPanel(), tools::ui::SystemAdminForm::Panel::Staff);

    // REFRESH asks, the list arrives: 16 password characters, 36 of name, level, notes.
    click(admin, "SRRefreshSpeedButton");
    ASSERT_TRUE(sent(server, "[LIST STAFF]"));
    auto staffLine = [](const QByteArray &password, const QByteArray &name, const QByteArray &level,
                        const QByteArray &notes) {
        // Incoming columns: password at 0, name at 16, a filler at 52, level at 53, a filler at 58
        // and notes from 59. The letters X and Y sit in the fillers so that reading a field one
        // column too wide would show up in its value.
        return password.leftJustified(16, ' ') + name.leftJustified(36, ' ') + "X" + level.leftJustified(5, ' ') +
               "Y" + notes;
    };
    server.inject(" ", "[BEGINSTAFF]", "");
    server.inject(" ", "[ADD STAFF ]", staffLine("annsecret", "Ann", "90", "boss"));
    server.inject(" ", "[ADD STAFF ]", staffLine("bobsecret", "Bob", "40", "night shift"));
    server.inject(" ", "[END STAFF ]", "");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    auto *grid = child<QTableWidget>(admin, "SUUsersEditGrid");
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_TRUE(grid->isVisible());
    // The columns stay in the grid at zero width, so their contents are still there but not on
    // screen.
    EXPECT_EQ(grid->columnWidth(2), 0);
    EXPECT_EQ(grid->columnWidth(3), 0);
    auto *name = child<QLineEdit>(admin, "SUName");
    auto *password = child<QLineEdit>(admin, "SUPassword");
    auto *level = child<QLineEdit>(admin, "SUSecLevel");
    // Once the list has ended, the first row is shown in the edits without a click.
    EXPECT_EQ(name->text(), QStringLiteral("Ann"));
    EXPECT_TRUE(child<QAbstractButton>(admin, "SRRefreshSpeedButton")->isEnabled());

    // No password is on screen: the grid and the edit show a mask of one length.
    auto noPasswordShown = [&] {
        // "secret" is the part both stored passwords share, so one search covers the two rows.
        // Cells without an item are skipped.
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int col = 0; col < grid->columnCount(); ++col)
                if (const QTableWidgetItem *item = grid->item(r, col))
                    EXPECT_FALSE(item->text().contains(QStringLiteral("secret"))) << r << "," << col;
        EXPECT_TRUE(password->text().isEmpty());
        EXPECT_EQ(password->placeholderText(), QStringLiteral("********"));
    };
    noPasswordShown();
    EXPECT_EQ(grid->item(0, 1)->text(), grid->item(1, 1)->text());

    // Next writes the edits back first; then Bob's level is edited and his password retyped.
    level->setText(QStringLiteral("95"));
    // Ann's new level has not been saved at this point. The 95 in the expected line below shows
    // that moving to the next row stored it.
    click(admin, "SRNextUserSpeedButton");
    EXPECT_EQ(name->text(), QStringLiteral("Bob"));
    noPasswordShown();
    level->setText(QStringLiteral("45"));
    password->setText(QStringLiteral("newbob"));
    const qsizetype before = server.received().size();
    // Bob's edits are still only in the edit fields, so saving has to store the current row before
    // it builds the lines.
    click(admin, "SRSaveSpeedButton");
    ASSERT_TRUE(sent(server, "[SAVE STAFF]"));
    auto line = [](const QByteArray &pw, const QByteArray &n, const QByteArray &lvl, const QByteArray &notes) {
        // The outgoing columns differ from the incoming ones: the password takes 17 characters, so
        // the name starts at 17 instead of 16, while level and notes again begin at 53 and 59. One
        // blank closes the line.
        return pw.leftJustified(17, ' ') + n.leftJustified(36, ' ') + lvl.leftJustified(6, ' ') + notes + " ";
    };
    const QByteArray ann = line("annsecret", "Ann", "95", "boss"), bob = line("newbob", "Bob", "45", "night shift");
    // The first row goes out under "[MAKE STAFF]", the following one under "[ADDTOSTAFF]", and
    // "[SAVE STAFF]" repeats the last row. Ann's line still has her old password although the edit
    // was empty, so an empty edit means unchanged.
    EXPECT_EQ(linesSince(server, before, {"[MAKE STAFF]", "[ADDTOSTAFF]", "[SAVE STAFF]"}),
              (QList<QByteArray>{"[MAKE STAFF]" + ann, "[ADDTOSTAFF]" + bob, "[SAVE STAFF]" + bob}));
    EXPECT_TRUE(grid->isVisible());
    EXPECT_TRUE(child<QAbstractButton>(admin, "SRSaveSpeedButton")->isEnabled());

    // A password over 16 characters is refused before anything is sent.
    password->setText(QStringLiteral("seventeen-chars!!"));
    // The text is 17 characters long, one over the limit. Counting starts after the successful
    // save, so its lines cannot be mistaken for new ones.
    const qsizetype refusedFrom = server.received().size();
    click(admin, "SRSaveSpeedButton");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_TRUE(linesSince(server, refusedFrom, {"[MAKE STAFF]", "[ADDTOSTAFF]", "[SAVE STAFF]"}).isEmpty());
    // Rows are counted from 1 in the message: Bob, at grid row 1, is row 2.
    EXPECT_TRUE(c.logged(QStringLiteral("Staff list not saved: row 2: the password is longer than 16 characters.")));

    // New adds an empty row; Delete drops it without a question and never drops the last row.
    click(admin, "SRNewUserSpeedButton");
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_TRUE(name->text().isEmpty());
    // Four clicks on three rows: two of them remove a row and the others must leave the last one
    // standing.
    for (int i = 0; i < 4; ++i)
        click(admin, "SRDeleteUserSpeedButton");
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_TRUE(c.prompts.asked.isEmpty());

    // No password reached the chat log.
    for (const char *secret : {"annsecret", "bobsecret", "newbob", "seventeen"})
        EXPECT_FALSE(c.logged(QString::fromLatin1(secret))) << secret;
}

TEST(ServerAdminEndToEnd, ModeratedUsersArriveAreEditedAndSaved)
{
    AdminClient c;
    ASSERT_NO_FATAL_FAILURE(c.open());
    test::TestServer &server = c.server;
    QWidget *admin = c.admin;
    click(admin, "ModUsersButton");

    // Off until the server's list has arrived.
    auto *name = child<QLineEdit>(admin, "SMName");
    EXPECT_FALSE(name->isEnabled());
    EXPECT_FALSE(child<QAbstractButton>(admin, "SpeedButton2")->isEnabled());
    click(admin, "SRMURefreshSpeedButton");
    ASSERT_TRUE(sent(server, "[LISTMUSERS]"));
    server.inject(" ", "[BEGINMUSRS]", "");
    // The flags are recognised by their letters, not by their place: B and U arrive side by side
    // here but go back in separate columns of their own, with zeros between. The 12 before the
    // comma is returned unchanged.
    server.inject(" ", "[ADD MUSERS]", "BU           12," + *connection::lengthCodedField("Bobby") + "[h1|h2|ID7]rude");
    server.inject(" ", "[ADD MUSERS]", "J            3," + *connection::lengthCodedField("Cy") + "[||]");
    server.inject(" ", "[END MUSERS]", "");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    ASSERT_TRUE(waitUntil([&] { return name->isEnabled(); }));
    EXPECT_EQ(name->text(), QStringLiteral("Bobby"));
    EXPECT_TRUE(child<QCheckBox>(admin, "SRUserBannedCheckBox")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(admin, "SRUsersNoUsersCheckBox")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(admin, "SRUserJailedCheckBox")->isChecked());

    // Edit the first, move on (which stores it), gag the second, save.
    child<QCheckBox>(admin, "SRUserGaggedCheckBox")->click();
    // Moving on stores the gag, which appears as the G in Bobby's line below even though his row
    // is no longer shown when saving.
    click(admin, "SMNextSpeedButton");
    EXPECT_EQ(name->text(), QStringLiteral("Cy"));
    child<QLineEdit>(admin, "SMNotes")->setText(QStringLiteral("watch"));
    const qsizetype before = server.received().size();
    // The note for Cy is still just in its edit, so saving must store the row on show first.
    click(admin, "SpeedButton2");
    ASSERT_TRUE(sent(server, "[SAVEMUSERS]"));
    // The first record uses "[MAKEMUSERS]" and the next "[ADD2MUSERS]"; unlike the staff list, the
    // closing line carries no record. Names go out with their length in front, as in "5Bobby", and
    // the empty parts of "[||]" each become a blank.
    EXPECT_EQ(linesSince(server, before, {"[MAKEMUSERS]", "[ADD2MUSERS]", "[SAVEMUSERS]"}),
              (QList<QByteArray>{"[MAKEMUSERS]B00G00000000U12,5Bobby[h1|h2|ID7]rude",
                                 "[ADD2MUSERS]00J00000000003,2Cy[ | | ]watch", "[SAVEMUSERS]"}));
    EXPECT_TRUE(name->isEnabled());
}

TEST(ServerAdminEndToEnd, AGrantedUploadAddsItsRowWhenDoneAndANewConnectionEmptiesThePanels)
{
    AdminClient c;
    ASSERT_NO_FATAL_FAILURE(c.open());
    test::TestServer &server = c.server;
    QWidget *admin = c.admin;
    click(admin, "FilesButton");

    // The media list, then an upload of a file of several blocks.
    server.inject(" ", "[BEGINMEDIA]", "");
    server.inject(" ", "[ADDA MEDIA]", "zebra.jpg|2000");
    server.inject(" ", "[END MEDIA ]", "");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    auto *grid = child<QTableWidget>(admin, "MediaFilesGrid");
    ASSERT_EQ(grid->rowCount(), 1);
    const QString path = c.dir.path() + QStringLiteral("/apple.wav");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 3 * 4096 + 100 = 12388 bytes: three full blocks and a fourth of 100, which is the 4 in
        // the label and in the count of block lines below.
        f.write(QByteArray(3 * 4096 + 100, 'w'));
    }
    // Queued before the click because the file prompt takes its answer from this list.
    c.prompts.paths.push_back(path);
    // A window timer keeps running during the upload and sees the label between blocks.
    auto *status = c.windows->mainWindow()->findChild<QLabel *>(QStringLiteral("TransferStatusDisplay"));
    ASSERT_NE(status, nullptr);
    QStringList seen;
    // Declared after `seen`, which its handler writes to, so the timer is destroyed first. An
    // interval of 0 makes it fire whenever the event loop gets to run, and a label text is noted
    // when it differs from the last one.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (seen.isEmpty() || seen.last() != status->text())
            seen << status->text();
    });
    timer.start(0);
    click(admin, "UploadButton");
    // The request carries the full path, and the server grants it by sending the same path back;
    // the closing "[ENDMEDIAUP]" has the bare file name.
    ASSERT_TRUE(sent(server, "[SEND MEDIA]" + path.toLatin1()));
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_EQ(grid->rowCount(), 1); // requested, not uploaded: no row yet
    server.inject(" ", "[SEND MEDIA]", path.toLatin1());
    ASSERT_TRUE(sent(server, "[ENDMEDIAUP]apple.wav"));
    EXPECT_EQ(linesSince(server, 0, {"[BEGMEDIAUP]", "[MEDIAUPBIT]"}).size(), 4);
    ASSERT_TRUE(waitUntil([&] { return grid->rowCount() == 2; }));
    // The new row is sorted in by name, ahead of zebra.jpg, which moves to row 1.
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("apple.wav"));
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("Uploaded"));
    EXPECT_EQ(child<QLabel>(admin, "MediaLabel3")->text(), QStringLiteral("2"));
    // A count from the middle of the transfer can be seen only if the event loop ran between
    // blocks, so this fails if the upload blocks the window.
    EXPECT_TRUE(seen.contains(QStringLiteral("File UL: 2 of 4"))) << seen.join(QLatin1Char('|')).toStdString();
    timer.stop();

    // Delete asks first; No sends nothing and keeps the row.
    grid->setCurrentCell(1, 0);
    // The answers are used up one per question: No for the first delete and Yes for the second.
    // The row selected is zebra.jpg, now below the uploaded file.
    c.prompts.yesNo = {false, true};
    qsizetype before = server.received().size();
    click(admin, "DeleteFileButton");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_TRUE(linesSince(server, before, {"[KILL MEDIA]"}).isEmpty());
    EXPECT_EQ(c.prompts.asked.last(), QStringLiteral("Are you sure you want to delete zebra.jpg"));
    click(admin, "DeleteFileButton");
    ASSERT_TRUE(sent(server, "[KILL MEDIA]zebra.jpg"));
    // The row goes as soon as the delete has been requested; no reply is injected.
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_TRUE(c.logged(QStringLiteral("Requesting media Delete.")));

    // A log fetch holds its buttons until the log has ended.
    click(admin, "SpeedButton3");
    auto *serverLog = child<QAbstractButton>(admin, "ServrLog");
    serverLog->click();
    ASSERT_TRUE(sent(server, "[SERVER LOG]"));
    // Both buttons stay off from the request until "[END LOG   ]", so neither a second fetch nor a
    // save can meet a half-filled log.
    EXPECT_FALSE(serverLog->isEnabled());
    EXPECT_FALSE(child<QAbstractButton>(admin, "SaveLog")->isEnabled());
    server.inject(" ", "[BEGIN LOG ]", "first line");
    // A byte above 127 checks that log lines are kept as raw bytes: it must come back unchanged
    // from the view and from the saved file.
    server.inject(" ", "[ADD TO LOG]", "caf\xe9 second");
    server.inject(" ", "[END LOG   ]", "");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_TRUE(serverLog->isEnabled());
    auto *log = child<tools::ui::ServerLogView>(admin, "ServerLog");
    EXPECT_EQ(log->lines(), (QList<QByteArray>{"first line", "caf\xe9 second"}));
    const QString saved = c.dir.path() + QStringLiteral("/log.txt");
    c.prompts.paths.push_back(saved);
    click(admin, "SaveLog");
    QFile savedFile(saved);
    ASSERT_TRUE(savedFile.open(QIODevice::ReadOnly));
    // Each line is written with a CRLF after it, the last one included.
    EXPECT_EQ(savedFile.readAll(), QByteArray("first line\r\ncaf\xe9 second\r\n"));

    // The settings and staff of this server, then a new connection: all of it goes.
    server.inject(" ", "[SERVERNAME]", "NThisServer");
    server.inject(" ", "[BEGINSTAFF]", "");
    // This line ends after the name, so a staff record without level and notes has to be accepted
    // too.
    server.inject(" ", "[ADD STAFF ]", QByteArray("pw").leftJustified(16, ' ') + "Ann");
    server.inject(" ", "[END STAFF ]", "");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_EQ(child<QLineEdit>(admin, "ChatNameEdit")->text(), QStringLiteral("ThisServer"));
    // Following the client's own link makes it connect again, and the second sign-on marks the
    // point from which the old server's data must be gone.
    c.client->parts().links->dispatchUrl(c.link.toLatin1());
    ASSERT_TRUE(waitUntil([&] { return server.signOns() == 2; }));
    EXPECT_FALSE(admin->isVisible());
    EXPECT_TRUE(child<QLineEdit>(admin, "ChatNameEdit")->text().isEmpty());
    // The model is checked as well as the edit, since clearing the widget alone would leave old
    // settings behind it.
    EXPECT_TRUE(c.client->parts().serverSettings.chatNameEdit.isEmpty());
    auto *staff = child<QTableWidget>(admin, "SUUsersEditGrid");
    // The emptied staff grid keeps one blank row, matching the rule that the last row is never
    // dropped, while the media grid goes down to none.
    EXPECT_EQ(staff->rowCount(), 1);
    EXPECT_TRUE(child<QLineEdit>(admin, "SUName")->text().isEmpty());
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_FALSE(child<QLineEdit>(admin, "SMName")->isEnabled());
    EXPECT_EQ(log->lines(), tools::ui::ServerLogView::placeholderLines());
}
