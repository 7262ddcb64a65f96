// SPDX-License-Identifier: GPL-3.0-or-later
// The log window's controls, its chat-log sink and its menu commands.
#include "tools/ui/log_form.h"

#include "common/atomic_file.h"
#include "common/file_names.h"
#include "common/prompts.h"
#include "common/settings_store.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/room_users.h"
#include "connection/session_state.h"
#include "connection/tick_requests.h"
#include "room/user_menu_commands.h"
#include "tools/ui/staff_strip.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QFontDialog>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace qo::tools::ui {

namespace {

// Runs the log window: drop-down command panels, a staff strip, the styled log and a text box that
// can be opened below it. The menu table creates the buttons, and panelCommand() finds a pressed
// button's action by its object name, with task buttons going through the settings instead. Log
// lines arrive as styled spans in appendLogLine(), which turns detected addresses into anchors;
// other words react to clicks through eventFilter() and clickWord(). Web addresses leave through
// openWeb(), which refuses what safeWebUrl() does not accept. Panels open and close by being
// moved, and m_menu holds which one is open.
struct Command {
    const char *name;
    const char *caption;
};

// The object name of a menu's button also yields the name of its panel, so it must contain
// "SpeedButton". The command lists live as long as the table because they are initialised in place
// within it; a Menu should not be assembled from temporary lists.
struct Menu {
    const char *name;
    const char *caption;
    std::initializer_list<Command> commands;
};

// The position in this table plus one is the panel number used by showMenuPanel(), and
// setSoundsPanelHeight() counts on the sounds menu being the seventh. Names must be unique over
// all menus, since the buttons share one map: that is why "EditAVsSpeedButton2" stands beside
// "EditAVsSpeedButton". A new command also needs its entry in panelCommand(), or pressing it only
// closes the panels.
const Menu kMenus[kMenuPanels] = {
    {"FileSpeedButton", "Tasks",
     {{"TaskSpeedButton1", "Task 1"}, {"TaskSpeedButton2", "Task 2"}, {"TaskSpeedButton3", "Task 3"},
      {"TaskSpeedButton4", "Task 4"}, {"TaskSpeedButton5", "Task 5"}, {"TaskSpeedButton6", "Task 6"},
      {"TaskSpeedButton7", "Task 7"}, {"TaskSpeedButton8", "Task 8"}}},
    {"EditSpeedButton", "Edit",
     {{"ClearLogSpeedButton2", "Clear Log"}, {"EditAVsSpeedButton", "Make AVs"},
      {"EditScriptsSpeedButton", "Edit Scripts"}, {"EditSettingsSpeedButton", "Settings"},
      {"EditProfileSpeedButton", "Edit Profile"}, {"CopyLogSpeedButton2", "Copy Log"},
      {"SaveLogSpeedButton", "Save Log"}}},
    {"AvatarSpeedButton", "AVs",
     {{"ImportAVsSpeedButton", "Import AVs"}, {"EditAVsSpeedButton2", "Edit AVs"}, {"NamesSpeedButton", "Names"},
      {"NakedSpeedButton", "Naked"}, {"SaveAVSpeedButton", "Save AV"}, {"PropSetsSpeedButton", "Prop Sets"}}},
    {"PeopleSpeedButton", "People",
     {{"BuddiesListSpeedButton", "Buddies List"}, {"FriendsListSpeedButton", "Friends Colors"},
      {"UsersListSpeedButton", "Users List"}}},
    {"PlacesSpeedButton", "Places",
     {{"RoomsListSpeedButton", "Room List"}, {"GoWebSpeedButton", "Go Web"}, {"GoWWWSpeedButton", "Qo Web"},
      {"GoWikiSpeedButton", "Go Wiki"}, {"GoGroupSpeedButton", "Go Group"}, {"DirectorySpeedButton", "Directory"},
      {"ToursSpeedButton", "Tours List"}}},
    {"ActionsSpeedButton", "Actions",
     {{"BRBSpeedButton", "BRB"}, {"BYESpeedButton", "BYE"}, {"HIDESpeedButton", "HIDE"},
      {"ZPlusSpeedButton", "Z+"}, {"ZMinusSpeedButton", "Z-"}, {"PopSpeedButton", "Pop"}}},
    {"SoundsSpeedButton", "Snds/Vids",
     {{"WAVsSpeedButton", "WAVs List"}, {"WavsOffSpeedButton", "Stop WAV"}, {"MidisSpeedButton", "MIDIs List"},
      {"MidisOffSpeedButton", "Stop MIDI"}, {"PlayVidSpeedButton", "Play VID"}, {"StopVidSpeedButton", "Stop VID"},
      {"MP3sSpeedButton", "MP3 Controller"}}},
    {"WindowsSpeedButton", "Tools",
     {{"GamesSpeedButton", "Games"}, {"EditScriptsSpeedButton2", "Edit Scripts"}, {"RadioSpeedButton", "www Radio"},
      {"HostConsoleSpeedButton", "Host Console"}, {"TextMacrosSpeedButton", "Text Macros"}}},
    {"HelpSpeedButton", "Help",
     {{"TutorialsSpeedButton", "www Help"}, {"QoHostsSpeedButton", "Qo Hosts"}, {"CommandsSpeedButton", "Commands"},
      {"AboutSpeedButton", "About Qo"}}},
};

// Also the horizontal step of the panels, so each hangs under its own button: menu 3 and its panel
// both start at x = 128.
constexpr int kMenuButtonWidth = 64;

QColor toColor(shell::Rgb c)
{
    return QColor(c.r, c.g, c.b);
}

// The presence toggles of the Actions panel: the line and the log text turning on, then off.
struct ToggleLines {
    const char *onTag, *onLine, *offTag, *offLine;
};
// toggle() indexes this with the value of Toggle, so the rows must keep the order of that enum.
// Each tag is padded with blanks to ten characters between the brackets, and a changed one must
// keep that width.
constexpr ToggleLines kToggleLines[] = {
    {"[BRB       ]", "** You are brbing.", "[UNBRB     ]", "** You are no longer brbing."},
    {"[BYEMODE   ]", "** You are byebyeing.", "[UNBYEMODE ]", "** You are no longer byebyeing."},
    {"[HIDE      ]", "** You are hiding.", "[UNHIDE    ]", "** You are no longer hiding."},
};

// Gives the whole log as plain text in wire encoding, without colours or anchors. Qt separates the
// lines with "\n", which becomes "\r\n" for the file; the last line gets no line end.
QByteArray logText(const QTextBrowser *log)
{
    return text::toWire(log->toPlainText()).replace("\n", "\r\n");
}

} // namespace

// A separate log is passed no parent and so cannot count on the main window to delete it. The
// attached one is a tool window that stays on top.
LogForm::LogForm(QWidget *mainWindow, bool separate, LogFormParts parts)
    : shell::ui::LogWindow(separate ? nullptr : mainWindow,
                           separate ? Qt::Window : Qt::Tool | Qt::WindowStaysOnTopHint),
      m_parts(parts), m_separate(separate)
{
    setObjectName(QStringLiteral("LogForm"));
    setWindowTitle(QStringLiteral("Log"));
    setMinimumSize(shell::ui::kLogWindowMinWidth, shell::ui::kLogWindowMinHeight);
    // The window is still hidden, and Qt holds the resize event back until it is shown. Were it
    // delivered here, layoutChildren() would run on children that do not exist yet.
    resize(520, 400);

    m_log = new QTextBrowser(this);
    m_log->setObjectName(QStringLiteral("LogRichEdit"));
    // Without this the browser would follow a clicked anchor itself and replace the log with the
    // target. The click arrives as anchorClicked instead and goes through openDetectedLink().
    m_log->setOpenLinks(false);
    m_log->setReadOnly(true);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Mouse events reach the viewport and key events the browser itself, so the filter is
    // installed on both.
    m_log->viewport()->installEventFilter(this);
    // The hand cursor must follow the pointer while no button is held, which needs move events
    // without a press.
    m_log->viewport()->setMouseTracking(true);
    m_log->installEventFilter(this);
    connect(m_log, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        openDetectedLink(url.toString(QUrl::FullyEncoded));
    });

    m_textBoxPanel = new QWidget(this);
    m_textBoxPanel->setObjectName(QStringLiteral("TextBoxPanel"));
    auto *row = new QHBoxLayout(m_textBoxPanel);
    row->setContentsMargins(0, 0, 0, 0);
    m_edit = new QLineEdit(m_textBoxPanel);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    m_edit->installEventFilter(this);
    row->addWidget(m_edit);
    m_openTextBox = new QToolButton(this);
    m_openTextBox->setObjectName(QStringLiteral("OpenLogTextBox"));
    m_openTextBox->setFixedSize(14, 14);
    connect(m_openTextBox, &QToolButton::clicked, this, &LogForm::toggleTextBox);

    // The order matters: showMenuPanel() moves the panels that buildMenu() creates, and
    // layoutChildren() places the staff strip as well as the log and text box.
    buildMenu();
    buildStaffStrip();
    showMenuPanel(0);
    layoutChildren();

    m_log->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_log, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        showLogPopup(m_log->mapToGlobal(at));
    });

    // The four fixed lines the log starts with.
    const std::pair<const char *, WebPage> intro[] = {{"Qo tutorials: ", WebPage::Tutorials},
                                                      {"Qo wiki: ", WebPage::Wiki},
                                                      {"Qo group: ", WebPage::Group},
                                                      {"Qo hosts: ", WebPage::Hosts}};
    // The addresses are read from the settings once, so a later change does not alter these lines.
    // They go straight into the widget, unlike chatLine(), which hands its text to m_parts.log.
    for (const auto &[text, page] : intro)
        appendLogLine(shell::styleLogLine(QByteArray(text) + text::toWire(webPageAddress(page, m_parts.settings)), std::nullopt));
}

void LogForm::showLogPopup(const QPoint &globalPos)
{
    showMenuPanel(0);
    QMenu menu(this);
    // A null name leaves the action without an object name.
    auto item = [&menu, this](const char *caption, const char *name, auto run) {
        QAction *a = menu.addAction(QString::fromLatin1(caption), this, run);
        if (name)
            a->setObjectName(QString::fromLatin1(name));
    };
    item("Save", "Save1", [this] { saveLog(); });
    item("Copy", "Copy1", [this] { m_log->copy(); });
    item("Clear", "Clear1", [this] { clearLog(); });
    item("Copy Log To Notepad", nullptr, [this] { copyLogToNotepad(); });
    // The font and the colour picked in this menu are set on the widget only; neither is written
    // to the settings here.
    item("Set Log Font", nullptr, [this] {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, m_log->font(), this);
        if (ok)
            m_log->setFont(font);
    });
    item("Set Log Color", nullptr, [this] {
        const QColor c = QColorDialog::getColor(m_log->palette().color(QPalette::Base), this);
        // An invalid colour means that the dialog was cancelled.
        if (c.isValid()) {
            QPalette p = m_log->palette();
            p.setColor(QPalette::Base, c);
            m_log->setPalette(p);
        }
    });
    item("Set Friends Colors", nullptr, [this] { m_parts.windows.showSettingsPanel(SettingsPanel::Friends); });
    item("About Qo", "AboutQo1", [this] { m_parts.windows.toggleAboutBox(); });
    item("Qo Commands List", "QoCommandsList1", [this] { m_parts.mainChat.runTextCommand("'HELP ALL"); });
    // exec() returns only when the menu has closed, so the menu may live on the stack of this
    // call.
    menu.exec(globalPos);
}

// Saves the whole log, whereas Copy takes only the selection. Without a path from the prompt
// nothing is written, and a failed write is reported as a chat line.
void LogForm::saveLog()
{
    const std::optional<QString> path = m_parts.prompts.askSavePath(
        QStringLiteral("Save Log"), QDir::currentPath(), QStringLiteral("log.txt"), QStringLiteral("Log Files (*.txt)"));
    if (!path)
        return;
    QString error;
    if (!files::writeAtomically(*path, logText(m_log), files::Access::Normal, &error))
        chatLine("Error saving the log: " + error.toUtf8());
}

void LogForm::copyLogToNotepad()
{
    // The result is not checked because a folder that could not be made shows up as a failed write
    // just below.
    QDir().mkpath(QString::fromLatin1(names::kCacheDir));
    const QString path = QDir::current().filePath(QString::fromLatin1(names::kCacheDir) + QStringLiteral("/log.txt"));
    QString error;
    if (!files::writeAtomically(path, logText(m_log), files::Access::Normal, &error)) {
        chatLine("Error saving the log: " + error.toUtf8());
        // Going on would open a log.txt left by an earlier call as if it held the present log.
        return;
    }
    openLocalFile(path);
}

void LogForm::clearLog()
{
    if (m_parts.prompts.askYesNo(QStringLiteral("Are you sure you want to clear the log?")))
        m_log->clear();
}

// Menus are numbered from 1 because 0 means "no panel open" in showMenuPanel(); the arrays are
// therefore read at n - 1.
void LogForm::buildMenu()
{
    for (int n = 1; n <= kMenuPanels; ++n) {
        const Menu &m = kMenus[n - 1];
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(m.name));
        b->setText(QString::fromLatin1(m.caption));
        b->setGeometry((n - 1) * kMenuButtonWidth, 0, kMenuButtonWidth, kMenuButtonHeight);
        // Pointer entry on a menu button is handled in eventFilter(), which can then switch panels
        // without a click.
        b->installEventFilter(this);
        connect(b, &QToolButton::clicked, this, [this, n] { showMenuPanel(n); });
        m_menuButtons[std::size_t(n - 1)] = b;
        m_buttons.insert(b->objectName(), b);

        auto *panel = new QFrame(this);
        // "FileSpeedButton" gives its panel the name "FilePanel".
        panel->setObjectName(QString::fromLatin1(m.name).replace(QLatin1String("SpeedButton"), QLatin1String("Panel")));
        panel->setFrameShape(QFrame::Box);
        panel->setAutoFillBackground(true);
        auto *col = new QVBoxLayout(panel);
        col->setContentsMargins(2, 2, 2, 2);
        col->setSpacing(1);
        for (const Command &c : m.commands) {
            auto *cb = new QToolButton(panel);
            cb->setObjectName(QString::fromLatin1(c.name));
            cb->setText(QString::fromLatin1(c.caption));
            cb->setToolButtonStyle(Qt::ToolButtonTextOnly);
            cb->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            col->addWidget(cb);
            // The handler gets its own copy of the name, since it runs long after this loop has
            // ended.
            const QString name = cb->objectName();
            connect(cb, &QToolButton::clicked, this, [this, name] { panelCommand(name); });
            m_buttons.insert(name, cb);
        }
        panel->adjustSize();
        // A closed panel is not hidden but parked at kPanelClosedTop; showMenuPanel() later
        // changes only its vertical position.
        panel->move((n - 1) * kMenuButtonWidth, kPanelClosedTop);
        m_panels[std::size_t(n - 1)] = panel;
    }
    // The button has to stay in kMenus although it is not shown: value() returns a null pointer
    // for an unknown name, and that would be dereferenced here.
    m_buttons.value(QStringLiteral("HostConsoleSpeedButton"))->setVisible(false); // no host console here
}

QToolButton *LogForm::taskButton(int n) const
{
    // Numbers outside 1 to 8 give nullptr, which lets setTaskButtonCaption() ignore them.
    return n >= 1 && n <= 8 ? m_buttons.value(QStringLiteral("TaskSpeedButton%1").arg(n)) : nullptr;
}

void LogForm::setTaskButtonCaption(int button, const QString &caption)
{
    if (QToolButton *b = taskButton(button))
        b->setText(caption);
}

// Only text without a colour of its own follows the new text colour. Lines logged with a colour,
// links and room script text keep the one they were inserted with.
void LogForm::setLogLook(const QFont &font, const QColor &background, const QColor &text)
{
    m_log->setFont(font);
    QPalette p = m_log->palette();
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::Text, text);
    m_log->setPalette(p);
}

void LogForm::hideStaffIcons()
{
    m_staffStrip->hideIcons();
}

void LogForm::restoreSavedSize()
{
    // A width or height below the minimum (0 when the file had none, -1 for a LOGWINDOWSEPERATE
    // line read as LOGW) opens at the minimum.
    resize(std::max(m_parts.settings.number(Setting::LogWindowWidth), shell::ui::kLogWindowMinWidth),
           std::max(m_parts.settings.number(Setting::LogWindowHeight), shell::ui::kLogWindowMinHeight));
    // From here on resizeEvent() stores each new size. Setting the flag earlier would let the
    // provisional start size overwrite the saved one before it has been read.
    m_sizeRestored = true;
    // Stored directly because a hidden window gets its resize event only when shown. A saved width
    // below the minimum is thereby replaced by the one in use.
    m_parts.settings.setNumber(Setting::LogWindowWidth, width());
    m_parts.settings.setNumber(Setting::LogWindowHeight, height());
}

void LogForm::buildStaffStrip()
{
    m_staffStrip = new StaffStrip(this);
    QAction *admin = m_staffStrip->action(QStringLiteral("AdminIcon"));
    connect(admin, &QAction::triggered, this, [this, admin] {
        showMenuPanel(0);
        // The action can be triggered while its icon is hidden, so visibility decides whether the
        // window opens; the panels close in either case. The room editor below follows the same
        // rule, while the staff dialog has no such test.
        if (admin->isVisible())
            m_parts.windows.showWindow(ToolWindow::AdminWindow);
    });
    QAction *author = m_staffStrip->action(QStringLiteral("AuthorIcon"));
    connect(author, &QAction::triggered, this, [this, author] {
        showMenuPanel(0);
        if (author->isVisible())
            m_parts.windows.showWindow(ToolWindow::RoomEditor);
    });
    connect(m_staffStrip->action(QStringLiteral("ToolBandCop")), &QAction::triggered, this,
            [this] { m_parts.windows.showWindow(ToolWindow::StaffDialog); });
}

QAction *LogForm::staffAction(const QString &name) const
{
    return m_staffStrip->action(name);
}

void LogForm::enableStaffControl(connection::StaffControl control)
{
    m_staffStrip->enable(control);
}

void LogForm::resetStaffControls()
{
    m_staffStrip->reset();
    // The presence toggles fall back to off without a tag being sent or a line shown, so the next
    // press of each counts as turning it on.
    m_toggles.fill(false);
}

void LogForm::layoutChildren()
{
    const int boxTop = height() - kLogTextBoxHeight;
    // The 16 pixels left free hold the open button: in a window 520 wide the box ends at 504 and
    // the 14 pixel button starts at 505.
    m_textBoxPanel->setGeometry(0, boxTop, width() - 16, kLogTextBoxHeight);
    m_textBoxPanel->setVisible(m_textBoxOpen);
    m_openTextBox->move(width() - 15, height() - 20);
    // The log gives up the height of the text box plus a gap of 4 only while the box is open, and
    // it keeps at least 40 pixels in a very low window.
    m_log->setGeometry(0, kLogTop, width(), std::max(40, height() - kLogTop - (m_textBoxOpen ? kLogTextBoxHeight + 4 : 0)));
    m_staffStrip->setGeometry(0, kStaffStripTop, width(), kStaffStripHeight);
    // The panels overlap the log and the staff strip. The strip is created after them and would
    // otherwise lie on top of an open panel.
    for (QFrame *p : m_panels)
        p->raise();
}

void LogForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
    if (m_sizeRestored) {
        m_parts.settings.setNumber(Setting::LogWindowWidth, width());
        m_parts.settings.setNumber(Setting::LogWindowHeight, height());
    }
}

void LogForm::mousePressEvent(QMouseEvent *event)
{
    showMenuPanel(0); // a click on the window itself closes the panels
    QWidget::mousePressEvent(event);
}

// Opens panel n and closes the others; 0 closes them all. m_menu works out the state, and this
// moves each panel to the top it gives, leaving x alone.
void LogForm::showMenuPanel(int n)
{
    m_menu.show(n);
    for (int i = 1; i <= kMenuPanels; ++i)
        m_panels[std::size_t(i - 1)]->move(m_panels[std::size_t(i - 1)]->x(), m_menu.top(i));
}

void LogForm::setSoundsPanelHeight(int height)
{
    // Panel 7 is the sounds menu by its place in kMenus. The first call freezes the button
    // positions; later calls find the layout disabled and only change the height of the frame.
    QFrame *p = panel(7);
    if (QLayout *l = p->layout(); l && l->isEnabled()) {
        // The buttons stay where the panel's natural size puts them from now on.
        l->setGeometry(QRect(QPoint(0, 0), p->sizeHint()));
        l->setEnabled(false);
    }
    p->resize(p->width(), height);
}

void LogForm::chatLine(const QByteArray &text)
{
    m_parts.log.addChatLine(text);
}

bool LogForm::openWeb(const QString &link)
{
    // Links can come from chat text, so each web address is tested here before it reaches
    // openUrl(). openLocalFile() goes round this test because its callers build the path
    // themselves.
    const std::optional<QUrl> url = safeWebUrl(link);
    if (!url) {
        chatLine("** Not opened: only web and mail addresses open from the log.");
        return false;
    }
    m_parts.actions.openUrl(*url);
    return true;
}

void LogForm::openLocalFile(const QString &path)
{
    m_parts.actions.openUrl(QUrl::fromLocalFile(path));
}

void LogForm::openPage(WebPage page, const char *line)
{
    chatLine(line);
    openWeb(webPageAddress(page, m_parts.settings));
}

// The setting belonging to button n holds a gauge position, and taskAction() maps that to an
// action. A number outside 1 to 8 is read as position 0, and a position without an action does
// nothing beyond closing the panels.
void LogForm::runTaskButton(int n)
{
    showMenuPanel(0);
    // The gauge positions are read afresh on every press.
    const int gauge = n >= 1 && n <= 8 ? m_parts.settings.number(numberedSetting(Setting::TaskBar1, n)) : 0;
    if (const std::optional<TaskAction> a = taskAction(gauge))
        runTask(*a);
}

// The cases for rooms, users, WAVs and MIDIs also request the list besides opening its window,
// just as the matching buttons in panelCommand() do. A change to one of them is needed in both
// places.
void LogForm::runTask(TaskAction action)
{
    ToolWindows &w = m_parts.windows;
    switch (action) {
    case TaskAction::Directory: w.showWindow(ToolWindow::Directory); break;
    case TaskAction::Buddies: w.showWindow(ToolWindow::Buddies); break;
    case TaskAction::PropSets: w.showWindow(ToolWindow::PropSets); break;
    case TaskAction::RoomList:
        w.showWindow(ToolWindow::RoomList);
        m_parts.actions.requestRoomList();
        break;
    case TaskAction::UsersList:
        w.showWindow(ToolWindow::UserList);
        m_parts.actions.requestUserList();
        break;
    case TaskAction::ImportAvs: w.showWindow(ToolWindow::AvImporter); break;
    case TaskAction::EditAvs: w.showWindow(ToolWindow::AvEditor); break;
    case TaskAction::Mp3s: w.showSounds(SoundsPanel::Mp3s); break;
    case TaskAction::Wavs:
        m_parts.actions.requestSoundList();
        w.showSounds(SoundsPanel::Wavs);
        break;
    case TaskAction::Midis:
        m_parts.actions.requestMidiList();
        w.showSounds(SoundsPanel::Midis);
        break;
    case TaskAction::Settings: w.showWindow(ToolWindow::Settings); break;
    case TaskAction::Pop: m_parts.actions.popOutAndBackIn(); break;
    case TaskAction::EditScripts: w.showWindow(ToolWindow::ScriptEditor); break;
    }
}

// Follows the last link noted by the log. With "rm:Lobby please" the text is cut at the blank to
// "rm:Lobby", stored back, announced and passed to followLink(). An empty result ends quietly
// after being stored.
void LogForm::goWeb()
{
    const QByteArray cut = text::toWire(beforeFirstBlank(text::fromWire(m_parts.log.lastLogLink())));
    m_parts.log.setLastLogLink(cut);
    if (cut.isEmpty())
        return;
    chatLine("** Going to: " + cut);
    const QString target = text::fromWire(cut);
    // The lower-case copy serves only to compare prefixes, so "RM:Lobby" is recognised too;
    // followLink() still gets the original spelling.
    const QString lower = target.toLower();
    if (lower.startsWith(QLatin1String("qoc:")) || lower.startsWith(QLatin1String("rm:"))
        || lower.startsWith(QLatin1String("prop:"))) {
        m_parts.actions.followLink(cut);
        return;
    }
    openWeb(target);
}

// The state flips and the line is shown even when offline; only the tag depends on the connection.
// The first press of BRB sends "[BRB       ]", the second "[UNBRB     ]".
void LogForm::toggle(Toggle which)
{
    const auto i = static_cast<std::size_t>(which);
    const bool on = m_toggles[i] = !m_toggles[i];
    const ToggleLines &t = kToggleLines[i];
    if (m_parts.ctx.session.connected.load())
        m_parts.ctx.sender.sendLine(on ? t.onTag : t.offTag, {}); // a failure is not reported
    chatLine(on ? t.onLine : t.offLine);
}

void LogForm::sendMyZ(bool up)
{
    // The server's answer changes my Z; the local one stays until then.
    const connection::RoomUsers &users = m_parts.ctx.users;
    const int me = users.myUserIndex();
    // The index is checked against both the users present and the size of the table before it is
    // used, as it can be negative while my own entry is not known. Offline, nothing is sent.
    if (me < 0 || me > users.lastUserIndex() || me >= connection::kMaxRoomUsers || !m_parts.ctx.session.connected.load())
        return;
    const int z = users[me].z;
    m_parts.ctx.sender.sendLine("[SET MY Z  ]", QByteArray::number(up ? room::zAbove(z) : room::zBelow(z)));
}

void LogForm::stopMedia(bool wav)
{
    if (wav) {
        m_parts.actions.stopWav();
        chatLine("Wav Stopped.");
    } else {
        m_parts.actions.stopMidi();
        chatLine("Midi Stopped.");
    }
}

void LogForm::panelCommand(const QString &name)
{
    showMenuPanel(0);
    if (name.startsWith(QLatin1String("TaskSpeedButton"))) {
        // "TaskSpeedButton" has 15 characters, so the rest of the name is the number:
        // "TaskSpeedButton3" gives 3.
        runTaskButton(name.mid(15).toInt());
        return;
    }
    using Run = void (*)(LogForm &);
    // Every command button of the panels but the task buttons, with what it does.
    static const std::pair<const char *, Run> kCommands[] = {
        {"ClearLogSpeedButton2", [](LogForm &f) { f.clearLog(); }},
        {"EditAVsSpeedButton", [](LogForm &f) { f.m_parts.windows.showWindow(ToolWindow::AvImporter); }},
        {"EditScriptsSpeedButton", [](LogForm &f) { f.m_parts.windows.showWindow(ToolWindow::ScriptEditor); }},
        {"EditSettingsSpeedButton", [](LogForm &f) { f.m_parts.windows.showWindow(ToolWindow::Settings); }},
        {"EditProfileSpeedButton", [](LogForm &f) { f.m_parts.windows.showSettingsPanel(SettingsPanel::Profile); }},
        {"CopyLogSpeedButton2", [](LogForm &f) { f.m_log->copy(); }},
        {"SaveLogSpeedButton", [](LogForm &f) { f.saveLog(); }},
        {"ImportAVsSpeedButton", [](LogForm &f) { f.m_parts.windows.showWindow(ToolWindow::AvImporter); }},
        {"EditAVsSpeedButton2", [](LogForm &f) { f.m_parts.windows.showWindow(ToolWindow::AvEditor); }},
        {"NamesSpeedButton",
         [](LogForm &f) { f.m_parts.settings.setChecked(Setting::shownames, !f.m_parts.settings.checked(Setting::shownames)); }},
        {"NakedSpeedButton", [](LogForm &f) { f.m_parts.actions.goNaked(); }},
        {"SaveAVSpeedButton", [](LogForm &f) { f.m_parts.actions.saveAvToPropSet(); }},
        {"PropSetsSpeedButton", [](LogForm &f) { f.m_parts.windows.showWindow(ToolWindow::PropSets); }},
        {"BuddiesListSpeedButton", [](LogForm &) {}}, // closing the panels is all it does
        {"FriendsListSpeedButton", [](LogForm &f) { f.m_parts.windows.showSettingsPanel(SettingsPanel::Friends); }},
        {"UsersListSpeedButton",
         [](LogForm &f) {
             f.m_parts.windows.showWindow(ToolWindow::UserList);
             f.m_parts.actions.requestUserList();
         }},
        {"RoomsListSpeedButton",
         [](LogForm &f) {
             f.m_parts.windows.showWindow(ToolWindow::RoomList);
             f.m_parts.actions.requestRoomList();
         }},
        {"GoWebSpeedButton", [](LogForm &f) { f.goWeb(); }},
        {"GoWWWSpeedButton", [](LogForm &f) { f.openPage(WebPage::Home, "** Going to the Qo home page."); }},
        {"GoWikiSpeedButton", [](LogForm &f) { f.openPage(WebPage::Wiki, "** Going to the Qo wiki."); }},
        {"GoGroupSpeedButton", [](LogForm &f) { f.openPage(WebPage::Group, "** Going to the Qo group."); }},
        {"DirectorySpeedButton", [](LogForm &f) { f.m_parts.windows.showWindow(ToolWindow::Directory); }},
        {"ToursSpeedButton",
         [](LogForm &f) {
             // Offline the press only closes the panels, and no line says so.
             if (f.m_parts.ctx.session.connected.load())
                 f.m_parts.ctx.sender.sendLine("[TOUR LIST ]", {});
         }},
        {"BRBSpeedButton", [](LogForm &f) { f.toggle(Toggle::Brb); }},
        {"BYESpeedButton", [](LogForm &f) { f.toggle(Toggle::Bye); }},
        {"HIDESpeedButton", [](LogForm &f) { f.toggle(Toggle::Hide); }},
        {"ZPlusSpeedButton", [](LogForm &f) { f.sendMyZ(true); }},
        {"ZMinusSpeedButton", [](LogForm &f) { f.sendMyZ(false); }},
        {"PopSpeedButton", [](LogForm &f) { f.m_parts.actions.popOutAndBackIn(); }},
        {"WAVsSpeedButton",
         [](LogForm &f) {
             f.m_parts.actions.requestSoundList();
             f.m_parts.windows.showSounds(SoundsPanel::Wavs);
         }},
        {"WavsOffSpeedButton", [](LogForm &f) { f.stopMedia(true); }},
        {"MidisSpeedButton",
         [](LogForm &f) {
             f.m_parts.actions.requestMidiList();
             f.m_parts.windows.showSounds(SoundsPanel::Midis);
         }},
        {"MidisOffSpeedButton", [](LogForm &f) { f.stopMedia(false); }},
        // The room movie starts and stops on the main tick's next run.
        {"PlayVidSpeedButton", [](LogForm &f) { f.m_parts.ctx.tick.videoStartCountdown = 0; }},
        {"StopVidSpeedButton", [](LogForm &f) { f.m_parts.ctx.tick.videoStopCountdown = 0; }},
        {"MP3sSpeedButton", [](LogForm &f) { f.m_parts.windows.showSounds(SoundsPanel::Mp3s); }},
        {"GamesSpeedButton", [](LogForm &f) { f.m_parts.windows.showWindow(ToolWindow::Games); }},
        {"EditScriptsSpeedButton2", [](LogForm &f) { f.m_parts.windows.showWindow(ToolWindow::ScriptEditor); }},
        {"RadioSpeedButton", [](LogForm &f) { f.m_parts.windows.showSounds(SoundsPanel::Radio); }},
        {"HostConsoleSpeedButton", [](LogForm &) {}}, // hidden: there is no host console here
        {"TextMacrosSpeedButton", [](LogForm &f) { f.m_parts.windows.showSettingsPanel(SettingsPanel::TextMacros); }},
        {"TutorialsSpeedButton",
         [](LogForm &f) { f.openPage(WebPage::Tutorials, "** Going to the Qo tutorials web page."); }},
        {"QoHostsSpeedButton", [](LogForm &f) { f.openPage(WebPage::Hosts, "** Going to the Qo hosts web page."); }},
        {"CommandsSpeedButton", [](LogForm &f) { f.m_parts.mainChat.runTextCommand("'HELP ALL"); }},
        {"AboutSpeedButton", [](LogForm &f) { f.m_parts.windows.toggleAboutBox(); }},
    };
    // The table is static, so its lambdas capture nothing and receive the form as an argument;
    // that lets one table serve any LogForm. The names must match kMenus exactly, and an unknown
    // one runs off the end without effect.
    for (const auto &[button, run] : kCommands) {
        if (name == QLatin1String(button)) {
            run(*this);
            return;
        }
    }
}

void LogForm::appendLogLine(const shell::LogLine &line)
{
    // A cursor of its own does the writing, so the widget's cursor, which holds the user's
    // selection, is not used for it.
    QTextCursor c(m_log->document());
    c.movePosition(QTextCursor::End);
    // An empty document already contains one block; inserting another would leave a blank line at
    // the top, also after the log was cleared.
    if (!m_log->document()->isEmpty())
        c.insertBlock();
    QTextCharFormat base;
    if (line.colour)
        base.setForeground(toColor(*line.colour));
    for (const shell::LogSpan &span : line.spans) {
        const QString text = text::fromWire(span.text);
        QTextCharFormat f;
        if (span.style == shell::SpanStyle::Link) {
            f.setForeground(toColor(shell::kLinkRed));
            f.setFontUnderline(true);
            // These spans get the look of a link but no anchor. A click on one is handled as a
            // word, through eventFilter() and clickWord().
            c.insertText(text, f);
            continue;
        }
        // The colour of the line applies to Line spans only; a span of another style starts from
        // the default format.
        if (span.style == shell::SpanStyle::Line)
            f = base;
        if (span.style == shell::SpanStyle::RoomScript) {
            f.setForeground(toColor(shell::kRoomScriptTeal));
            f.setFontItalic(true);
        }
        // Our own detection stands in for the rich edit's: web and mail addresses become anchors.
        qsizetype at = 0;
        // `at` marks the end of what has been written. For a text of 20 characters with a link at
        // 4 of length 10, this inserts 0 to 3 plainly, 4 to 13 as an anchor and, after the loop,
        // 14 to 19. The links must therefore come in ascending order without overlap.
        for (const DetectedLink &l : detectWebLinks(text)) {
            c.insertText(text.mid(at, l.start - at), f);
            // Starting from the span's format keeps the italics of room script text, while colour
            // and underline are replaced.
            QTextCharFormat a = f;
            a.setAnchor(true);
            a.setAnchorHref(text.mid(l.start, l.length));
            a.setFontUnderline(true);
            a.setForeground(QColor(0, 0, 255));
            c.insertText(text.mid(l.start, l.length), a);
            at = l.start + l.length;
        }
        c.insertText(text.mid(at), f);
    }
}

// appendLogLine() does not scroll, so this is a separate step after adding lines. While
// logScrollHeld is set the view stays where the reader left it.
void LogForm::scrollLogToEnd()
{
    if (!logScrollHeld)
        m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->maximum());
}

QString LogForm::wordAt(const QPoint &viewportPos) const
{
    // cursorForPosition() picks the nearest character, so even a point beside or below the text
    // yields a position; an empty block gives no word.
    const QTextCursor c = m_log->cursorForPosition(viewportPos);
    const QTextBlock block = c.block();
    if (!block.isValid() || block.text().isEmpty())
        return {};
    return wordAtPosition(block.text(), c.positionInBlock());
}

void LogForm::clickWord(const QString &word)
{
    // One word can stand for several clicks, which are carried out in the order given; a word that
    // is no link yields none.
    for (const LinkClick &click : linkClicks(word)) {
        switch (click.kind) {
        case LinkClick::DispatchServer:
            // Set before followLink() below, so that the flag is already in place when the
            // connection goes down.
            m_parts.ctx.session.disconnectExpected = true; // the server change is no loss
            [[fallthrough]];
        case LinkClick::Dispatch:
            m_parts.actions.followLink(text::toWire(click.target));
            break;
        case LinkClick::OpenWeb:
            openWeb(click.target);
            break;
        case LinkClick::OpenReadme: {
            const QString readme = QDir::current().filePath(QString::fromLatin1(names::kReadmeFile));
            // Without the file the click has no effect and nothing is reported.
            if (QFile::exists(readme))
                openLocalFile(readme);
            break;
        }
        }
    }
}

void LogForm::openDetectedLink(const QString &link)
{
    // The question comes only when the setting asks for it. A "no" puts the address on the
    // clipboard instead, so it is still at hand; with the setting off the link opens at once.
    if (m_parts.settings.checked(Setting::AskAboutURLs) && !m_parts.prompts.askYesNo(visitQuestion(link))) {
        QApplication::clipboard()->setText(beforeFirstBlank(link));
        return;
    }
    openWeb(link);
}

void LogForm::toggleTextBox()
{
    // The window grows or shrinks by the input's height; the log keeps its own.
    const int h = toggledLogHeight(height(), m_log->y(), m_log->height());
    // A greater height means that the box is being opened. The flag is set before resize(),
    // because the resize event lays the children out with it.
    m_textBoxOpen = h > height();
    resize(width(), h);
    // Needed as well as the resize event: that one does not come at once while the window is
    // hidden, nor when the size does not change.
    layoutChildren();
}

// Handles input for the log, the text box and the menu buttons. Returning true swallows the event;
// all the others continue to the widget, which keeps selecting and scrolling in the log working.
bool LogForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_log->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const auto *me = static_cast<QMouseEvent *>(event);
            m_log->viewport()->setCursor(wantsHandCursor(wordAt(me->position().toPoint())) ? Qt::PointingHandCursor
                                                                                           : Qt::IBeamCursor);
        } else if (event->type() == QEvent::MouseButtonPress) {
            showMenuPanel(0);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto *me = static_cast<QMouseEvent *>(event);
            // Releasing the button after dragging out a selection must not follow a link, so only
            // a left click that selected nothing counts.
            if (me->button() == Qt::LeftButton && !m_log->textCursor().hasSelection())
                clickWord(wordAt(me->position().toPoint()));
        }
    } else if (watched == m_log && event->type() == QEvent::KeyPress) {
        // Typing into the log types into the main chat line.
        const auto *ke = static_cast<QKeyEvent *>(event);
        const shell::ChatInput &in = m_parts.chatInput;
        // With a modifier down the key stays with the log, so keyboard copying still works there.
        const bool held = in.altDown || in.ctrlDown || in.shiftDown;
        // Arrow keys carry no text and Backspace no printable character, so neither is passed on.
        // The test for empty text has to come before the access to its first character.
        if (!held && !ke->text().isEmpty() && ke->text()[0].isPrint()) {
            m_parts.mainChat.typeIntoMainChat(ke->text());
            return true;
        }
    } else if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            // The main line's handler adds the line to the history: it is added once.
            const QByteArray line = text::toWire(m_edit->text());
            // An empty line is not entered, but the key is consumed all the same.
            if (!line.isEmpty())
                m_parts.mainChat.enterLine(line);
            m_edit->clear();
            return true;
        }
    } else if (watched == m_edit && event->type() == QEvent::KeyRelease) {
        const auto *ke = static_cast<QKeyEvent *>(event);
        // Only Up and Down are translated; any other key is passed as 0, along with its modifiers.
        const int vk = ke->key() == Qt::Key_Up ? shell::kKeyUp : ke->key() == Qt::Key_Down ? shell::kKeyDown : 0;
        const Qt::KeyboardModifiers mods = ke->modifiers();
        // No result leaves the input untouched. Otherwise the returned line replaces what was
        // typed, with the cursor at its end and nothing selected.
        if (auto shown = logInputKeyUp(m_parts.chatInput, vk, mods & Qt::ShiftModifier, mods & Qt::ControlModifier,
                                       mods & Qt::AltModifier)) {
            m_edit->setText(text::fromWire(*shown));
            m_edit->end(false);
        }
    } else if (event->type() == QEvent::Enter) {
        for (int n = 1; n <= kMenuPanels; ++n) {
            if (watched == m_menuButtons[std::size_t(n - 1)]) {
                // hover() updates the menu state for the button entered, and the panel is then
                // taken from openPanel() rather than from n, so m_menu decides whether hovering
                // opens anything.
                m_menu.hover(n);
                showMenuPanel(m_menu.openPanel());
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qo::tools::ui
