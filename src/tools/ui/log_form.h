// SPDX-License-Identifier: GPL-3.0-or-later
// The log window: the chat log (a read-only QTextBrowser with the client's own link detection),
// the menu bar of nine buttons with their drop-down panels, eight task buttons and a second chat
// input line. It is the chat log writer's sink; everything its commands reach lies behind hooks.
// Above the log sits the staff strip: named actions that only the server's powers answers show.
#pragma once

#include "connection/staff_tags.h"
#include "shell/chat_input.h"
#include "shell/chat_log_writer.h"
#include "tools/log_window_model.h"

#include <QHash>
#include <QWidget>

#include <array>
#include <functional>

class QAction;
class QFrame;
class QLineEdit;
class QToolBar;
class QTextBrowser;
class QToolButton;

namespace qo::tools::ui {

struct LogFormHooks {
    shell::ChatInput *chatInput = nullptr;                 // the shared history
    ChatLog *chat = nullptr;                               // AddChatLine, for the window's own lines
    std::function<void(const QByteArray &line)> enterLine; // the main chat line's Enter with this text
    std::function<void(const QByteArray &command)> runTextCommand; // e.g. "'HELP ALL", keeping the main line's text
    std::function<void(const QString &buttonName)> command; // panel commands that open other windows
    std::function<void(const QString &typed)> typeIntoMainChat; // appended to the main chat line, which takes the focus
    std::function<void(TaskAction)> task;
    std::function<int(int button)> taskGauge;              // TaskBar1..8 position, read afresh
    std::function<bool(const QByteArray &link)> dispatchUrl;
    std::function<void()> expectDisconnect;                // DisconnectExpected := "True"
    std::function<bool()> askAboutUrls;                    // AskAboutURLs
    std::function<QByteArray()> lastLogLink;
    std::function<void(const QByteArray &)> setLastLogLink;
    std::function<QString(const QString &key)> webAddress; // "home", "wiki", "group", "tutorials", "hosts"
    std::function<bool(const QUrl &)> openUrl;             // QDesktopServices::openUrl by default
    std::function<bool(const QString &question)> askYesNo; // QMessageBox by default
    QString appDir;                                        // with a trailing "/"
    std::function<void()> showAdminWindow;                 // the server administration window
    std::function<void()> showStaffDialog;                 // the staff sign-on dialog
};

class LogForm : public QWidget, public shell::ChatLogSink {
    Q_OBJECT
public:
    // `separate`: the settings file asks for a top-level log window of its own.
    LogForm(QWidget *mainWindow, bool separate, LogFormHooks hooks = {});

    void appendLogLine(const shell::LogLine &line) override;
    void scrollLogToEnd() override;

    LogFormHooks &hooks() { return m_hooks; }
    QTextBrowser *logRichEdit() const { return m_log; }
    QLineEdit *chatEdit() const { return m_edit; }
    QToolButton *button(const QString &name) const { return m_buttons.value(name); }
    QFrame *panel(int n) const { return m_panels[std::size_t(n - 1)]; }
    const MenuPanels &menuPanels() const { return m_menu; }
    bool separate() const { return m_separate; }
    bool logScrollHeld = false;

    void showMenuPanel(int n);
    // The sounds panel's height: its buttons keep their places, so a lower panel hides the last.
    void setSoundsPanelHeight(int height);
    void runTaskButton(int n);
    // The log's word click and the rich edit's detected-link click, callable without a mouse.
    void clickWord(const QString &word);
    void openDetectedLink(const QString &link);
    void goWeb();
    void toggleTextBox();

    // The staff strip's actions by name: "ToolBandB", "AdminIcon", "AuthorIcon",
    // "RoomMoveToolBand" and the sign-on icon "ToolBandCop"; nullptr for any other name.
    QAction *staffAction(const QString &name) const;
    // A powers answer: the bands are enabled and shown, the icons shown. Nothing hides them again
    // but resetStaffControls.
    void enableStaffControl(connection::StaffControl control);
    // A new connection: the bands disabled and hidden, the icons hidden.
    void resetStaffControls();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void buildMenu();
    void buildStaffStrip();
    void showLogPopup(const QPoint &globalPos);
    void panelCommand(const QString &name);
    void chatLine(const QByteArray &text);
    bool openWeb(const QString &link);
    QString wordAt(const QPoint &viewportPos) const;
    void layoutChildren();

    LogFormHooks m_hooks;
    bool m_separate = false;
    MenuPanels m_menu;
    std::array<QToolButton *, kMenuPanels> m_menuButtons{};
    std::array<QFrame *, kMenuPanels> m_panels{};
    QHash<QString, QToolButton *> m_buttons;
    QToolBar *m_staffStrip = nullptr;
    QHash<QString, QAction *> m_staffActions;
    QTextBrowser *m_log = nullptr;
    QWidget *m_textBoxPanel = nullptr;
    QLineEdit *m_edit = nullptr;
    QToolButton *m_openTextBox = nullptr;
    bool m_textBoxOpen = true;
};

} // namespace qo::tools::ui
