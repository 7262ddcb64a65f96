// SPDX-License-Identifier: GPL-3.0-or-later
// The log window in the running client: the chat log writer's sink, its second chat line sharing
// the main line's input history, its menu and task buttons that open the other windows, its links
// and its staff strip.
#include "app/client_parts.h"
#include "app/install.h"
#include "app/link_router.h"
#include "app/log_window_control.h"
#include "app/not_available.h"
#include "app/props_window_control.h"
#include "app/room_media_control.h"
#include "app/staff.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/list_tags.h"
#include "room/mouse_input.h"
#include "shell/chat_input.h"
#include "shell/client_core.h"
#include "shell/main_controls.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/connect_form.h"
#include "shell/ui/main_window.h"
#include "shell/ui/main_window_controls.h"
#include "shell/ui/sounds_form.h"
#include "tools/ui/log_form.h"
#include "tools/ui/setup_form.h"

#include <QDesktopServices>
#include <QLineEdit>

namespace qo::app {

namespace {

// Carries out the log window's commands on the rest of the client: lines go to the chat input,
// window requests to the window table, links to the link router and list requests to the
// connection. LogWindowControl keeps no state of its own and reaches everything through the shared
// ClientParts. Chat commands run by sending an Enter key press with the text to the same chat
// input the log form is given. makeLogWindow creates the control first and then the form that
// calls it.
QLineEdit *mainChatLine(ClientParts &p)
{
    return p.windows && p.windows->mainWindow() ? p.windows->mainWindow()->chatLine() : nullptr;
}

// Accepts null, so callers can pass the result of a window lookup straight in.
void showAndRaise(QWidget *w)
{
    if (!w)
        return;
    w->show();
    w->raise();
}

// The object names of the tool windows that the window creation makes without a typed accessor.
const char *toolWindowName(tools::ToolWindow window)
{
    using tools::ToolWindow;
    // There is no default label, so a compiler with switch warnings enabled can point out an
    // enumerator that has no case.
    switch (window) {
    case ToolWindow::Buddies: return "BuddiesForm";
    case ToolWindow::PropSets: return "PropsForm";
    case ToolWindow::RoomList: return "RoomListForm";
    case ToolWindow::UserList: return "UserListForm";
    case ToolWindow::AvImporter: return "AVImporterForm";
    case ToolWindow::AvEditor: return "AVEditorForm";
    case ToolWindow::ScriptEditor: return "vseditor";
    case ToolWindow::Games: return "GamesForm";
    case ToolWindow::StaffDialog: return "AUthenticateForm";
    // These four have no name here because LogWindowControl::showWindow opens them by other routes
    // and never asks for one.
    case ToolWindow::Directory:
    case ToolWindow::Settings:
    case ToolWindow::AdminWindow:
    case ToolWindow::RoomEditor: break;
    }
    return nullptr;
}

} // namespace

// The line takes the place of whatever the main chat line held. Enter is pressed on a copy, and
// what that copy holds afterwards is written back, so the field shows the input's result and not
// the line as it was entered.
void LogWindowControl::enterLine(const QByteArray &line)
{
    QLineEdit *edit = mainChatLine(m_parts);
    if (!edit)
        return;
    edit->setText(text::fromWire(line));
    QByteArray text = line;
    m_parts.chatInput->keyPress(shell::kEnterKey, text);
    edit->setText(text::fromWire(text));
}

// Runs a command without disturbing a half-typed message: if the user has "hel" in the field,
// "hel" is there again afterwards, whatever the command did to it. Unlike enterLine, the command
// still runs when there is no chat line.
void LogWindowControl::runTextCommand(const QByteArray &command)
{
    QLineEdit *edit = mainChatLine(m_parts);
    const QString kept = edit ? edit->text() : QString();
    QByteArray text = command;
    m_parts.chatInput->keyPress(shell::kEnterKey, text);
    if (edit)
        edit->setText(kept);
}

void LogWindowControl::typeIntoMainChat(const QString &typed)
{
    QLineEdit *edit = mainChatLine(m_parts);
    if (!edit)
        return;
    edit->setText(edit->text() + typed);
    // Keyboard focus takes effect only in the active window, so the main window is activated along
    // with focusing the field. Further typing then continues there.
    edit->window()->activateWindow();
    edit->setFocus();
}

void LogWindowControl::showWindow(tools::ToolWindow window)
{
    // Dereferenced without a check, so window commands may arrive only once the windows exist.
    shell::ui::ClientWindows &windows = *m_parts.windows;
    switch (window) {
    case tools::ToolWindow::Directory:
        showAndRaise(windows.connectForm());
        return;
    case tools::ToolWindow::Settings:
        showAndRaise(windows.setupForm());
        return;
    case tools::ToolWindow::AdminWindow:
        showAdminWindow(m_parts);
        return;
    case tools::ToolWindow::RoomEditor:
        m_parts.roomEditor.open();
        return;
    // The remaining windows are found by object name; a new enumerator handled here also needs its
    // name in toolWindowName.
    default:
        showAndRaise(windows.window(toolWindowName(window)));
        return;
    }
}

void LogWindowControl::showSettingsPanel(tools::SettingsPanel panel)
{
    // The cast gives null both for a missing settings window and for one of another type, and
    // either way the request is dropped.
    auto *setup = qobject_cast<tools::ui::SetupForm *>(m_parts.windows->setupForm());
    if (!setup)
        return;
    showAndRaise(setup);
    switch (panel) {
    // Panels are opened by pressing the settings window's own buttons, named by their object
    // names, so a renamed button must be renamed here too.
    case tools::SettingsPanel::Profile:
        setup->pressPanelButton("SetupEditProfileButton");
        return;
    case tools::SettingsPanel::Friends:
        setup->pressPanelButton("FriendsSpeedButton");
        return;
    case tools::SettingsPanel::TextMacros:
        setup->pressPanelButton("TextMacrosSpeedButton");
        return;
    }
}

void LogWindowControl::showSounds(tools::SoundsPanel panel)
{
    using Mode = shell::ui::SoundsForm::Mode;
    // Each panel maps to one mode of the same window, and showMode alone is called, with no
    // separate show or raise.
    shell::ui::SoundsForm *sounds = m_parts.windows->soundsForm();
    if (!sounds)
        return;
    switch (panel) {
    case tools::SoundsPanel::Wavs: sounds->showMode(Mode::Wavs); return;
    case tools::SoundsPanel::Midis: sounds->showMode(Mode::Midis); return;
    case tools::SoundsPanel::Mp3s: sounds->showMode(Mode::Mp3s); return;
    case tools::SoundsPanel::Radio: sounds->showMode(Mode::Radio); return;
    }
}

void LogWindowControl::toggleAboutBox()
{
    if (m_parts.mainControls)
        m_parts.mainControls->toggleAboutBox();
    // The main window is activated even when there are no main controls to toggle the box.
    if (shell::ui::MainWindow *form1 = m_parts.windows->mainWindow())
        form1->activateWindow();
}

void LogWindowControl::followLink(const QByteArray &link)
{
    // Goes through the link router, so a server link changes server and other links go to the
    // room's dispatcher.
    m_parts.links->dispatchUrl(link);
}

void LogWindowControl::openUrl(const QUrl &url)
{
    // Hands the address to the desktop's own handler, bypassing the link router.
    QDesktopServices::openUrl(url);
}

void LogWindowControl::requestRoomList()
{
    m_parts.lists->sendListRooms();
}

void LogWindowControl::requestUserList()
{
    m_parts.lists->sendListUsers();
}

void LogWindowControl::requestSoundList()
{
    // A failed send is told to the user in the chat log, as no list will follow.
    if (!m_parts.core->connection().sendLine("[LISTSOUNDS]", {}))
        m_parts.chatLog.addChatLine(shell::kListSoundsError);
}

void LogWindowControl::requestMidiList()
{
    if (!m_parts.core->connection().sendLine("[LIST MIDIS]", {}))
        m_parts.chatLog.addChatLine(shell::kListMidisError);
}

void LogWindowControl::stopWav()
{
    m_parts.output.stopWav();
}

void LogWindowControl::stopMidi()
{
    m_parts.roomMedia->stopMidi();
}

void LogWindowControl::popOutAndBackIn()
{
    room::popOutAndBackIn(*m_parts.steps, *m_parts.roomChange);
}

void LogWindowControl::goNaked()
{
    m_parts.propsWindow->getNaked2Click();
}

void LogWindowControl::saveAvToPropSet()
{
    // Said only after a real save: nothing worn stores nothing.
    if (m_parts.propsWindow->putPropClick())
        m_parts.chatLog.addChatLine(shell::kAvSavedToPropSet);
}

shell::ui::LogWindow *makeLogWindow(ClientParts &p, QWidget *mainWindow, bool separate)
{
    // The control must exist before the form, which receives references to it. It is passed three
    // times because it implements three separate interfaces.
    p.logWindowControl = std::make_unique<LogWindowControl>(p);
    LogWindowControl &control = *p.logWindowControl;
    // Keeping the pointer in the parts lets other code reach the form directly, as
    // InputWindows::scrollLogToEnd does.
    p.logForm = new tools::ui::LogForm(
        mainWindow, separate,
        tools::ui::LogFormParts{*p.context, p.settings, p.chatLog, *p.chatInput, p.prompts(), control, control, control});
    return p.logForm;
}

} // namespace qo::app
