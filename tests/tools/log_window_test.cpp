// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/log_window_model.h"
#include "tools/ui/log_form.h"

#include "common/settings_store.h"
#include "support/fakes/idle_command_families.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/recording_input_windows.h"
#include "support/fakes/recording_sender.h"
#include "support/fakes/scripted_prompts.h"
#include "support/temp_app_dir.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextBrowser>
#include <QAction>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qo::tools;

namespace {

// Checks the log window in two layers. The model tests call plain functions and the menu-panel
// state directly and compare the returned values. The form tests build a real form through
// FormFixture, press its buttons or send it key events, and then read what was recorded: the
// requests in RecordingActions, the log lines in LogHost, and the form's own document and
// settings. Recordings pile up within a fixture, so a test that presses several buttons clears the
// list or looks at its last entry. Each form test makes its own fixture, so no state passes
// between tests.
TEST(LogWindowModel, MenuSlideFollowsTheNeighbourTable)
{
    MenuPanels m;
    // Panel numbers start at 1, and openPanel() returns 0 when no panel is open.
    m.hover(5); // nothing open: hovering opens nothing
    EXPECT_EQ(m.openPanel(), 0);
    m.show(5); // Places
    // A hover onto a panel that is not a neighbour does more than refuse to open it: panel 5
    // closes too, so nothing is left open.
    m.hover(9); // Help follows only Tools
    EXPECT_EQ(m.openPanel(), 0);
    EXPECT_EQ(m.top(5), kPanelClosedTop);
    // Panel 5 has to be opened again because the hover onto 9 closed it. From 5 the hover onto 6
    // is a permitted slide, so 6 takes over.
    m.show(5);
    m.hover(6); // Actions follows Places
    EXPECT_EQ(m.openPanel(), 6);
    EXPECT_EQ(m.top(6), kPanelOpenTop);
    m.hover(6); // an open panel stays open
    EXPECT_EQ(m.openPanel(), 6);
    // Showing a panel ignores the neighbour rule: 8 replaces the open 6 directly. The hover onto 9
    // then succeeds because it starts from 8.
    m.show(8);
    m.hover(9);
    EXPECT_EQ(m.openPanel(), 9);
    // Showing 0 closes whatever is open. The loop runs from 1 to kMenuPanels inclusive because 0
    // is not a panel.
    m.show(0);
    for (int n = 1; n <= kMenuPanels; ++n)
        EXPECT_EQ(m.top(n), kPanelClosedTop);
}

// Gauge positions 1 to 13 map to an action. The values just outside, 0 and 14, give an empty
// optional and not a default action, so callers must test the result.
TEST(LogWindowModel, TaskActionsAndWords)
{
    EXPECT_EQ(taskAction(1), TaskAction::Directory);
    EXPECT_EQ(taskAction(13), TaskAction::EditScripts);
    EXPECT_FALSE(taskAction(0).has_value());
    EXPECT_FALSE(taskAction(14).has_value());
    // Positions count from 0. In this text 7 is the "m" of "rm:5", so the word is widened both
    // ways to the blanks around it. Position 5 is itself a blank and gives an empty word, not a
    // neighbouring one.
    EXPECT_EQ(wordAtPosition("go to rm:5 now", 7), "rm:5");
    EXPECT_EQ(wordAtPosition("go to rm:5 now", 5), "");
    // A word is cut off at 254 characters, so a run of 300 comes back shortened.
    EXPECT_EQ(wordAtPosition(QString(300, 'x'), 10).size(), 254);
}

// The hand cursor and the click must agree on what counts as a link, so both are tried with much
// the same words. A leading ^ marks a web link; the same address without it gets neither a hand
// nor a click.
TEST(LogWindowModel, CursorAndClickTests)
{
    EXPECT_TRUE(wantsHandCursor("^http://a.example"));
    EXPECT_TRUE(wantsHandCursor("QOC://h:1:2"));
    EXPECT_TRUE(wantsHandCursor("QoReadme"));
    EXPECT_FALSE(wantsHandCursor("qoreadme.txt"));
    EXPECT_FALSE(wantsHandCursor("http://a.example"));
    using K = LinkClick;
    EXPECT_EQ(linkClicks("^http://a.example"), (QList<LinkClick>{K{K::OpenWeb, "http://a.example"}}));
    EXPECT_EQ(linkClicks("^www.a.example"), (QList<LinkClick>{K{K::OpenWeb, "www.a.example"}}));
    // A server link gets its own kind, apart from the plain Dispatch of a room link, so that the
    // form can note the coming disconnect before following it.
    EXPECT_EQ(linkClicks("QOC://h:1:2"), (QList<LinkClick>{K{K::DispatchServer, "QOC://h:1:2"}}));
    EXPECT_EQ(linkClicks("rm:5"), (QList<LinkClick>{K{K::Dispatch, "rm:5"}}));
    EXPECT_EQ(linkClicks("QoReadme"), (QList<LinkClick>{K{K::OpenReadme, {}}}));
    EXPECT_TRUE(linkClicks("http://a.example").isEmpty()); // without the mark
}

TEST(LogWindowModel, OnlyWebAndMailLinksOpen)
{
    EXPECT_EQ(safeWebUrl("www.a.example/x")->toString(), "http://www.a.example/x");
    EXPECT_TRUE(safeWebUrl("https://a.example").has_value());
    EXPECT_TRUE(safeWebUrl("mailto:me@a.example").has_value());
    for (const char *bad : {"file:///etc/passwd", "javascript:alert(1)", "qoc://h:1:2", "http://", "smb://x/y",
                            "/usr/bin/xterm"})
        EXPECT_FALSE(safeWebUrl(QString::fromLatin1(bad)).has_value()) << bad;
    EXPECT_EQ(detectWebLinks("see http://a.example, or www.b.example."),
              (QList<DetectedLink>{{4, 16}, {25, 13}}));
    EXPECT_TRUE(detectWebLinks("nohttp://x").isEmpty());
    EXPECT_EQ(visitQuestion("x y"), "Do you sure you want to go to x y?");
    EXPECT_EQ(beforeFirstBlank("http://a b"), "http://a");
}

TEST(LogWindowModel, LogInputHistoryWalkAndToggle)
{
    qo::test::ContextFixture c;
    qo::test::IdleCommandFamilies families;
    qo::scripting::TextCommands commands(families.families());
    qo::test::RecordingInputWindows windows;
    // One fake serves both window interfaces that the chat input asks for.
    qo::shell::ChatInput input(c.ctx, commands, windows, windows);
    for (const char *l : {"one", "two", "three"})
        input.history().add(l);
    QList<QByteArray> shown;
    using qo::shell::kKeyDown;
    using qo::shell::kKeyUp;
    for (int key : {kKeyUp, kKeyUp, kKeyDown, kKeyDown, kKeyDown, kKeyDown})
        shown.append(logInputKeyUp(input, key, false, false, false).value_or("<none>"));
    EXPECT_EQ(shown, (QList<QByteArray>{"three", "two", "one", "two", "three", ""}));
    // The two calls undo each other. 400 - 37 - 333 leaves 30, and the height shrinks by 26 to
    // 374; 374 - 37 - 333 leaves 4, and the height grows by the same 26.
    EXPECT_EQ(toggledLogHeight(400, 37, 333), 374); // 30 below the log: the input hides
    EXPECT_EQ(toggledLogHeight(374, 37, 333), 400);
}

TEST(LogWindowModel, SeparateWindowSetting)
{
    qo::test::TempAppDir dir;
    // The switch is a line of key, blank and value, without an equals sign. It is found between
    // other entries, with blanks on both sides and CRLF line ends.
    dir.write("Qo.ini", "X=1\r\n  LOGWINDOWSEPERATE ON  \r\nY=2\r\n");
    EXPECT_TRUE(logWindowSeparate(dir.file("Qo.ini")));
    dir.write("Qo2.ini", "LOGWINDOWSEPERATE OFF\r\n");
    EXPECT_FALSE(logWindowSeparate(dir.file("Qo2.ini")));
    // A file that does not exist counts as the setting being off, not as an error.
    EXPECT_FALSE(logWindowSeparate(dir.file("missing.ini")));
}

// The log window's interfaces, recording what the window asked of them.
struct RecordingActions : MainChatLine, ToolWindows, LogWindowActions {
    // Every request but openUrl becomes one string of name and argument in a shared list, so a
    // single comparison checks what was asked, with which argument and in what order.
    void enterLine(const QByteArray &line) override { calls << "enter " + line; }
    void runTextCommand(const QByteArray &command) override { calls << "command " + command; }
    void typeIntoMainChat(const QString &typed) override { calls << "type " + typed.toUtf8(); }
    void showWindow(ToolWindow window) override { calls << "window " + QByteArray::number(int(window)); }
    void showSettingsPanel(SettingsPanel panel) override { calls << "settings " + QByteArray::number(int(panel)); }
    void showSounds(SoundsPanel panel) override { calls << "sounds " + QByteArray::number(int(panel)); }
    void toggleAboutBox() override { calls << "about"; }
    void followLink(const QByteArray &link) override { calls << "link " + link; }
    // Web addresses go to their own list. A test that a page was opened, or was not, must look at
    // opened, because calls does not change.
    void openUrl(const QUrl &url) override { opened.append(url); }
    void requestRoomList() override { calls << "list rooms"; }
    void requestUserList() override { calls << "list users"; }
    void requestSoundList() override { calls << "list sounds"; }
    void requestMidiList() override { calls << "list midis"; }
    void stopWav() override { calls << "stop wav"; }
    void stopMidi() override { calls << "stop midi"; }
    void popOutAndBackIn() override { calls << "pop"; }
    void goNaked() override { calls << "naked"; }
    void saveAvToPropSet() override { calls << "save av"; }

    QList<QByteArray> calls;
    QList<QUrl> opened;
};

// Builds the same text as RecordingActions::showWindow; the two must be changed together or the
// window comparisons fail.
QByteArray windowCall(ToolWindow w)
{
    return "window " + QByteArray::number(int(w));
}

// The writer's host: the window's own lines are recorded as they reach the log.
struct LogHost : qo::shell::ChatLogHost, qo::shell::ChatLogSink {
    // The host names itself as the log window, so lines that the writer sends out arrive in
    // appendLogLine below.
    qo::shell::ChatLogSink *logWindow() override { return this; }
    bool closing() const override { return false; }
    void debugCopy(const QByteArray &) override {}
    QList<qo::shell::FriendColour> friendColours() override { return {}; }
    QStringList mp3Folders() override { return {}; }
    void playSong(const QString &) override {}
    bool sendRoomSpeech(const QByteArray &) override { return false; }
    void gameScored(qo::shell::QuizGame) override {}
    // Joins the text of the spans and drops their styles. Tests about colour or underline
    // therefore pass their lines straight to the form and read its document.
    void appendLogLine(const qo::shell::LogLine &line) override
    {
        QByteArray text;
        for (const qo::shell::LogSpan &span : line.spans)
            text += span.text;
        lines.append(text);
    }
    void scrollLogToEnd() override {}
    QList<QByteArray> lines;
};

// Members are built in the order declared and destroyed in reverse, so this order matters: the
// settings and host come before the log writer, the commands before the input, and the form last.
// The form thus goes first, while everything handed to it still exists.
struct FormFixture {
    qo::test::ContextFixture c;
    LogHost host;
    qo::shell::ChatLogWriter log{c.settings, host};
    qo::test::IdleCommandFamilies families;
    qo::scripting::TextCommands commands{families.families()};
    qo::test::RecordingInputWindows windows;
    qo::shell::ChatInput input{c.ctx, commands, windows, windows};
    qo::test::ScriptedPrompts prompts;
    RecordingActions actions;
    // A short name for the host's lines, not a copy, so it shows new lines as they arrive.
    QList<QByteArray> &chat = host.lines;
    std::unique_ptr<ui::LogForm> form;

    FormFixture()
    {
        // Questions about links are switched on and answered yes by default. A test that wants a
        // refusal puts its own answers in yesNo.
        c.settings.setChecked(qo::Setting::AskAboutURLs, true);
        prompts.defaultYes = true;
        // The same recorder is passed for all three interfaces, which keeps requests made through
        // different ones in one sequence.
        form = std::make_unique<ui::LogForm>(
            nullptr, false, ui::LogFormParts{c.ctx, c.settings, log, input, prompts, actions, actions, actions});
    }
    // Qt's click() acts on an enabled button even when it is not on screen, so most tests never
    // show the form.
    void click(const char *name) { form->button(QString::fromLatin1(name))->click(); }
};

TEST(LogForm, PanelsOpenOneAtATimeAndCommandsCloseThem)
{
    FormFixture f;
    f.click("PlacesSpeedButton");
    EXPECT_EQ(f.form->panel(5)->y(), kPanelOpenTop);
    // A click opens its panel outright: 9 replaces 5 here, although hovering from 5 to 9 is not
    // allowed.
    f.click("HelpSpeedButton");
    EXPECT_EQ(f.form->panel(5)->y(), kPanelClosedTop);
    EXPECT_EQ(f.form->panel(9)->y(), kPanelOpenTop);
    // A command button closes the open panel as well as making its request, so panel 9 is gone
    // afterwards.
    f.click("GamesSpeedButton");
    EXPECT_EQ(f.form->menuPanels().openPanel(), 0);
    EXPECT_EQ(f.actions.calls, QList<QByteArray>{windowCall(ToolWindow::Games)});
    f.click("GoWWWSpeedButton");
    EXPECT_EQ(f.chat.last(), "** Going to the Qo home page.");
    EXPECT_EQ(f.actions.opened.last(), QUrl("http://www.qochat.example/index.html"));
}

TEST(LogForm, StartsWithTheFourIntroLines)
{
    FormFixture f;
    // Nothing has been appended by the test, so these lines come from building the form. The size
    // is asserted, not merely expected, because the indexing below would run past a shorter list.
    const QStringList lines = f.form->logRichEdit()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "Qo tutorials: http://www.qochat.example/tutorials/");
    EXPECT_EQ(lines[1], "Qo wiki: http://www.qochat.example/wiki/");
    EXPECT_EQ(lines[3], "Qo hosts: http://www.qochat.example/hosts/");
}

TEST(LogForm, TaskButtonsReadTheGaugeAfresh)
{
    // The order inside the lists counts. For positions 4 and 5 the window is shown before its list
    // is requested; for 9 and 10 the request goes out before the sounds panel opens.
    FormFixture f;
    // Each gauge position's action, the position read on the press.
    const std::pair<int, QList<QByteArray>> cases[] = {
        {1, {windowCall(ToolWindow::Directory)}},
        {2, {windowCall(ToolWindow::Buddies)}},
        {3, {windowCall(ToolWindow::PropSets)}},
        {4, {windowCall(ToolWindow::RoomList), "list rooms"}},
        {5, {windowCall(ToolWindow::UserList), "list users"}},
        {6, {windowCall(ToolWindow::AvImporter)}},
        {7, {windowCall(ToolWindow::AvEditor)}},
        {8, {"sounds 2"}},
        {9, {"list sounds", "sounds 0"}},
        {10, {"list midis", "sounds 1"}},
        {11, {windowCall(ToolWindow::Settings)}},
        {12, {"pop"}},
        {13, {windowCall(ToolWindow::ScriptEditor)}},
    };
    for (const auto &[gauge, calls] : cases) {
        // All positions share one form, so the record is emptied before each press.
        f.actions.calls.clear();
        f.c.settings.setNumber(qo::Setting::TaskBar3, gauge);
        f.click("TaskSpeedButton3");
        EXPECT_EQ(f.actions.calls, calls) << gauge;
    }
}

TEST(LogForm, LinksAreStyledAndClicksAreSafe)
{
    FormFixture f;
    // The line goes directly to the form, so its styling can be read from the document.
    f.form->appendLogLine(qo::shell::styleLogLine("Alice: try rm:5 and http://a.example", std::nullopt));
    const QTextBlock b = f.form->logRichEdit()->document()->lastBlock();
    EXPECT_EQ(b.text(), "Alice: try rm:5 and http://a.example");
    bool underlinedRed = false, anchor = false;
    // A fragment is a run of text with one format. Comparing its whole text also proves where the
    // styling ends: if the red spread to the next blank, no fragment would equal "rm:5" and the
    // flag would stay false.
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (frag.text() == "rm:5")
            underlinedRed = frag.charFormat().fontUnderline() && frag.charFormat().foreground().color() == QColor(255, 0, 0);
        if (frag.text() == "http://a.example")
            anchor = frag.charFormat().anchorHref() == "http://a.example";
    }
    EXPECT_TRUE(underlinedRed);
    EXPECT_TRUE(anchor);

    f.form->clickWord("rm:5");
    // The web link lands in opened and the room link in calls, so each list holds exactly one
    // entry. Neither click may announce a disconnect.
    f.form->clickWord("^http://b.example");
    EXPECT_EQ(f.actions.calls, (QList<QByteArray>{"link rm:5"}));
    EXPECT_EQ(f.actions.opened, QList<QUrl>{QUrl("http://b.example")});
    EXPECT_FALSE(f.c.session.disconnectExpected);
    f.form->clickWord("qoc://h:1:2"); // a server change is no loss
    EXPECT_TRUE(f.c.session.disconnectExpected);
    EXPECT_EQ(f.actions.calls.last(), "link qoc://h:1:2");
    // One refusal is lined up for the next question. The address still reaches the clipboard, cut
    // at the first blank, while the question quotes the full text; opened stays at one entry.
    f.prompts.yesNo = {false};
    f.form->openDetectedLink("http://c.example and more");
    EXPECT_EQ(QApplication::clipboard()->text(), "http://c.example");
    EXPECT_EQ(f.prompts.asked.last(), "Do you sure you want to go to http://c.example and more?");
    EXPECT_EQ(f.actions.opened.size(), 1);
    // Detected links are held to the permitted schemes too, so a file address adds nothing to
    // opened.
    f.form->openDetectedLink("file:///etc/passwd");
    EXPECT_EQ(f.actions.opened.size(), 1);
    f.c.settings.setChecked(qo::Setting::AskAboutURLs, false); // no question: it opens
    // The count is taken first because earlier links have already asked; an unchanged count shows
    // that this one did not.
    const qsizetype asked = f.prompts.asked.size();
    f.form->openDetectedLink("http://d.example");
    EXPECT_EQ(f.prompts.asked.size(), asked);
    EXPECT_EQ(f.actions.opened.last(), QUrl("http://d.example"));
}

TEST(LogForm, GoWebCutsTheLastLinkAndToggleRestoresHeight)
{
    FormFixture f;
    f.log.setLastLogLink("www.a.example/page then words");
    f.click("GoWebSpeedButton");
    EXPECT_EQ(f.log.lastLogLink(), "www.a.example/page");
    EXPECT_EQ(f.chat.last(), "** Going to: www.a.example/page");
    EXPECT_EQ(f.actions.opened.last(), QUrl("http://www.a.example/page"));
    // A last link that is not a web address goes the way of a clicked word and is followed, not
    // opened.
    f.log.setLastLogLink("rm:7 and more");
    f.click("GoWebSpeedButton");
    EXPECT_EQ(f.actions.calls.last(), "link rm:7");
    // Only the round trip is checked: one toggle must change the height and the second must bring
    // back exactly the starting value.
    const int h = f.form->height();
    f.form->toggleTextBox();
    EXPECT_NE(f.form->height(), h);
    f.form->toggleTextBox();
    EXPECT_EQ(f.form->height(), h);
}

} // namespace

// The staff strip: each powers answer switches on only its own controls, the administration icon
// acts only while shown, and a new connection hides the bands and icons but not the sign-on icon.
TEST(LogForm, StaffStripFollowsThePowers)
{
    FormFixture f;
    // The record is never cleared in this test, so these counts are totals since the form was
    // built.
    auto shown = [&](ToolWindow w) { return f.actions.calls.count(windowCall(w)); };
    auto action = [&](const char *name) { return f.form->staffAction(QString::fromLatin1(name)); };
    const char *const staffOnly[] = {"ToolBandB", "AdminIcon", "AuthorIcon", "RoomMoveToolBand"};
    for (const char *name : staffOnly)
        EXPECT_FALSE(action(name)->isVisible()) << name;
    EXPECT_FALSE(action("ToolBandB")->isEnabled());
    action("AdminIcon")->trigger(); // hidden: no window
    EXPECT_EQ(shown(ToolWindow::AdminWindow), 0);
    // The ToolBandCop action needs no powers: it works on a fresh form and stays visible after the
    // reset.
    action("ToolBandCop")->trigger();
    EXPECT_EQ(shown(ToolWindow::StaffDialog), 1);

    using qo::connection::StaffControl;
    // One power is granted first on its own, to show that it does not bring up ToolBandB along
    // with it.
    f.form->enableStaffControl(StaffControl::RoomMoveToolBand);
    EXPECT_TRUE(action("RoomMoveToolBand")->isVisible() && action("RoomMoveToolBand")->isEnabled());
    EXPECT_FALSE(action("ToolBandB")->isVisible());
    f.form->enableStaffControl(StaffControl::ToolBandB);
    f.form->enableStaffControl(StaffControl::AdminIcon);
    f.form->enableStaffControl(StaffControl::ModerationMenus); // not this window's
    EXPECT_TRUE(action("ToolBandB")->isVisible() && action("ToolBandB")->isEnabled());
    EXPECT_FALSE(action("AuthorIcon")->isVisible());
    action("AdminIcon")->trigger();
    EXPECT_EQ(shown(ToolWindow::AdminWindow), 1);

    f.form->resetStaffControls();
    for (const char *name : staffOnly)
        EXPECT_FALSE(action(name)->isVisible()) << name;
    EXPECT_FALSE(action("RoomMoveToolBand")->isEnabled());
    EXPECT_TRUE(action("ToolBandCop")->isVisible());
    // A name that is not on the strip gives a null pointer, so callers must check before using the
    // result.
    EXPECT_EQ(f.form->staffAction(QStringLiteral("LockedImage32")), nullptr);
}

// Every command button of the panels reaches its action: none of them is a silent no-op, but the
// two that only close the panels.
TEST(LogForm, EveryPanelCommandReachesItsAction)
{
    struct Case {
        const char *button;
        QList<QByteArray> calls;
    };
    // An empty list marks a button that only closes the panels. The settings and sounds numbers
    // are enum values, so reordering those enums changes the expected texts; the window entries go
    // through windowCall and follow along.
    const Case cases[] = {
        {"EditAVsSpeedButton", {windowCall(ToolWindow::AvImporter)}},
        {"EditScriptsSpeedButton", {windowCall(ToolWindow::ScriptEditor)}},
        {"EditSettingsSpeedButton", {windowCall(ToolWindow::Settings)}},
        {"EditProfileSpeedButton", {"settings 0"}},
        {"ImportAVsSpeedButton", {windowCall(ToolWindow::AvImporter)}},
        {"EditAVsSpeedButton2", {windowCall(ToolWindow::AvEditor)}},
        {"NakedSpeedButton", {"naked"}},
        {"SaveAVSpeedButton", {"save av"}},
        {"PropSetsSpeedButton", {windowCall(ToolWindow::PropSets)}},
        {"BuddiesListSpeedButton", {}},
        {"FriendsListSpeedButton", {"settings 1"}},
        {"UsersListSpeedButton", {windowCall(ToolWindow::UserList), "list users"}},
        {"RoomsListSpeedButton", {windowCall(ToolWindow::RoomList), "list rooms"}},
        {"DirectorySpeedButton", {windowCall(ToolWindow::Directory)}},
        {"PopSpeedButton", {"pop"}},
        {"WAVsSpeedButton", {"list sounds", "sounds 0"}},
        {"WavsOffSpeedButton", {"stop wav"}},
        {"MidisSpeedButton", {"list midis", "sounds 1"}},
        {"MidisOffSpeedButton", {"stop midi"}},
        {"MP3sSpeedButton", {"sounds 2"}},
        {"GamesSpeedButton", {windowCall(ToolWindow::Games)}},
        {"EditScriptsSpeedButton2", {windowCall(ToolWindow::ScriptEditor)}},
        {"RadioSpeedButton", {"sounds 3"}},
        {"HostConsoleSpeedButton", {}},
        {"TextMacrosSpeedButton", {"settings 2"}},
        {"CommandsSpeedButton", {"command 'HELP ALL"}},
        {"AboutSpeedButton", {"about"}},
    };
    FormFixture f;
    for (const Case &c : cases) {
        f.actions.calls.clear();
        // A panel is opened before each press, since otherwise openPanel() would be 0 anyway and
        // the check that the command closed it would prove nothing.
        f.form->showMenuPanel(3);
        f.click(c.button);
        EXPECT_EQ(f.actions.calls, c.calls) << c.button;
        EXPECT_EQ(f.form->menuPanels().openPanel(), 0) << c.button;
    }
    // These two are pressed again so that their messages are the newest two lines in the log.
    f.click("WavsOffSpeedButton");
    f.click("MidisOffSpeedButton");
    EXPECT_EQ(f.chat.mid(f.chat.size() - 2), (QList<QByteArray>{"Wav Stopped.", "Midi Stopped."}));
}

// The Actions panel's toggles, Z and tours go out only while connected; the movie buttons set the
// tick's countdowns; Names flips the settings window's box; Clear asks first.
TEST(LogForm, ActionsVideoNamesAndClear)
{
    FormFixture f;
    // The toggle flips even without a connection. That is why the first press after connecting
    // sends the UNBRB line: the form already counts itself as away.
    f.click("BRBSpeedButton"); // not connected: the log line, no line out
    EXPECT_TRUE(f.c.sender.taken().isEmpty());
    EXPECT_EQ(f.chat.last(), "** You are brbing.");
    f.c.session.connected = true;
    // The own user is entry 0 with z at its upper limit. Z plus therefore sends 255 again instead
    // of going over, and Z minus then sends 254.
    f.c.users[0].z = 255;
    f.c.users.setLastUserIndex(0);
    f.c.users.setMyUserIndex(0);
    for (const char *b : {"BRBSpeedButton", "BYESpeedButton", "HIDESpeedButton", "HIDESpeedButton", "ZPlusSpeedButton",
                          "ZMinusSpeedButton", "ToursSpeedButton"})
        f.click(b);
    EXPECT_EQ(f.c.sender.taken(), (QList<QByteArray>{"[UNBRB     ]", "[BYEMODE   ]", "[HIDE      ]", "[UNHIDE    ]",
                                                     "[SET MY Z  ]255", "[SET MY Z  ]254", "[TOUR LIST ]"}));
    // The Z and tours buttons pressed after the second HIDE write no log line, so the hiding
    // message is still the last one.
    EXPECT_EQ(f.chat.last(), "** You are no longer hiding.");
    f.form->resetStaffControls(); // a new connection: the toggles start off again
    f.click("BYESpeedButton");
    // taken() hands over the lines and empties the record, so just the new one is left. Without
    // the reset, this second press would have switched the mode off.
    EXPECT_EQ(f.c.sender.taken(), QList<QByteArray>{"[BYEMODE   ]"});

    f.click("PlayVidSpeedButton");
    EXPECT_EQ(f.c.tick.videoStartCountdown, 0);
    f.click("StopVidSpeedButton");
    EXPECT_EQ(f.c.tick.videoStopCountdown, 0);

    // The starting value is read and not assumed, since the press only inverts it.
    const bool names = f.c.settings.checked(qo::Setting::shownames);
    f.click("NamesSpeedButton");
    EXPECT_EQ(f.c.settings.checked(qo::Setting::shownames), !names);

    // The first press is refused and must leave the text, which is there from the start because of
    // the intro lines. The second is accepted and empties the log.
    f.prompts.yesNo = {false, true};
    f.click("ClearLogSpeedButton2");
    EXPECT_FALSE(f.form->logRichEdit()->toPlainText().isEmpty());
    f.click("ClearLogSpeedButton2");
    EXPECT_TRUE(f.form->logRichEdit()->toPlainText().isEmpty());
    EXPECT_EQ(f.prompts.asked.last(), "Are you sure you want to clear the log?");
}

// The second chat line and typing into the log feed the main chat line.
TEST(LogForm, OwnLineAndTypingGoToTheMainChatLine)
{
    FormFixture f;
    f.form->chatEdit()->setText(QStringLiteral("hello"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // sendEvent delivers at once, so the field can be checked on the next line. Return passes the
    // text on and clears the field.
    QApplication::sendEvent(f.form->chatEdit(), &enter);
    EXPECT_TRUE(f.form->chatEdit()->text().isEmpty());
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(f.form->logRichEdit(), &typed);
    // The flag is set on the chat input while the event itself carries no modifier, so it is the
    // input's state that decides. The second "a" adds no entry to the calls.
    f.input.shiftDown = true; // a held modifier keeps the key in the log
    QApplication::sendEvent(f.form->logRichEdit(), &typed);
    EXPECT_EQ(f.actions.calls, (QList<QByteArray>{"enter hello", "type a"}));
}

// The end of start-up gives the window the saved size, never below its minimum, and from then on
// the saved size follows the window.
TEST(LogForm, SavedSizeWithinTheMinimumAndKeptUpToDate)
{
    // Width and height are limited separately: {-1, 900} raises the width to 440 and keeps the
    // height of 900.
    const std::pair<std::pair<int, int>, QSize> cases[] = {
        {{600, 300}, QSize(600, 300)}, {{0, 0}, QSize(440, 200)}, {{-1, 900}, QSize(440, 900)}};
    for (const auto &[saved, size] : cases) {
        FormFixture f;
        f.c.settings.setNumber(qo::Setting::LogWindowWidth, saved.first);
        f.c.settings.setNumber(qo::Setting::LogWindowHeight, saved.second);
        // Qt puts off the resize event of a hidden widget, so the form must be visible for the
        // resize below to reach the settings straight away.
        f.form->show();
        f.form->restoreSavedSize();
        EXPECT_EQ(f.form->size(), size);
        f.form->resize(700, 500);
        EXPECT_EQ(f.c.settings.number(qo::Setting::LogWindowWidth), 700);
        EXPECT_EQ(f.c.settings.number(qo::Setting::LogWindowHeight), 500);
    }
    FormFixture before; // before the end of start-up a resize leaves the saved size alone
    before.c.settings.setNumber(qo::Setting::LogWindowWidth, 600);
    // restoreSavedSize is not called here, so neither showing nor resizing may overwrite the 600.
    before.form->show();
    before.form->resize(800, 450);
    EXPECT_EQ(before.c.settings.number(qo::Setting::LogWindowWidth), 600);
}

// The caption file sets a staff icon's hint on its button by name; the hint stays when the
// powers change the icon.
TEST(LogForm, StaffHintsFromTheCaptionFileStay)
{
    FormFixture f;
    // The button carries the same object name as its action, which is how the lookup by name finds
    // it.
    auto *button = f.form->findChild<QWidget *>(QStringLiteral("ToolBandB"));
    ASSERT_NE(button, nullptr);
    button->setToolTip(QStringLiteral("Abzeichen"));
    f.form->enableStaffControl(qo::connection::StaffControl::ToolBandB);
    f.form->resetStaffControls();
    // The hint was set on the button alone, yet it must be found on the action too. A Qt tool
    // button takes its tip from its default action again when that action changes, so a hint kept
    // only on the button could be lost.
    EXPECT_EQ(f.form->staffAction(QStringLiteral("ToolBandB"))->toolTip(), QStringLiteral("Abzeichen"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Abzeichen"));
}

// A room script's line: italic in its own colour, whatever it says.
TEST(LogForm, RoomScriptLinesAreItalicInTheirOwnColour)
{
    FormFixture f;
    qo::shell::LogLine line;
    // The text imitates a system message on purpose: the look must come from the span's style and
    // not from the words.
    line.spans.append({"*** System *** hello", qo::shell::SpanStyle::RoomScript});
    f.form->appendLogLine(line);
    const QTextBlock b = f.form->logRichEdit()->document()->lastBlock();
    EXPECT_EQ(b.text(), "*** System *** hello");
    // The line has a single span, so its first fragment holds the format of the whole text.
    const QTextCharFormat format = b.begin().fragment().charFormat();
    EXPECT_TRUE(format.fontItalic());
    EXPECT_EQ(format.foreground().color(), QColor(0, 112, 128));
}
