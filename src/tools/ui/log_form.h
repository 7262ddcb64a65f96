// SPDX-License-Identifier: GPL-3.0-or-later
// The log window: the chat log (a read-only QTextBrowser with the client's own link detection),
// the menu bar of nine buttons with their drop-down panels, eight task buttons and a second chat
// input line. It is the chat log writer's sink. What its commands reach in other windows and
// subsystems lies behind the interfaces of tools/log_window_actions.h.
// Above the log sits the staff strip: named actions that only the server's powers answers show.
#pragma once

#include "connection/staff_tags.h"
#include "shell/chat_input.h"
#include "shell/chat_log_writer.h"
#include "shell/ui/log_window.h"
#include "tools/log_window_actions.h"
#include "tools/log_window_model.h"

#include <QHash>

#include <array>

class QAction;
class QFrame;
class QLineEdit;
class QTextBrowser;
class QToolButton;

namespace qo {
class Prompts;
class SettingsStore;
} // namespace qo
namespace qo::connection {
struct ClientContext;
}

namespace qo::tools::ui {

class StaffStrip;

// What the log window works with, all owned by the client and outliving the window.
struct LogFormParts {
    connection::ClientContext &ctx;  // session, my user, the writer, the tick's video countdowns
    SettingsStore &settings;         // the live settings it reads and changes (shownames, LOGW, LOGH)
    shell::ChatLogWriter &log;       // its own lines and the last link
    shell::ChatInput &chatInput;     // the history shared with the main chat line
    Prompts &prompts;                // Yes/No questions and the save dialog
    MainChatLine &mainChat;
    ToolWindows &windows;
    LogWindowActions &actions;
};

class LogForm : public shell::ui::LogWindow {
    Q_OBJECT
public:
    // `separate`: the settings file asks for a top-level log window of its own.
    LogForm(QWidget *mainWindow, bool separate, LogFormParts parts);

    // The chat log writer's sink.
    void appendLogLine(const shell::LogLine &line) override;
    void scrollLogToEnd() override;

    // What the window creation and the start-up ask of the window.
    void setTaskButtonCaption(int button, const QString &caption) override;
    void setLogLook(const QFont &font, const QColor &background, const QColor &text) override;
    void hideStaffIcons() override;
    void restoreSavedSize() override;

    QTextBrowser *logRichEdit() const { return m_log; }
    QLineEdit *chatEdit() const { return m_edit; }
    // Any menu or panel button by its object name (tests and the caption file's targets).
    QToolButton *button(const QString &name) const { return m_buttons.value(name); }
    QToolButton *taskButton(int n) const; // TaskSpeedButton1..8; nullptr for any other number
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
    // A new connection: the bands disabled and hidden, the icons hidden, and the BRB, BYE and
    // HIDE toggles off.
    void resetStaffControls();
    // ByeModeActive: the BYE toggle's state, which the good-bye mode also sets.
    bool *byeModeActive() { return &m_toggles[static_cast<std::size_t>(Toggle::Bye)]; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    enum class Toggle { Brb, Bye, Hide };

    void buildMenu();
    void buildStaffStrip();
    void showLogPopup(const QPoint &globalPos);
    void panelCommand(const QString &name);
    void runTask(TaskAction action);
    void chatLine(const QByteArray &text);
    bool openWeb(const QString &link);
    void openLocalFile(const QString &path);
    void openPage(WebPage page, const char *line);
    void saveLog();
    void copyLogToNotepad();
    void clearLog();
    void toggle(Toggle which);
    void sendMyZ(bool up);
    void stopMedia(bool wav);
    QString wordAt(const QPoint &viewportPos) const;
    void layoutChildren();

    LogFormParts m_parts;
    bool m_separate = false;
    bool m_sizeRestored = false; // from then on the window's size is kept in LOGW and LOGH
    std::array<bool, 3> m_toggles{}; // BrbActive, ByeModeActive, HideActive
    MenuPanels m_menu;
    std::array<QToolButton *, kMenuPanels> m_menuButtons{};
    std::array<QFrame *, kMenuPanels> m_panels{};
    QHash<QString, QToolButton *> m_buttons;
    StaffStrip *m_staffStrip = nullptr;
    QTextBrowser *m_log = nullptr;
    QWidget *m_textBoxPanel = nullptr;
    QLineEdit *m_edit = nullptr;
    QToolButton *m_openTextBox = nullptr;
    bool m_textBoxOpen = true;
};

} // namespace qo::tools::ui
