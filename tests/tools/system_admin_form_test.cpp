// SPDX-License-Identifier: GPL-3.0-or-later
// The administration window's buttons over a recording writer: each request's exact line, its
// failure text when the writer refuses, the buttons a listing holds back, and No to each question.
#include "tools/ui/system_admin_form.h"

#include "support/fakes/context_fixture.h"
#include "support/fakes/scripted_prompts.h"
#include "tools/admin_window_actions.h"
#include "tools/ui/server_files_panel.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qo;

namespace {

// Clicks the administration window's real buttons, found by object name, and watches what reaches
// the fakes around it: lines at the sender, messages in the chat log, questions at the prompts,
// and uploads or pages at the window actions. Fixture wires these to one form and is built anew
// where held-back buttons or old lines would disturb a case. Two separate connection flags matter:
// the session's stays true, while the sender's is switched off to make a write fail.
struct RecordingActions : tools::AdminWindowActions {
    void openUrl(const QUrl &url) override { opened << url; }
    // Returning true says the request was accepted. The callback is stored and not run, so the
    // upload stays unfinished as far as the form can tell.
    bool requestMediaUpload(const QString &path, std::function<void(bool)> done) override
    {
        requested << path;
        pending = std::move(done);
        return true;
    }
    QList<QUrl> opened;
    QStringList requested;
    std::function<void(bool)> pending;
};

// The order of the members matters: the form is handed the context, settings, prompts and actions,
// so they come before it and are destroyed after it.
struct Fixture {
    QTemporaryDir dir;
    test::ContextFixture c;
    test::ScriptedPrompts prompts;
    RecordingActions actions;
    connection::ServerSettingsModel settings;
    tools::ui::SystemAdminForm form{
        {c.ctx, settings, prompts, actions, dir.filePath(QStringLiteral("modusers.dat"))}};

    // This runs after the form has been built, so the form is constructed while the session still
    // has its default state.
    Fixture() { c.session.connected = true; }
    // An ASSERT cannot be used in a function that returns a value. A wrong name is reported here,
    // but the null pointer still goes back to the caller, which will crash on it.
    QAbstractButton *button(const char *name)
    {
        auto *b = form.findChild<QAbstractButton *>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    QTableWidget *grid(const char *name) { return form.findChild<QTableWidget *>(QString::fromLatin1(name)); }
    void fill(const char *grid, const QStringList &names)
    {
        QTableWidget *g = this->grid(grid);
        g->setRowCount(int(names.size()));
        for (int r = 0; r < names.size(); ++r)
            g->setItem(r, 0, new QTableWidgetItem(names[r]));
        // The download, view and delete buttons act on the current row, so the first one is
        // selected; a test that needs another row moves the selection afterwards.
        g->setCurrentCell(0, 0);
    }
};

} // namespace

TEST(SystemAdminForm, EachRequestSendsItsLineOrWritesItsFailure)
{
    // The tag and the file name are joined without a space. The server, error and directory logs
    // share one failure text, so in those cases the text alone does not tell which button failed.
    const struct {
        const char *button;
        QByteArray line, failure;
    } cases[] = {
        {"SettingsRefresh", "[LIST SETUP]", "Error requesting settings"},
        {"SRRefreshSpeedButton", "[LIST STAFF]", "Error requesting staff list."},
        {"SRMURefreshSpeedButton", "[LISTMUSERS]", "Error requesting mod users list."},
        {"RefreshFilesButton", "[LIST MEDIA]", "Error requesting media list."},
        {"DownloadButton", "[SEND MFILE]song.wav", "Error requesting media file: song.wav."},
        {"ServrLog", "[SERVER LOG]", "Error requesting server log."},
        {"ErrorLog", "[ERROR LOG ]", "Error requesting server log."},
        {"DirLog", "[DIR LOG   ]", "Error requesting server log."},
        {"SpeedButton7", "[SERVERNLOG]", "Error requesting new server log."},
        {"SpeedButton6", "[LIST SLOGS]", "Error requesting logs list."},
        {"RefreshLogManager", "[LIST SLOGS]", "Error requesting logs list."},
        {"ViewSelectedLog", "[SEND SLOG ]old.log", "Error requesting log file: old.log."},
    };
    for (const bool connected : {true, false}) {
        for (const auto &tc : cases) {
            SCOPED_TRACE(std::string(tc.button) + (connected ? " connected" : " refused"));
            // A new fixture for each case: an accepted request may disable buttons, and a click on
            // a disabled button does nothing.
            Fixture f;
            // Both grids are filled for every case, since DownloadButton and ViewSelectedLog need
            // a selected name.
            f.fill("MediaFilesGrid", {QStringLiteral("song.wav")});
            f.fill("LogFilesGrid", {QStringLiteral("old.log")});
            // Just the writer refuses here. The session still counts as connected, so the click
            // gets as far as the failed write.
            f.c.sender.connected = connected;
            QAbstractButton *b = f.button(tc.button);
            b->click();
            if (connected) {
                // The whole list is compared, so a second line sent by the same click would fail
                // the test.
                EXPECT_EQ(f.c.sender.lines, QList<QByteArray>{tc.line});
                EXPECT_FALSE(f.c.chat.lines.contains(tc.failure));
            } else {
                EXPECT_TRUE(f.c.sender.lines.isEmpty());
                EXPECT_TRUE(f.c.chat.lines.contains(tc.failure)) << f.c.chat.lines.join('|').constData();
                // A request that did not go holds nothing back.
                EXPECT_TRUE(b->isEnabled());
            }
        }
    }
}

TEST(SystemAdminForm, ALogFetchHoldsItsButtonsAndViewSelectedReturnsToTheLog)
{
    Fixture f;
    f.button("DirLog")->click();
    // One fetch holds back all the log buttons, not just the one clicked, and SaveLog with them.
    for (const char *name : {"ServrLog", "DirLog", "SaveLog", "ErrorLog"})
        EXPECT_FALSE(f.button(name)->isEnabled()) << name;

    f.button("SpeedButton6")->click();
    EXPECT_EQ(f.form.shownPanel(), tools::ui::SystemAdminForm::Panel::LogManager);
    // Removing the rows also removes the current one, which leaves ViewSelectedLog without a name.
    f.grid("LogFilesGrid")->setRowCount(0);
    // The lines of the two earlier clicks are dropped, so the emptiness checked below concerns
    // this click alone.
    f.c.sender.lines.clear();
    f.button("ViewSelectedLog")->click(); // nothing selected: nothing sent, back to the log
    EXPECT_TRUE(f.c.sender.lines.isEmpty());
    EXPECT_EQ(f.form.shownPanel(), tools::ui::SystemAdminForm::Panel::Log);
}

TEST(SystemAdminForm, NoToAQuestionSendsNothingAndYesDeletesTheNameAskedAbout)
{
    const struct {
        const char *grid, *button;
        QByteArray kill, logLine, failure;
    } cases[] = {
        {"MediaFilesGrid", "DeleteFileButton", "[KILL MEDIA]b.jpg", "Requesting media Delete.",
         "Error requesting media Delete."},
        {"LogFilesGrid", "DeleteSelectedLog", "[KILL SLOG ]b.jpg", "Requesting that the server Delete: b.jpg",
         "Error requesting server log file Delete."},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.button);
        Fixture f;
        f.fill(tc.grid, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
        // The middle row is chosen so that deleting the first or the last row by mistake would
        // show.
        f.grid(tc.grid)->setCurrentCell(1, 0);
        // One answer is scripted for one click, so it has to be set again before each further
        // click.
        f.prompts.yesNo = {false};
        f.button(tc.button)->click();
        EXPECT_EQ(f.prompts.asked.last(), QStringLiteral("Are you sure you want to delete b.jpg"));
        EXPECT_TRUE(f.c.sender.lines.isEmpty());
        EXPECT_EQ(f.grid(tc.grid)->rowCount(), 3);

        // A failed kill keeps its row.
        f.prompts.yesNo = {true};
        // Yes with a refusing writer: the row may go only after the kill line went out, or the
        // list would hide a file the server still has.
        f.c.sender.connected = false;
        f.button(tc.button)->click();
        EXPECT_TRUE(f.c.chat.lines.contains(tc.failure));
        EXPECT_EQ(f.grid(tc.grid)->rowCount(), 3);

        f.prompts.yesNo = {true};
        f.c.sender.connected = true;
        f.button(tc.button)->click();
        // Neither the No nor the refused attempt left a line behind, so the list holds just this
        // one.
        EXPECT_EQ(f.c.sender.lines, QList<QByteArray>{tc.kill});
        EXPECT_TRUE(f.c.chat.lines.contains(tc.logLine));
        EXPECT_EQ(f.grid(tc.grid)->rowCount(), 2);
        // Row 1 now shows c.jpg, which moved up into the place of the deleted b.jpg.
        EXPECT_EQ(f.grid(tc.grid)->item(1, 0)->text(), QStringLiteral("c.jpg"));
    }
}

TEST(SystemAdminForm, DirectoryPictureAsksBeforeItUploads)
{
    Fixture f;
    f.settings.sDomainEdit = "chat.example";
    f.settings.sMediaPortEdit = "9999";
    // The model was changed directly, so the form has to be told before it can use the new host
    // and port.
    f.form.settingsChanged();
    auto *picture = f.form.findChild<QLineEdit *>(QStringLiteral("PicURLEdit"));
    // filePath() just builds the path and no file is created, so the request does not depend on
    // the picture being there.
    const QString path = f.dir.filePath(QStringLiteral("front.jpg"));

    // No: the bare name stays in the edit, nothing is requested.
    f.prompts.paths = {path};
    f.prompts.yesNo = {false};
    f.button("LoadDirImage")->click();
    EXPECT_EQ(f.prompts.asked.last(), QStringLiteral("Do you want to upload front.jpg?"));
    // The name is put into the edit before the question is answered, and No does not take it out
    // again.
    EXPECT_EQ(picture->text(), QStringLiteral("front.jpg"));
    EXPECT_TRUE(f.actions.requested.isEmpty());

    // Yes: the upload is requested and the edit names where the server will serve it.
    f.prompts.paths = {path};
    f.prompts.yesNo = {true};
    f.button("LoadDirImage")->click();
    EXPECT_EQ(f.actions.requested, QStringList{path});
    // The address is joined from the domain, the media port and the bare file name, without the
    // local folder.
    EXPECT_EQ(picture->text(), QStringLiteral("http://chat.example:9999/front.jpg"));
    // The model must follow the edit, or a later save would send the old address.
    EXPECT_EQ(f.settings.picUrlEdit, "http://chat.example:9999/front.jpg");

    // A path the server could not name back exactly is not requested.
    f.prompts.paths = {f.dir.filePath(QStringLiteral("\u4e2d.jpg"))};
    // The answer is Yes again, so the refusal comes from the path itself: its character lies
    // outside Latin-1.
    f.prompts.yesNo = {true};
    f.button("LoadDirImage")->click();
    // The count is still 1, the upload of front.jpg.
    EXPECT_EQ(f.actions.requested.size(), 1);
    EXPECT_TRUE(f.c.chat.lines.last().startsWith("Upload not requested: the path"));

    // Help opens the tutorial page and says so.
    f.button("AdminWindowHelp")->click();
    EXPECT_EQ(f.actions.opened, QList<QUrl>{QUrl(tools::ui::SystemAdminForm::helpAddress())});
    EXPECT_EQ(f.c.chat.lines.last(), "** Going to: " + tools::ui::SystemAdminForm::helpAddress().toLatin1());
}

TEST(SystemAdminForm, SettingsSaveReportsAFailureOnceAndAsksForTheDirectoryUpdate)
{
    Fixture f;
    f.c.sender.connected = false;
    f.button("SSaveConfigSpeedButton")->click();
    EXPECT_EQ(f.c.chat.lines.count("Can not save settings"), 1);
    // The directory update is marked as pending even though the save itself failed.
    EXPECT_TRUE(f.c.tick.updateDirsPending);

    // The Settings button asks only while the chat name is empty.
    Fixture g;
    g.button("SettingsButton")->click();
    EXPECT_EQ(g.c.sender.lines, QList<QByteArray>{"[LIST SETUP]"});
    g.settings.chatNameEdit = "Named";
    g.form.settingsChanged();
    g.button("SettingsButton")->click();
    // With a name present the second click sends nothing, so the count stays at the one earlier
    // line.
    EXPECT_EQ(g.c.sender.lines.size(), 1);
}

// Pin Prop takes my first worn prop, and only from a slot that is mine.
TEST(SystemAdminForm, PinPropTakesMyFirstWornProp)
{
    Fixture f;
    auto *pin = f.form.findChild<QLineEdit *>(QStringLiteral("SRPinProp"));
    // With -1 as the last index the table holds no user, so there is no slot to read and the edit
    // stays empty.
    f.c.users.setLastUserIndex(-1);
    f.button("SRPinPropSpeedButton")->click();
    EXPECT_TRUE(pin->text().isEmpty());

    f.c.users.setLastUserIndex(1);
    // The index has to lie within the table and be mine, so both values are set to 1 before the
    // props are filled in.
    f.c.users.setMyUserIndex(1);
    f.c.users[1].av.props[0].setId("PROPID42");
    // A second prop is worn to show that the first is taken and the rest are ignored.
    f.c.users[1].av.props[1].setId("SECOND");
    f.button("SRPinPropSpeedButton")->click();
    EXPECT_EQ(pin->text(), QStringLiteral("PROPID42"));
    // As with the picture address, the value reaches the settings model as well as the edit.
    EXPECT_EQ(f.settings.srPinProp, "PROPID42");
}
