// SPDX-License-Identifier: GPL-3.0-or-later
// The log window's controls, its chat-log sink and its menu commands.
#include "tools/ui/log_form.h"

#include "common/text_codec.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QFontDialog>
#include <QMenu>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qo::tools::ui {

namespace {

struct Command {
    const char *name;
    const char *caption;
};

struct Menu {
    const char *name;
    const char *caption;
    std::initializer_list<Command> commands;
};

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

constexpr int kLogTop = 37;
constexpr int kMenuButtonWidth = 64;
constexpr int kStaffStripTop = 21;

struct StaffTool {
    const char *name;
    const char *caption;
    const char *hint;
};

// The staff strip in its order; the hints are the caption file's built-in texts.
constexpr StaffTool kStaffTools[] = {
    {"AdminIcon", "Admin", "Administer The Server."},
    {"AuthorIcon", "Author", "Room Editor."},
    {"ToolBandB", "Badge", "Change Badge."},
    {"RoomMoveToolBand", "Move Room", ""},
    {"ToolBandCop", "Sign On", ""},
};

QColor toColor(shell::Rgb c)
{
    return QColor(c.r, c.g, c.b);
}

} // namespace

LogForm::LogForm(QWidget *mainWindow, bool separate, LogFormHooks hooks)
    : QWidget(separate ? nullptr : mainWindow,
              separate ? Qt::Window : Qt::Tool | Qt::WindowStaysOnTopHint),
      m_hooks(std::move(hooks)), m_separate(separate)
{
    setObjectName(QStringLiteral("LogForm"));
    setWindowTitle(QStringLiteral("Log"));
    resize(520, 400);

    m_log = new QTextBrowser(this);
    m_log->setObjectName(QStringLiteral("LogRichEdit"));
    m_log->setOpenLinks(false);
    m_log->setReadOnly(true);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_log->viewport()->installEventFilter(this);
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

    buildMenu();
    buildStaffStrip();
    showMenuPanel(0);
    layoutChildren();

    m_log->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_log, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        showLogPopup(m_log->mapToGlobal(at));
    });

    // The four fixed lines the log starts with; their addresses are settings of the deployment.
    if (m_hooks.webAddress) {
        const std::pair<const char *, const char *> intro[] = {
            {"Qo tutorials: ", "tutorials"}, {"Qo wiki: ", "wiki"}, {"Qo group: ", "group"}, {"Qo hosts: ", "hosts"}};
        for (const auto &[text, key] : intro)
            appendLogLine(shell::styleLogLine(QByteArray(text) + text::toWire(m_hooks.webAddress(QString::fromLatin1(key))),
                                              std::nullopt));
    }
}

void LogForm::showLogPopup(const QPoint &globalPos)
{
    showMenuPanel(0);
    QMenu menu(this);
    menu.addAction(QStringLiteral("Save"), this, [this] { panelCommand(QStringLiteral("SaveLogSpeedButton")); });
    menu.addAction(QStringLiteral("Copy"), this, [this] { m_log->copy(); });
    menu.addAction(QStringLiteral("Clear"), this, [this] { panelCommand(QStringLiteral("ClearLogSpeedButton2")); });
    menu.addAction(QStringLiteral("Copy Log To Notepad"), this, [this] {
        QDir().mkpath(m_hooks.appDir + QStringLiteral("cache"));
        const QString path = m_hooks.appDir + QStringLiteral("cache/log.txt");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            chatLine("Error saving the log: " + f.errorString().toUtf8());
            return;
        }
        f.write(text::toWire(m_log->toPlainText()).replace("\n", "\r\n"));
        f.close();
        const QUrl url = QUrl::fromLocalFile(path);
        m_hooks.openUrl ? m_hooks.openUrl(url) : QDesktopServices::openUrl(url);
    });
    menu.addAction(QStringLiteral("Set Log Font"), this, [this] {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, m_log->font(), this);
        if (ok)
            m_log->setFont(font);
    });
    menu.addAction(QStringLiteral("Set Log Color"), this, [this] {
        const QColor c = QColorDialog::getColor(m_log->palette().color(QPalette::Base), this);
        if (c.isValid()) {
            QPalette p = m_log->palette();
            p.setColor(QPalette::Base, c);
            m_log->setPalette(p);
        }
    });
    menu.addAction(QStringLiteral("Set Friends Colors"), this, [this] {
        if (m_hooks.command)
            m_hooks.command(QStringLiteral("FriendsListSpeedButton"));
    });
    menu.addAction(QStringLiteral("About Qo"), this, [this] {
        if (m_hooks.command)
            m_hooks.command(QStringLiteral("AboutSpeedButton"));
    });
    menu.addAction(QStringLiteral("Qo Commands List"), this, [this] {
        if (m_hooks.runTextCommand)
            m_hooks.runTextCommand("'HELP ALL");
    });
    menu.exec(globalPos);
}

void LogForm::buildMenu()
{
    for (int n = 1; n <= kMenuPanels; ++n) {
        const Menu &m = kMenus[n - 1];
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(m.name));
        b->setText(QString::fromLatin1(m.caption));
        b->setGeometry((n - 1) * kMenuButtonWidth, 0, kMenuButtonWidth, 20);
        b->installEventFilter(this);
        connect(b, &QToolButton::clicked, this, [this, n] { showMenuPanel(n); });
        m_menuButtons[std::size_t(n - 1)] = b;
        m_buttons.insert(b->objectName(), b);

        auto *panel = new QFrame(this);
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
            const QString name = cb->objectName();
            connect(cb, &QToolButton::clicked, this, [this, name] { panelCommand(name); });
            m_buttons.insert(name, cb);
        }
        panel->adjustSize();
        panel->move((n - 1) * kMenuButtonWidth, kPanelClosedTop);
        m_panels[std::size_t(n - 1)] = panel;
    }
    m_buttons.value(QStringLiteral("HostConsoleSpeedButton"))->setVisible(false); // no host console here
}

void LogForm::buildStaffStrip()
{
    m_staffStrip = new QToolBar(this);
    m_staffStrip->setObjectName(QStringLiteral("StaffToolBar"));
    m_staffStrip->setIconSize(QSize(16, 16));
    m_staffStrip->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const StaffTool &t : kStaffTools) {
        QAction *a = m_staffStrip->addAction(QString::fromLatin1(t.caption));
        a->setObjectName(QString::fromLatin1(t.name));
        a->setToolTip(QString::fromLatin1(t.hint));
        m_staffActions.insert(a->objectName(), a);
    }
    connect(m_staffActions.value(QStringLiteral("AdminIcon")), &QAction::triggered, this, [this] {
        showMenuPanel(0);
        if (m_staffActions.value(QStringLiteral("AdminIcon"))->isVisible() && m_hooks.showAdminWindow)
            m_hooks.showAdminWindow();
    });
    connect(m_staffActions.value(QStringLiteral("ToolBandCop")), &QAction::triggered, this, [this] {
        if (m_hooks.showStaffDialog)
            m_hooks.showStaffDialog();
    });
    resetStaffControls();
}

QAction *LogForm::staffAction(const QString &name) const
{
    return m_staffActions.value(name);
}

void LogForm::enableStaffControl(connection::StaffControl control)
{
    auto on = [this](const char *name, bool enable) {
        QAction *a = m_staffActions.value(QString::fromLatin1(name));
        if (enable)
            a->setEnabled(true);
        a->setVisible(true);
    };
    switch (control) {
    case connection::StaffControl::ToolBandB: on("ToolBandB", true); break;
    case connection::StaffControl::AdminIcon: on("AdminIcon", false); break;
    case connection::StaffControl::AuthorIcon: on("AuthorIcon", false); break;
    case connection::StaffControl::RoomMoveToolBand: on("RoomMoveToolBand", true); break;
    case connection::StaffControl::ModerationMenus: break; // the user menus, not this window
    }
}

void LogForm::resetStaffControls()
{
    for (const char *band : {"ToolBandB", "RoomMoveToolBand"}) {
        QAction *a = m_staffActions.value(QString::fromLatin1(band));
        a->setEnabled(false);
        a->setVisible(false);
    }
    for (const char *icon : {"AdminIcon", "AuthorIcon"})
        m_staffActions.value(QString::fromLatin1(icon))->setVisible(false);
}

void LogForm::layoutChildren()
{
    const int boxTop = height() - kLogTextBoxHeight;
    m_textBoxPanel->setGeometry(0, boxTop, width() - 16, kLogTextBoxHeight);
    m_textBoxPanel->setVisible(m_textBoxOpen);
    m_openTextBox->move(width() - 15, height() - 20);
    m_log->setGeometry(0, kLogTop, width(), std::max(40, height() - kLogTop - (m_textBoxOpen ? kLogTextBoxHeight + 4 : 0)));
    m_staffStrip->setGeometry(0, kStaffStripTop, width(), kLogTop - kStaffStripTop);
    for (QFrame *p : m_panels)
        p->raise();
}

void LogForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void LogForm::mousePressEvent(QMouseEvent *event)
{
    showMenuPanel(0); // FormClick
    QWidget::mousePressEvent(event);
}

void LogForm::showMenuPanel(int n)
{
    m_menu.show(n);
    for (int i = 1; i <= kMenuPanels; ++i)
        m_panels[std::size_t(i - 1)]->move(m_panels[std::size_t(i - 1)]->x(), m_menu.top(i));
}

void LogForm::setSoundsPanelHeight(int height)
{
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
    if (m_hooks.chat)
        m_hooks.chat->addChatLine(text);
}

bool LogForm::openWeb(const QString &link)
{
    const std::optional<QUrl> url = safeWebUrl(link);
    if (!url) {
        chatLine("** Not opened: only web and mail addresses open from the log.");
        return false;
    }
    return m_hooks.openUrl ? m_hooks.openUrl(*url) : QDesktopServices::openUrl(*url);
}

void LogForm::runTaskButton(int n)
{
    showMenuPanel(0);
    const int gauge = m_hooks.taskGauge ? m_hooks.taskGauge(n) : n;
    if (const std::optional<TaskAction> a = taskAction(gauge); a && m_hooks.task)
        m_hooks.task(*a);
}

void LogForm::goWeb()
{
    const QByteArray link = m_hooks.lastLogLink ? m_hooks.lastLogLink() : QByteArray();
    const QByteArray cut = text::toWire(beforeFirstBlank(text::fromWire(link)));
    if (m_hooks.setLastLogLink)
        m_hooks.setLastLogLink(cut);
    if (cut.isEmpty())
        return;
    chatLine("** Going to: " + cut);
    const QString target = text::fromWire(cut);
    const QString lower = target.toLower();
    if (lower.startsWith(QLatin1String("qoc:")) || lower.startsWith(QLatin1String("rm:"))
        || lower.startsWith(QLatin1String("prop:"))) {
        if (m_hooks.dispatchUrl)
            m_hooks.dispatchUrl(cut);
        return;
    }
    openWeb(target);
}

void LogForm::panelCommand(const QString &name)
{
    showMenuPanel(0);
    auto web = [this](const char *line, const char *key) {
        chatLine(line);
        if (m_hooks.webAddress)
            openWeb(m_hooks.webAddress(QString::fromLatin1(key)));
    };
    if (name.startsWith(QLatin1String("TaskSpeedButton"))) {
        runTaskButton(name.mid(15).toInt());
    } else if (name == QLatin1String("ClearLogSpeedButton2")) {
        const bool yes = m_hooks.askYesNo ? m_hooks.askYesNo(QStringLiteral("Are you sure you want to clear the log?"))
                                          : QMessageBox::question(this, windowTitle(),
                                                                  QStringLiteral("Are you sure you want to clear the log?"))
                                                == QMessageBox::Yes;
        if (yes)
            m_log->clear();
    } else if (name == QLatin1String("CopyLogSpeedButton2")) {
        m_log->copy();
    } else if (name == QLatin1String("SaveLogSpeedButton")) {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Log"), m_hooks.appDir,
                                                          QStringLiteral("Log Files (*.txt)"));
        if (!path.isEmpty()) {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(text::toWire(m_log->toPlainText()).replace("\n", "\r\n"));
            else
                chatLine("Error saving the log: " + f.errorString().toUtf8());
        }
    } else if (name == QLatin1String("GoWebSpeedButton")) {
        goWeb();
    } else if (name == QLatin1String("GoWWWSpeedButton")) {
        web("** Going to the Qo home page.", "home");
    } else if (name == QLatin1String("GoWikiSpeedButton")) {
        web("** Going to the Qo wiki.", "wiki");
    } else if (name == QLatin1String("GoGroupSpeedButton")) {
        web("** Going to the Qo group.", "group");
    } else if (name == QLatin1String("TutorialsSpeedButton")) {
        web("** Going to the Qo tutorials web page.", "tutorials");
    } else if (name == QLatin1String("QoHostsSpeedButton")) {
        web("** Going to the Qo hosts web page.", "hosts");
    } else if (name == QLatin1String("CommandsSpeedButton")) {
        if (m_hooks.runTextCommand)
            m_hooks.runTextCommand("'HELP ALL");
    } else if (m_hooks.command) {
        m_hooks.command(name); // windows and actions of other Parts
    }
}

void LogForm::appendLogLine(const shell::LogLine &line)
{
    QTextCursor c(m_log->document());
    c.movePosition(QTextCursor::End);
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
            c.insertText(text, f);
            continue;
        }
        if (span.style == shell::SpanStyle::Line)
            f = base;
        // Our own detection stands in for the rich edit's: web and mail addresses become anchors.
        qsizetype at = 0;
        for (const DetectedLink &l : detectWebLinks(text)) {
            c.insertText(text.mid(at, l.start - at), f);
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

void LogForm::scrollLogToEnd()
{
    if (!logScrollHeld)
        m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->maximum());
}

QString LogForm::wordAt(const QPoint &viewportPos) const
{
    const QTextCursor c = m_log->cursorForPosition(viewportPos);
    const QTextBlock block = c.block();
    if (!block.isValid() || block.text().isEmpty())
        return {};
    return wordAtPosition(block.text(), c.positionInBlock());
}

void LogForm::clickWord(const QString &word)
{
    for (const LinkClick &click : linkClicks(word)) {
        switch (click.kind) {
        case LinkClick::DispatchServer:
            if (m_hooks.expectDisconnect)
                m_hooks.expectDisconnect();
            [[fallthrough]];
        case LinkClick::Dispatch:
            if (m_hooks.dispatchUrl)
                m_hooks.dispatchUrl(text::toWire(click.target));
            break;
        case LinkClick::OpenWeb:
            openWeb(click.target);
            break;
        case LinkClick::OpenReadme: {
            const QString readme = m_hooks.appDir + QStringLiteral("QoReadme.txt");
            if (QFile::exists(readme)) {
                const QUrl url = QUrl::fromLocalFile(readme);
                m_hooks.openUrl ? m_hooks.openUrl(url) : QDesktopServices::openUrl(url);
            }
            break;
        }
        }
    }
}

void LogForm::openDetectedLink(const QString &link)
{
    if (m_hooks.askAboutUrls && m_hooks.askAboutUrls()) {
        const QString q = visitQuestion(link);
        const bool yes = m_hooks.askYesNo ? m_hooks.askYesNo(q)
                                          : QMessageBox::question(this, windowTitle(), q) == QMessageBox::Yes;
        if (!yes) {
            QApplication::clipboard()->setText(beforeFirstBlank(link));
            return;
        }
    }
    openWeb(link);
}

void LogForm::toggleTextBox()
{
    // The window grows or shrinks by the input's height; the log keeps its own.
    const int h = toggledLogHeight(height(), m_log->y(), m_log->height());
    m_textBoxOpen = h > height();
    resize(width(), h);
    layoutChildren();
}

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
            if (me->button() == Qt::LeftButton && !m_log->textCursor().hasSelection())
                clickWord(wordAt(me->position().toPoint()));
        }
    } else if (watched == m_log && event->type() == QEvent::KeyPress) {
        // Typing into the log types into the main chat line.
        const auto *ke = static_cast<QKeyEvent *>(event);
        shell::ChatInput *in = m_hooks.chatInput;
        const bool held = in && (in->altDown || in->ctrlDown || in->shiftDown);
        if (!held && !ke->text().isEmpty() && ke->text()[0].isPrint() && m_hooks.typeIntoMainChat) {
            m_hooks.typeIntoMainChat(ke->text());
            return true;
        }
    } else if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            // The main line's handler adds the line to the history: it is added once.
            const QByteArray line = text::toWire(m_edit->text());
            if (m_hooks.enterLine && !line.isEmpty())
                m_hooks.enterLine(line);
            m_edit->clear();
            return true;
        }
    } else if (watched == m_edit && event->type() == QEvent::KeyRelease && m_hooks.chatInput) {
        const auto *ke = static_cast<QKeyEvent *>(event);
        const int vk = ke->key() == Qt::Key_Up ? shell::kKeyUp : ke->key() == Qt::Key_Down ? shell::kKeyDown : 0;
        const Qt::KeyboardModifiers mods = ke->modifiers();
        if (auto shown = logInputKeyUp(*m_hooks.chatInput, vk, mods & Qt::ShiftModifier, mods & Qt::ControlModifier,
                                       mods & Qt::AltModifier)) {
            m_edit->setText(text::fromWire(*shown));
            m_edit->end(false);
        }
    } else if (event->type() == QEvent::Enter) {
        for (int n = 1; n <= kMenuPanels; ++n) {
            if (watched == m_menuButtons[std::size_t(n - 1)]) {
                m_menu.hover(n);
                showMenuPanel(m_menu.openPanel());
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qo::tools::ui
