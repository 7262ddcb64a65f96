// SPDX-License-Identifier: GPL-3.0-or-later
// The room input's windows and neighbours over the running client (see input_windows.h).
#include "app/input_windows.h"
#include "tools/ui/av_macro_strip.h"

#include "app/client_parts.h"
#include "app/link_router.h"
#include "app/not_available.h"
#include "app/rooms.h"
#include "app/settings_panels_control.h"
#include "common/text_codec.h"
#include "connection/list_tags.h"
#include "connection/paced_schedule.h"
#include "room/quick_blobs.h"
#include "room/room_history.h"
#include "room/ui/room_view_widget.h"
#include "room/user_menu_commands.h"
#include "room/spot_states.h"
#include "shell/client_core.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/connect_form.h"
#include "shell/ui/main_window.h"
#include "shell/ui/picture_button.h"
#include "tools/connect_model.h"
#include "tools/ui/log_form.h"
#include "tools/ui/setup_form.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

namespace qo::app {

namespace {

// Turns requests from the room's input into actions on the client's windows and on the parts that
// talk to the server or hold room state. Methods look their target up through the shared
// ClientParts at the moment of the call, so no window pointer is cached here and one created later
// is still found. The chat line methods do nothing while the main window is missing, whereas
// shown() reports a missing window. The spots, links, lists, roomChange and loader parts are used
// without a check, so they must be installed before input arrives.
QLineEdit *chatLineOf(const ClientParts &p)
{
    return p.windows && p.windows->mainWindow() ? p.windows->mainWindow()->chatLine() : nullptr;
}

} // namespace

// Reading also empties the line, so the caller holds the only copy and a second call returns an
// empty string. A missing chat line gives the same empty result.
QString InputWindows::takeText()
{
    QLineEdit *edit = chatLineOf(m_parts);
    if (!edit)
        return {};
    const QString text = edit->text();
    edit->clear();
    return text;
}

// setText replaces the whole line, so the old content is joined in front: "hel" followed by "lo"
// becomes "hello". It also leaves the cursor at the end.
void InputWindows::append(const QString &text)
{
    if (QLineEdit *edit = chatLineOf(m_parts))
        edit->setText(edit->text() + text);
}

bool InputWindows::focusedWithText() const
{
    const QLineEdit *edit = chatLineOf(m_parts);
    return edit && edit->hasFocus() && !edit->text().isEmpty();
}

void InputWindows::showWhisperImage(bool shown)
{
    if (m_parts.windows && m_parts.windows->mainWindow())
        m_parts.windows->mainWindow()->whisperImage()->setVisible(shown);
}

void InputWindows::showWhisperStatus()
{
    if (m_parts.transferDisplay)
        m_parts.transferDisplay->setStatus(room::kWhisperStatusText);
}

void InputWindows::focusKeyCapture()
{
    if (m_parts.windows && m_parts.windows->mainWindow())
        m_parts.windows->mainWindow()->joystickGrid()->setFocus();
}

void InputWindows::setSpotState(int spot, int state)
{
    m_parts.spots->setSpotState(spot, state);
}

void InputWindows::followLink(QByteArrayView url)
{
    m_parts.links->dispatchUrl(url);
}

// Returns null after reporting a missing window, so a caller that goes on to use the result must
// test it first.
QWidget *InputWindows::shown(const char *name)
{
    QWidget *w = m_parts.windows ? m_parts.windows->window(name) : nullptr;
    if (!w) {
        notAvailable(m_parts, QByteArray("the window ") + name);
        return nullptr;
    }
    w->show();
    // show() does not restack a window that is already visible; raise() brings it to the front.
    w->raise();
    return w;
}

void InputWindows::showWindow(room::ToolWindow window)
{
    shown(room::toolWindowName(window));
}

// Unlike shown(), a missing log window is passed over without a report.
void InputWindows::toggleLogWindow()
{
    if (QWidget *w = m_parts.windows ? m_parts.windows->logForm() : nullptr)
        w->setVisible(!w->isVisible());
}

void InputWindows::showSoundsWindow(std::span<const room::PanelPlace> panels)
{
    QWidget *sounds = shown("SoundsForm");
    if (!sounds)
        return;
    for (const room::PanelPlace &place : panels) {
        if (QWidget *panel = sounds->findChild<QWidget *>(QString::fromLatin1(place.panel)))
            panel->move(place.left, panel->y());
    }
}

void InputWindows::clickAvImport()
{
    QWidget *editor = m_parts.windows ? m_parts.windows->window("AVEditorForm") : nullptr;
    // The search also gives null for a child of that name that is not a button, which leads to the
    // same fallback as a missing editor.
    if (auto *import = editor ? editor->findChild<QAbstractButton *>(QStringLiteral("ImportSpeedButton")) : nullptr) {
        import->click();
        return;
    }
    // Without the editor's button the importer is shown directly, as the button would.
    shown("AVImporterForm");
}

void InputWindows::scrollLogToEnd()
{
    if (m_parts.logForm)
        m_parts.logForm->scrollLogToEnd();
}

void InputWindows::setMyName(const QByteArray &name)
{
    // The next sign-on reads the connect window's name; the favourites record keeps it.
    m_parts.shell.configRec.setUserName(name);
    if (m_parts.connect)
        m_parts.connect->fields.name = name;
    // The visible field needs decoded text, while the two stores above take the name's bytes as
    // they came.
    if (shell::ui::ConnectForm *form = m_parts.windows ? m_parts.windows->connectForm() : nullptr)
        form->nameEdit()->setText(text::fromWire(name));
}

void InputWindows::addToBuddies(QByteArrayView name, QByteArrayView ident3)
{
    // The buddies belong to the settings window, so without that window nothing is added.
    if (tools::ui::SetupForm *setup = m_parts.settingsPanels ? m_parts.settingsPanels->setupForm() : nullptr)
        room::addToBuddies(setup->buddies(), name, ident3, m_parts.chatLog);
}

void InputWindows::showAvMacroThumb(int n, const avatars::PropRec &prop)
{
    if (m_parts.avMacroStrip)
        m_parts.avMacroStrip->showMacro(n, &prop);
}

void InputWindows::requestRoomList()
{
    m_parts.lists->sendListRooms();
}

void InputWindows::requestUserList()
{
    m_parts.lists->sendListUsers();
}

void InputWindows::walkHistory(bool back)
{
    if (back)
        room::goBack(m_parts.history, *m_parts.roomChange);
    else
        room::goForward(m_parts.history, *m_parts.roomChange);
}

void InputWindows::goBack()
{
    walkHistory(true);
}

void InputWindows::goForward()
{
    walkHistory(false);
}

void InputWindows::removeRoomImage()
{
    // Before the view exists, the standard view size stands in for its real one.
    const QSize size = m_parts.view ? m_parts.view->size() : QSize(room::kViewWidth, room::kViewHeight);
    m_parts.pictures.roomImage = room::removedRoomImage(size, QDir::currentPath());
    // The new picture must be stored in pictures first, since this call is given only the parts to
    // draw from.
    showRoomPictures(m_parts);
}

void InputWindows::deleteRoomImage()
{
    room::deleteRoomImage(m_parts.loader->mediaFolder(), m_parts.room.image(), m_parts.chatLog);
}

} // namespace qo::app
