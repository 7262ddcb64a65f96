// SPDX-License-Identifier: GPL-3.0-or-later
// The log window in the running client: the chat log writer's sink, its second chat line sharing
// the main line's input history, its menu and task buttons that open the other windows, its links
// and its staff strip.
#include "app/client_parts.h"
#include "app/install.h"
#include "app/link_router.h"
#include "app/staff.h"
#include "common/text_codec.h"
#include "shell/chat_input.h"
#include "shell/client_core.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/form1.h"
#include "tools/log_window_model.h"
#include "tools/ui/log_form.h"

#include <QDir>
#include <QLineEdit>

namespace qo::app {

namespace {

// A task gauge position's window (log window task buttons).
const char *taskWindow(tools::TaskAction action)
{
    using tools::TaskAction;
    switch (action) {
    case TaskAction::Buddies: return "BuddiesForm";
    case TaskAction::PropSets: return "PropsForm";
    case TaskAction::RoomList: return "RoomListForm";
    case TaskAction::UsersList: return "UserListForm";
    case TaskAction::ImportAvs: return "AVImporterForm";
    case TaskAction::EditAvs: return "AVEditorForm";
    case TaskAction::Mp3s:
    case TaskAction::Wavs:
    case TaskAction::Midis: return "SoundsForm";
    case TaskAction::Settings: return "SetupForm";
    case TaskAction::EditScripts: return "vseditor";
    case TaskAction::Directory:
    case TaskAction::Pop: break;
    }
    return nullptr;
}

// The log window's menu commands that open another window.
struct CommandWindow {
    const char *button;
    const char *window;
};
constexpr CommandWindow kCommandWindows[] = {
    {"EditAVsSpeedButton", "AVEditorForm"},      {"EditAVsSpeedButton2", "AVEditorForm"},
    {"EditScriptsSpeedButton", "vseditor"},      {"EditScriptsSpeedButton2", "vseditor"},
    {"EditSettingsSpeedButton", "SetupForm"},    {"EditProfileSpeedButton", "UserProfileForm"},
    {"ImportAVsSpeedButton", "AVImporterForm"}, {"NamesSpeedButton", "NamedAVMacrosForm"},
    {"PropSetsSpeedButton", "PropsForm"},        {"BuddiesListSpeedButton", "BuddiesForm"},
    {"UsersListSpeedButton", "UserListForm"},    {"RoomsListSpeedButton", "RoomListForm"},
    {"ToursSpeedButton", "ToursForm"},           {"WAVsSpeedButton", "SoundsForm"},
    {"MidisSpeedButton", "SoundsForm"},          {"MP3sSpeedButton", "SoundsForm"},
    {"GamesSpeedButton", "GamesForm"},
};

void showWindow(ClientParts &p, const char *name)
{
    if (QWidget *w = name && p.windows ? p.windows->window(name) : nullptr) {
        w->show();
        w->raise();
    }
}

QLineEdit *mainChatLine(ClientParts &p)
{
    return p.windows && p.windows->form1() ? p.windows->form1()->edit1() : nullptr;
}

} // namespace

QWidget *makeLogWindow(ClientParts &p, QWidget *mainWindow, bool separate)
{
    tools::ui::LogFormHooks h;
    h.chatInput = p.chatInput.get();
    h.chat = &p.chatLog;
    h.enterLine = [&p](const QByteArray &line) {
        QLineEdit *edit = mainChatLine(p);
        if (!edit)
            return;
        edit->setText(text::fromWire(line));
        QByteArray text = line;
        p.chatInput->keyPress(shell::kEnterKey, text);
        edit->setText(text::fromWire(text));
    };
    h.runTextCommand = [&p](const QByteArray &command) {
        QLineEdit *edit = mainChatLine(p);
        const QString kept = edit ? edit->text() : QString();
        QByteArray text = command;
        p.chatInput->keyPress(shell::kEnterKey, text);
        if (edit)
            edit->setText(kept);
    };
    h.command = [&p](const QString &button) {
        for (const CommandWindow &c : kCommandWindows) {
            if (button == QLatin1String(c.button)) {
                showWindow(p, c.window);
                return;
            }
        }
    };
    h.task = [&p](tools::TaskAction action) { showWindow(p, taskWindow(action)); };
    h.taskGauge = [&p](int button) { return p.settings.number(numberedSetting(Setting::TaskBar1, button)); };
    h.dispatchUrl = [&p](const QByteArray &link) {
        p.links->dispatchUrl(link);
        return true;
    };
    h.expectDisconnect = [&p] { p.core->session().disconnectExpected = true; };
    h.askAboutUrls = [&p] { return p.settings.checked(Setting::AskAboutURLs); };
    h.lastLogLink = [&p] { return p.chatLog.lastLogLink(); };
    h.setLastLogLink = [&p](const QByteArray &link) { p.chatLog.setLastLogLink(link); };
    h.typeIntoMainChat = [&p](const QString &typed) {
        QLineEdit *edit = mainChatLine(p);
        if (!edit)
            return;
        edit->setText(edit->text() + typed);
        edit->setFocus();
    };
    h.appDir = QDir::currentPath() + QLatin1Char('/');
    h.showAdminWindow = [&p] { showAdminWindow(p); };
    h.showStaffDialog = [&p] { showWindow(p, "AUthenticateForm"); };
    p.logForm = new tools::ui::LogForm(mainWindow, separate, std::move(h));
    p.chatLog.hooks().sink = p.logForm;
    return p.logForm;
}

} // namespace qo::app
