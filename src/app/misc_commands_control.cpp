// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/misc_commands_control.h"

#include "app/client_parts.h"
#include "app/input_windows.h"
#include "app/room_web_views.h"
#include "app/script_room_media.h"
#include "common/app_dir.h"
#include "common/text_codec.h"
#include "connection/pull_downloads.h"
#include "connection/transfer_display.h"
#include "connection/transfer_tags.h"
#include "room/http_downloads.h"
#include "room/media_player.h"
#include "room/picture_drawing.h"
#include "room/ui/own_av_menu.h"
#include "room/ui/room_view_widget.h"
#include "shell/commands/command_context.h"
#include "shell/desktop_registration.h"
#include "shell/text_macro_player.h"
#include "shell/main_controls.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/connect_form.h"
#include "shell/ui/main_window.h"
#include "shell/ui/main_window_controls.h"
#include "shell/ui/picture_button.h"
#include "shell/ui/sounds_form.h"
#include "app/command_desktop_control.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QUrl>

namespace qo::app {

// Carries out what the everyday commands ask for by passing each request to the part of the client
// that holds it, such as the settings, the chat log, the downloads, the player or a window. Parts
// held by pointer are tested on use, and a missing one makes the call do nothing or return false.
// Where a window already has a button for the job, the code fills in its fields and clicks it, so
// command and user take the same path. Text from commands is in wire bytes and is converted where
// it meets Qt.
void MiscCommandsControl::registerDesktop()
{
    // The settings window's "Enable qoc:// URLs" routine; its first failure becomes one chat line.
    platform::QtProcessRunner runner;
    const QString program =
        m_parts.options.programPath.isEmpty() ? QCoreApplication::applicationFilePath() : m_parts.options.programPath;
    // A returned value is the error text; an empty optional means success, which adds no line to
    // the chat.
    if (const std::optional<QByteArray> failed = shell::registerQoProtocol(program, QDir::currentPath(), runner, {}))
        m_parts.chatLog.addChatLine(*failed);
}

void MiscCommandsControl::clearDownloads()
{
    if (m_parts.transfers)
        m_parts.transfers->pendingDownloads().clear();
}

QByteArray MiscCommandsControl::appDir()
{
    // main() enters the application folder at start-up, so the current path is that folder. Qt
    // gives it without a final slash, which is added so callers can append a file name directly. A
    // later change of the current folder would change this answer.
    return text::toWire(QDir::currentPath()) + '/';
}

void MiscCommandsControl::setTrustedServer(bool on)
{
    if (m_parts.windows && m_parts.windows->connectForm())
        m_parts.windows->connectForm()->trustedServer()->setChecked(on);
}

void MiscCommandsControl::hideWebSpots()
{
    if (m_parts.webViews) {
        // Comes before the hiding because a hidden view keeps its page loaded, and its sound or
        // scripts could go on. Moving on to the configured picture ends the old page.
        m_parts.webViews->navigateAll(m_parts.settings.text(Setting::WebSpotPicture));
        m_parts.webViews->hideAll();
    }
}

bool MiscCommandsControl::playTextMacro(const QByteArray &name)
{
    if (!m_parts.textMacros)
        return false;
    // A macro that is not there does nothing; one that cannot be read says why.
    const std::optional<QString> path = paths::pathInFolder(QStringLiteral("."), QByteArrayView(name + ".lst"));
    // The file is tested first so that a missing macro stays silent: for "hello" it is "hello.lst"
    // in the current folder. A name that gives no path counts as missing too.
    if (!path || !QFileInfo::exists(*path))
        return false;
    QString error;
    if (m_parts.textMacros->play(name, &error, shell::TextMacroPlayer::Pacing::AfterFirstLine))
        return true;
    // Play can fail without a text, and then no blank line is added to the chat. The caller learns
    // of the failure from the false result alone.
    if (!error.isEmpty())
        m_parts.chatLog.addChatLine(text::toWire(error));
    return false;
}

void MiscCommandsControl::setChecked(Setting setting, bool on)
{
    m_parts.settings.setChecked(setting, on);
}

QByteArray MiscCommandsControl::hardwareId()
{
    return m_parts.hardwareId;
}

void MiscCommandsControl::dimRoom(int alpha)
{
    // An alpha of 200 passes 55, 0 passes 255 and 255 passes 0. There is no clamping here, so a
    // value outside 0 to 255 goes on out of range.
    m_parts.frame.setDimming(255 - alpha); // the composer takes how much of the room shows
    // The new dimming is only a stored value until the frame is drawn again, so the redraw is
    // asked for at once.
    m_parts.frame.requestRedraw();
}

void MiscCommandsControl::whisperingOff()
{
    if (m_parts.transferDisplay)
        m_parts.transferDisplay->setStatus("You are no longer whispering.");
    if (m_parts.inputWindows)
        m_parts.inputWindows->showWhisperImage(false);
}

void MiscCommandsControl::openOwnAvMenu(int x, int y)
{
    // The position comes in room view coordinates, but a popup needs screen coordinates, so the
    // view must exist as well as the menu.
    if (m_parts.ownMenu && m_parts.view)
        m_parts.ownMenu->popup(m_parts.view->mapToGlobal(QPoint(x, y)));
}

void MiscCommandsControl::reloadDirectory()
{
    shell::ui::ConnectForm *form = m_parts.windows ? m_parts.windows->connectForm() : nullptr;
    if (!form)
        return;
    // Unlike the main window's refreshDirectory, this also opens the connect window. The button is
    // enabled before the click because a disabled one ignores it.
    form->show();
    form->refreshDirectory()->setEnabled(true);
    form->refreshDirectory()->click();
}

void MiscCommandsControl::clearUpgradeOffer()
{
    // Stops only the blinking; the icon itself stays as it is until downloadUpgrade hides it.
    if (m_parts.mainControls)
        m_parts.mainControls->upgradeBlink = false;
}

void MiscCommandsControl::downloadUpgrade()
{
    if (m_parts.windows && m_parts.windows->mainWindow())
        m_parts.windows->mainWindow()->upgradeButton()->hide();
    // Saved as setupqo.exe in AppDir and never started (the download completion says so).
    if (m_parts.downloads)
        m_parts.downloads->get(QUrl::fromEncoded(m_parts.settings.text(Setting::InstallerAddress)), room::DownloadKind::Installer,
                               room::kInstallerFile);
}

QByteArray MiscCommandsControl::siteName()
{
    return m_parts.settings.text(Setting::WebSiteName);
}

void MiscCommandsControl::openTutorial(Tutorial which)
{
    // TutorialsPage is the fallback for whatever is neither Props nor Scripts, including a value
    // added later.
    const Setting page = which == Tutorial::Props     ? Setting::AvTutorialsPage
                         : which == Tutorial::Scripts ? Setting::ScriptTutorialsPage
                                                      : Setting::TutorialsPage;
    if (m_parts.commandDesktop)
        m_parts.commandDesktop->openUrl(m_parts.settings.text(page));
}

void MiscCommandsControl::playRoomVideo()
{
    if (m_parts.player)
        m_parts.player->playRoomVideo();
}

void MiscCommandsControl::stopVideo()
{
    if (m_parts.player)
        m_parts.player->stopRoomVideo();
}

void MiscCommandsControl::stopWav()
{
    m_parts.output.stopWav();
}

void MiscCommandsControl::stopMidi()
{
    m_parts.output.stopMidi();
}

void MiscCommandsControl::sendRandomMp3(const QByteArray &text)
{
    if (m_parts.scriptMedia)
        m_parts.scriptMedia->sendRandomMp3(text);
}

// The sounds window's MP3 search, as if the text were typed into FindMP3 and Find pressed.
void MiscCommandsControl::findMp3(const QByteArray &text)
{
    QWidget *sounds = m_parts.windows ? m_parts.windows->soundsForm() : nullptr;
    auto *edit = sounds ? sounds->findChild<QLineEdit *>(QStringLiteral("FindMP3")) : nullptr;
    auto *find = sounds ? sounds->findChild<QAbstractButton *>(QStringLiteral("FindMp3sButton")) : nullptr;
    // Both controls are found by object name, and both must be there before the text is changed,
    // so a half-built window is left untouched.
    if (!edit || !find)
        return;
    edit->setText(text::fromWire(text));
    find->click();
}

QByteArray MiscCommandsControl::lastLogLink()
{
    return m_parts.chatLog.lastLogLink();
}

void MiscCommandsControl::setLastLogLink(const QByteArray &link)
{
    m_parts.chatLog.setLastLogLink(link);
}

void MiscCommandsControl::copyText(const QByteArray &text)
{
    QGuiApplication::clipboard()->setText(text::fromWire(text));
}

int MiscCommandsControl::roomMouseX()
{
    return m_parts.pointer.mouseX;
}

int MiscCommandsControl::roomMouseY()
{
    return m_parts.pointer.mouseY;
}

void MiscCommandsControl::setUserName(const QByteArray &name, bool save)
{
    // Stored before the window is looked for, so the name changes even when there is no connect
    // window. In that case save has no effect.
    m_parts.shell.configRec.setUserName(name);
    shell::ui::ConnectForm *form = m_parts.windows ? m_parts.windows->connectForm() : nullptr;
    if (!form)
        return;
    form->nameEdit()->setText(text::fromWire(name));
    // Clicked after the field is filled, so the favourite is saved with the new name and not the
    // old one.
    if (save)
        form->favouritesSave()->click();
}

void MiscCommandsControl::clearDrawing()
{
    if (!m_parts.drawing)
        return;
    // Loading the pictures again replaces the drawn-on ones, so no record of single strokes is
    // needed.
    m_parts.drawing->reloadRoomImage();
    // Spots are numbered from 1, so the loop runs from 1 to 64 inclusive.
    for (int spot = 1; spot <= 64; ++spot)
        m_parts.drawing->reloadSpotImage(spot);
}

} // namespace qo::app
