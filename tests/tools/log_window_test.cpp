// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/log_window_model.h"
#include "tools/ui/log_form.h"

#include "support/fakes/context_fixture.h"
#include "support/fakes/recording_input_windows.h"
#include "support/fakes/recording_sender.h"
#include "support/temp_app_dir.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QTextBlock>
#include <QTextBrowser>
#include <QAction>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qo::tools;

namespace {

TEST(LogWindowModel, MenuSlideFollowsTheNeighbourTable)
{
    MenuPanels m;
    m.hover(5); // nothing open: hovering opens nothing
    EXPECT_EQ(m.openPanel(), 0);
    m.show(5); // Places
    m.hover(9); // Help follows only Tools
    EXPECT_EQ(m.openPanel(), 0);
    EXPECT_EQ(m.top(5), kPanelClosedTop);
    m.show(5);
    m.hover(6); // Actions follows Places
    EXPECT_EQ(m.openPanel(), 6);
    EXPECT_EQ(m.top(6), kPanelOpenTop);
    m.hover(6); // an open panel stays open
    EXPECT_EQ(m.openPanel(), 6);
    m.show(8);
    m.hover(9);
    EXPECT_EQ(m.openPanel(), 9);
    m.show(0);
    for (int n = 1; n <= kMenuPanels; ++n)
        EXPECT_EQ(m.top(n), kPanelClosedTop);
}

TEST(LogWindowModel, TaskActionsAndWords)
{
    EXPECT_EQ(taskAction(1), TaskAction::Directory);
    EXPECT_EQ(taskAction(13), TaskAction::EditScripts);
    EXPECT_FALSE(taskAction(0).has_value());
    EXPECT_FALSE(taskAction(14).has_value());
    EXPECT_EQ(wordAtPosition("go to rm:5 now", 7), "rm:5");
    EXPECT_EQ(wordAtPosition("go to rm:5 now", 5), "");
    EXPECT_EQ(wordAtPosition(QString(300, 'x'), 10).size(), 254);
}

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
    qo::scripting::TextCommands commands;
    qo::test::RecordingInputWindows windows;
    qo::shell::ChatInput input(c.ctx, commands, windows, windows);
    for (const char *l : {"one", "two", "three"})
        input.history().add(l);
    QList<QByteArray> shown;
    using qo::shell::kKeyDown;
    using qo::shell::kKeyUp;
    for (int key : {kKeyUp, kKeyUp, kKeyDown, kKeyDown, kKeyDown, kKeyDown})
        shown.append(logInputKeyUp(input, key, false, false, false).value_or("<none>"));
    EXPECT_EQ(shown, (QList<QByteArray>{"three", "two", "one", "two", "three", ""}));
    EXPECT_EQ(toggledLogHeight(400, 37, 333), 374); // 30 below the log: the input hides
    EXPECT_EQ(toggledLogHeight(374, 37, 333), 400);
}

TEST(LogWindowModel, SeparateWindowSetting)
{
    qo::test::TempAppDir dir;
    dir.write("Qo.ini", "X=1\r\n  LOGWINDOWSEPERATE ON  \r\nY=2\r\n");
    EXPECT_TRUE(logWindowSeparate(dir.file("Qo.ini")));
    dir.write("Qo2.ini", "LOGWINDOWSEPERATE OFF\r\n");
    EXPECT_FALSE(logWindowSeparate(dir.file("Qo2.ini")));
    EXPECT_FALSE(logWindowSeparate(dir.file("missing.ini")));
}

struct FormFixture {
    qo::test::RecordingChatLog chat;
    QList<QString> commands;
    QList<QUrl> opened;
    QList<QByteArray> dispatched;
    QList<TaskAction> tasks;
    int gauge = 5;
    bool answer = true;
    QByteArray lastLink;
    std::unique_ptr<ui::LogForm> form;

    FormFixture()
    {
        ui::LogFormHooks h;
        h.chat = &chat;
        h.command = [this](const QString &c) { commands.append(c); };
        h.task = [this](TaskAction a) { tasks.append(a); };
        h.taskGauge = [this](int) { return gauge; };
        h.openUrl = [this](const QUrl &u) { opened.append(u); return true; };
        h.dispatchUrl = [this](const QByteArray &l) { dispatched.append(l); return true; };
        h.askAboutUrls = [] { return true; };
        h.askYesNo = [this](const QString &) { return answer; };
        h.lastLogLink = [this] { return lastLink; };
        h.setLastLogLink = [this](const QByteArray &l) { lastLink = l; };
        h.webAddress = [](const QString &key) { return "https://" + key + ".example/"; };
        form = std::make_unique<ui::LogForm>(nullptr, false, h);
    }
    void click(const char *name) { form->button(QString::fromLatin1(name))->click(); }
};

TEST(LogForm, PanelsOpenOneAtATimeAndCommandsCloseThem)
{
    FormFixture f;
    f.click("PlacesSpeedButton");
    EXPECT_EQ(f.form->panel(5)->y(), kPanelOpenTop);
    f.click("HelpSpeedButton");
    EXPECT_EQ(f.form->panel(5)->y(), kPanelClosedTop);
    EXPECT_EQ(f.form->panel(9)->y(), kPanelOpenTop);
    f.click("GamesSpeedButton");
    EXPECT_EQ(f.form->menuPanels().openPanel(), 0);
    EXPECT_EQ(f.commands, QStringList{"GamesSpeedButton"});
    f.click("GoWWWSpeedButton");
    EXPECT_EQ(f.chat.lines.last(), "** Going to the Qo home page.");
    EXPECT_EQ(f.opened.last(), QUrl("https://home.example/"));
}

TEST(LogForm, StartsWithTheFourIntroLines)
{
    FormFixture f;
    const QStringList lines = f.form->logRichEdit()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "Qo tutorials: https://tutorials.example/");
    EXPECT_EQ(lines[3], "Qo hosts: https://hosts.example/");
}

TEST(LogForm, TaskButtonsReadTheGaugeAfresh)
{
    FormFixture f;
    f.click("TaskSpeedButton3");
    f.gauge = 14;
    f.click("TaskSpeedButton3");
    f.gauge = 12;
    f.click("TaskSpeedButton3");
    EXPECT_EQ(f.tasks, (QList<TaskAction>{TaskAction::UsersList, TaskAction::Pop}));
}

TEST(LogForm, LinksAreStyledAndClicksAreSafe)
{
    FormFixture f;
    f.form->appendLogLine(qo::shell::styleLogLine("Alice: try rm:5 and http://a.example", std::nullopt));
    const QTextBlock b = f.form->logRichEdit()->document()->lastBlock();
    EXPECT_EQ(b.text(), "Alice: try rm:5 and http://a.example");
    bool underlinedRed = false, anchor = false;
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
    f.form->clickWord("^http://b.example");
    EXPECT_EQ(f.dispatched, (QList<QByteArray>{"rm:5"}));
    EXPECT_EQ(f.opened, QList<QUrl>{QUrl("http://b.example")});
    f.answer = false;
    f.form->openDetectedLink("http://c.example and more");
    EXPECT_EQ(QApplication::clipboard()->text(), "http://c.example");
    EXPECT_EQ(f.opened.size(), 1);
    f.answer = true;
    f.form->openDetectedLink("file:///etc/passwd");
    EXPECT_EQ(f.opened.size(), 1);
}

TEST(LogForm, GoWebCutsTheLastLinkAndToggleRestoresHeight)
{
    FormFixture f;
    f.lastLink = "www.a.example/page then words";
    f.click("GoWebSpeedButton");
    EXPECT_EQ(f.lastLink, "www.a.example/page");
    EXPECT_EQ(f.chat.lines.last(), "** Going to: www.a.example/page");
    EXPECT_EQ(f.opened.last(), QUrl("http://www.a.example/page"));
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
    int adminShown = 0, dialogShown = 0;
    f.form->hooks().showAdminWindow = [&] { ++adminShown; };
    f.form->hooks().showStaffDialog = [&] { ++dialogShown; };
    auto action = [&](const char *name) { return f.form->staffAction(QString::fromLatin1(name)); };
    const char *const staffOnly[] = {"ToolBandB", "AdminIcon", "AuthorIcon", "RoomMoveToolBand"};
    for (const char *name : staffOnly)
        EXPECT_FALSE(action(name)->isVisible()) << name;
    EXPECT_FALSE(action("ToolBandB")->isEnabled());
    action("AdminIcon")->trigger(); // hidden: no window
    EXPECT_EQ(adminShown, 0);
    action("ToolBandCop")->trigger();
    EXPECT_EQ(dialogShown, 1);

    using qo::connection::StaffControl;
    f.form->enableStaffControl(StaffControl::RoomMoveToolBand);
    EXPECT_TRUE(action("RoomMoveToolBand")->isVisible() && action("RoomMoveToolBand")->isEnabled());
    EXPECT_FALSE(action("ToolBandB")->isVisible());
    f.form->enableStaffControl(StaffControl::ToolBandB);
    f.form->enableStaffControl(StaffControl::AdminIcon);
    f.form->enableStaffControl(StaffControl::ModerationMenus); // not this window's
    EXPECT_TRUE(action("ToolBandB")->isVisible() && action("ToolBandB")->isEnabled());
    EXPECT_FALSE(action("AuthorIcon")->isVisible());
    action("AdminIcon")->trigger();
    EXPECT_EQ(adminShown, 1);

    f.form->resetStaffControls();
    for (const char *name : staffOnly)
        EXPECT_FALSE(action(name)->isVisible()) << name;
    EXPECT_FALSE(action("RoomMoveToolBand")->isEnabled());
    EXPECT_TRUE(action("ToolBandCop")->isVisible());
    EXPECT_EQ(f.form->staffAction(QStringLiteral("LockedImage32")), nullptr);
}
