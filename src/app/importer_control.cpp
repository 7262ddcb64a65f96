// SPDX-License-Identifier: GPL-3.0-or-later
// The AV importer's services in the running client (see importer_control.h).
#include "app/importer_control.h"

#include "app/client_parts.h"
#include "app/log_window_control.h"
#include "app/props_window_control.h"
#include "avatars/ui/av_editor_form.h"
#include "avatars/ui/picture_dialogs.h"
#include "shell/chat_input.h"
#include "shell/default_av.h"
#include "shell/main_controls.h"
#include "shell/ui/client_windows.h"
#include "tools/log_window_model.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace qo::app {

namespace {
// Serves the AV importer by forwarding its requests to the client's parts, the clipboard and the
// desktop. Pictures come in from a file or the clipboard and go out to the clipboard or the AV
// editor; an appended prop set is reported to the props window. Nothing is kept here besides the
// reference to the client parts.
constexpr char kPictureFilter[] = "Pictures|*.png;*.jpg;*.jpeg;*.bmp;*.gif|All files|*";
}

std::optional<QString> ImporterControl::choosePicture()
{
    std::optional<avatars::ChosenFile> chosen;
    // A chooser given in the options replaces the dialog; either way an empty result means no
    // picture was chosen.
    if (m_parts.options.pictureChooser)
        chosen = m_parts.options.pictureChooser->openPicture(kPictureFilter, QString());
    else
        chosen = avatars::askOpenPicture(m_parts.windows->window("AVImporterForm"), kPictureFilter);
    if (!chosen)
        return std::nullopt;
    return chosen->path;
}

std::optional<QImage> ImporterControl::clipboardPicture()
{
    const QClipboard *board = QGuiApplication::clipboard();
    const QMimeData *data = board ? board->mimeData() : nullptr;
    // Checked before reading, so a clipboard holding only text yields nullopt rather than a null
    // image.
    if (!data || !data->hasImage())
        return std::nullopt;
    return board->image().convertToFormat(QImage::Format_ARGB32);
}

void ImporterControl::copyToClipboard(const QImage &picture)
{
    m_parts.clipboard.setImage(picture);
}

void ImporterControl::handToEditor(const QImage &picture, const std::array<int, 7> &anchors)
{
    // Without an editor the picture is silently dropped.
    if (avatars::ui::AVEditorForm *editor = m_parts.windows->avEditorForm())
        editor->receiveProp(picture, anchors, std::uint8_t(5));
}

QByteArray ImporterControl::newPropId()
{
    return shell::getAvHash();
}

QString ImporterControl::activePropSetPath() const
{
    // A relative name is resolved against the working directory at call time; an absolute one is
    // kept.
    return QDir::current().filePath(m_parts.shell.activePropSetFile);
}

void ImporterControl::propSetAppended(const QString &path)
{
    // A reference to the props window's own sets, so both calls below act on them and not on a
    // copy.
    avatars::PropMatrix &sets = m_parts.propsWindow->sets();
    sets.setWritten(path);
    sets.lastProp();
}

void ImporterControl::showMessage(const QString &text)
{
    m_parts.prompts().showMessage(text);
}

void ImporterControl::enterChatLine(const QByteArray &line)
{
    if (m_parts.logWindowControl)
        m_parts.logWindowControl->enterLine(line);
}

std::optional<QByteArray> ImporterControl::chatLineKeyUp(bool up, bool shift, bool ctrl, bool alt)
{
    if (!m_parts.chatInput)
        return std::nullopt;
    // When up is false the down arrow is sent, so other keys must not be reported here.
    return tools::logInputKeyUp(*m_parts.chatInput, up ? shell::kKeyUp : shell::kKeyDown, shift, ctrl, alt);
}

void ImporterControl::openTutorial()
{
    m_parts.chatLog.addChatLine("** Going to: Qo prop tutorials");
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(shell::webPage("/tutorials/avimporter.htm"))));
}

} // namespace qo::app
