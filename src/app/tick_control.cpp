// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tick_control.h"

#include "app/client_parts.h"
#include "app/main_window.h"
#include "app/not_available.h"
#include "app/room_media_control.h"
#include "app/room_view_control.h"
#include "app/shell_hosts.h"
#include "connection/room_reset.h"
#include "tools/ui/system_admin_form.h"
#include "room/http_downloads.h"
#include "room/media_player.h"
#include "room/room_loader.h"
#include "room/ui/user_context_menu.h"
#include "scripting/room_script_start.h"
#include "shell/client_core.h"
#include "shell/ui/authenticate_form.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/connect_form.h"
#include "shell/ui/main_window.h"
#include "shell/ui/sounds_form.h"
#include "shell/ui/tool_form_shells.h"
#include "avatars/ui/av_importer_form.h"
#include "tools/directory_model.h"
#include "tools/ui/log_form.h"
#include "common/text_codec.h"

#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace qo::app {

namespace {

constexpr shell::Rgb kTimeStampColour{0xA6, 0xCA, 0xF0}; // a light blue
// Applied by showStartupWindows, which keeps the connect window's current height.
constexpr int kShrunkConnectWidth = 318;

// hh:mm:ss, each part two digits.
QByteArray clockText(qint64 seconds)
{
    // rightJustified pads but doesn't cut, so a count of 100 hours or more widens its field to
    // three digits. Negative seconds would not format sensibly; showStopwatch clamps them first.
    const auto two = [](qint64 n) { return QByteArray::number(n).rightJustified(2, '0'); };
    // For 3725 seconds: 3725 / 3600 is 1, 3725 / 60 is 62 and 62 % 60 is 2, 3725 % 60 is 5, which
    // gives 01:02:05.
    return two(seconds / 3600) + ':' + two(seconds / 60 % 60) + ':' + two(seconds % 60);
}

} // namespace

void TickControl::startupLog(const QByteArray &text)
{
    m_parts.startupLog.step(text);
}

void TickControl::debugLog(const QByteArray &text)
{
    m_parts.startupLog.debug(text);
}

void TickControl::closeMainWindow()
{
    // QWidget::close sends a close event, which the window's own handler may refuse, unlike the
    // halt below.
    m_parts.windows->mainWindow()->close();
}

void TickControl::clickSignOff()
{
    // Pressing the real button takes the same path as the user's click; Qt ignores click() on a
    // disabled button.
    m_parts.windows->connectForm()->signOffButton()->click();
}

void TickControl::haltProcess()
{
    m_parts.exit().halt(0);
}

void TickControl::rerequestDownload(const QByteArray &file)
{
    m_parts.downloads->rerequest(file);
}

void TickControl::showWhispering(bool whispering)
{
    // An empty optional equals neither true nor false, so the first call gets through whichever
    // state it brings; later calls act only on a change.
    if (m_whispering == whispering)
        return;
    m_whispering = whispering;
    // The scheme is applied on both changes. It must come before the white base below, which is
    // laid over it, and leaving the whisper state relies on it alone.
    m_parts.hosts->applyColorScheme();
    if (!whispering)
        return;
    QLineEdit *edit = m_parts.windows->mainWindow()->chatLine();
    // Working on a copy of the current palette keeps its other colours and replaces just the
    // background.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, Qt::white);
    edit->setPalette(palette);
}

void TickControl::playRoomVideo()
{
    m_parts.player->playRoomVideo();
}

void TickControl::stopRoomVideo()
{
    m_parts.player->stopRoomVideo();
}

void TickControl::showDirStatus(const QByteArray &text)
{
    QLabel *status = m_parts.windows->connectForm()->dirStatus();
    const QString shown = text::fromWire(text);
    // Compared after decoding, so a repeated status doesn't touch the label.
    if (status->text() != shown)
        status->setText(shown);
}

void TickControl::showStopwatch()
{
    // Wall-clock time can be set back past the start; the clamp then shows 00:00:00 instead of a
    // negative time.
    const qint64 seconds = std::max<qint64>(0, m_parts.shell.stopwatchStart.secsTo(QDateTime::currentDateTime()));
    const QByteArray text = clockText(seconds);
    // The text changes once a second at most, so calls within the same second leave the setting
    // alone.
    if (m_parts.settings.text(Setting::StopWatch) != text)
        m_parts.settings.setText(Setting::StopWatch, text);
}

void TickControl::addTimeStamp(const QByteArray &line)
{
    m_parts.chatLog.addOwnLine(line, kTimeStampColour);
}

void TickControl::startUpdateCheck()
{
    // The app:: qualifier is needed: the bare name would find this member, which takes no
    // argument.
    app::startUpdateCheck(m_parts);
}

void TickControl::showStartupWindows()
{
    shell::ui::MainWindow *main = m_parts.windows->mainWindow();
    // The box is moved far to the left at its old height rather than hidden, so its visible state
    // stays as it was.
    if (QWidget *about = main->aboutBox())
        about->move(-1800, about->y());
    if (m_parts.settings.checked(Setting::ShrinkDirectoryWindow)) {
        QWidget *connect = m_parts.windows->connectForm();
        connect->resize(kShrunkConnectWidth, connect->height());
    }
    if (m_parts.logForm)
        m_parts.logForm->restoreSavedSize(); // the size the settings file gave
    const bool tall = m_parts.settings.checked(Setting::ShowSecondPropSet);
    m_parts.hosts->setPropsWindowHeight(tall ? m_parts.shell.propsFormTallHeight : m_parts.shell.propsFormShortHeight);
    // The welcome screen has to come first, since the connection check after it may replace it
    // with the room.
    m_parts.frame.showWelcomeScreen();
    // Signed on or signing on already (a start link): the room is what the view shows next.
    if (m_parts.core->session().connected.load() || m_parts.core->connection().connecting())
        m_parts.frame.setRoomShown();
}

void TickControl::showConnectWindow()
{
    shell::ui::ConnectForm *connect = m_parts.windows->connectForm();
    connect->show();
    if (m_parts.settings.checked(Setting::AutoLoadDirectory)) {
        // The click starts the load through the button's own handler, and the sort order is set
        // after it.
        connect->refreshDirectory()->click();
        m_parts.directory->sortBy(tools::DirSort::Users); // UsersLabelClick; a load still running keeps its order
    } else
        connect->hide();
    // Reached on both paths, so the refresh button ends up enabled even when the window has just
    // been hidden.
    connect->refreshDirectory()->setEnabled(true);
}

void TickControl::refreshImporterPreview()
{
    // Errors inside the render are dropped: the clip simply keeps its last picture.
    avatars::ui::AVImporterForm *importer = m_parts.windows->avImporterForm();
    if (importer && importer->isVisible())
        importer->refreshPreview();
}

void TickControl::offerMp3List()
{
    // With the setting off, the test stops before the prompt and the list loads unasked; with it
    // on, only a yes goes on to the click.
    if (m_parts.settings.checked(Setting::AskAutoListMP3s) &&
        !m_parts.prompts().askYesNo(QStringLiteral("Do you want to load mp3s/wavs/wmas?")))
        return;
    m_parts.windows->soundsForm()->listMp3sButton()->click();
}

void TickControl::setLogCaption(const QByteArray &caption)
{
    const QString title = QString::fromLatin1(caption);
    if (m_parts.logForm && m_parts.logForm->windowTitle() != title)
        m_parts.logForm->setWindowTitle(title);
}

void TickControl::resetForConnect()
{
    ClientParts &p = m_parts;
    // The room of the last connection goes, and its pictures with it.
    connection::clearRoomUsers(p.users, p.local, *p.roomView);
    connection::resetRoomView(p.users, p.local, p.room, *p.roomView, *p.roomMedia);
    // A connection leads into a room: the welcome screen gives way to it.
    p.frame.setRoomShown();
    // The last server's settings, lists and log, and its editor windows: no save writes one
    // server's data onto another.
    p.serverSettings = {};
    // The server settings are already blank at this point, so the form can't pick up the last
    // server's values from them while it resets.
    if (p.adminForm)
        p.adminForm->resetForConnect();
    p.windows->roomEditorForm()->hide();
    // The staff powers end with the connection: a new one starts without them.
    p.staff = {};
    // Undoes what StaffWindowControl::enableStaffControl switches on for ModerationMenus. That
    // call enables both the user menu and the user list, so both are switched off here.
    if (p.userMenu)
        p.userMenu->setModerationEnabled(false);
    p.windows->userListForm()->setModerationEnabled(false);
    if (p.logForm)
        p.logForm->resetStaffControls();
    // The staff dialog's fields: a new server gets no old answer.
    p.windows->authenticateForm()->nameEdit()->clear();
    // StaffWindowControl::staffText builds its answer from the staff dialog's name and password,
    // so both edits have to be emptied.
    p.windows->authenticateForm()->passwordEdit()->clear();
}

bool TickControl::runFrame()
{
    // Runs before the frame, so that what scripts have drawn is handed over in time for it.
    m_parts.pictures.showChanged(m_parts.frame); // what scripts drew, once per frame
    // The settings are read anew for each frame, so a changed option counts from the next one.
    return m_parts.frame.runFrame(room::frameSettingsOf(m_parts.settings));
}

void TickControl::setTimerInterval(int ms)
{
    // The running timer takes the new interval first, then the two settings that record it: the
    // gauge as a number, written only if it differs, and the interval as text.
    m_parts.hosts->setTimerInterval(ms);
    SettingsStore &s = m_parts.settings;
    if (s.number(Setting::GaugeBar1) != ms)
        s.setNumber(Setting::GaugeBar1, ms);
    s.setText(Setting::TimerInterval, QByteArray::number(ms));
}

void TickControl::showTickStatus(const QByteArray &text)
{
    m_parts.windows->mainWindow()->transferStatusDisplay()->setText(QString::fromLatin1(text));
}

std::optional<QByteArray> TickControl::loadRoomScript()
{
    // Without a loader there is no media folder to look in.
    if (!m_parts.loader)
        return std::nullopt;
    const auto path = scripting::roomScriptPath(m_parts.loader->mediaFolder(), m_parts.room.script(), &m_parts.chatLog);
    if (!path)
        return std::nullopt;
    QFile f(*path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // An empty script file still gives a value, an empty array; nullopt is kept for no loader, no
    // path or a file that won't open.
    return f.readAll();
}

} // namespace qo::app
