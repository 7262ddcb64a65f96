// SPDX-License-Identifier: GPL-3.0-or-later
// The AV editor's services in the running client.
#include "app/av_editor_control.h"

#include "app/client_parts.h"
#include "app/log_window_control.h"
#include "app/props_window_control.h"
#include "shell/chat_input.h"
#include "shell/default_av.h"
#include "shell/main_controls.h"
#include "shell/ui/client_windows.h"
#include "tools/log_window_model.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <QWidget>

namespace qo::app {

// Connects the AV editor to the rest of the client: chat lines, prop IDs, the active prop set and
// other windows. Parts that are held by pointer are tested before use, so a request to one that is
// not there does nothing or returns an empty result.
void AvEditorControl::addChatLine(QByteArrayView text)
{
    m_parts.chatLog.addChatLine(text);
}

QByteArray AvEditorControl::newPropId()
{
    return shell::getAvHash();
}

QString AvEditorControl::activePropSetPath() const
{
    // A relative file name is resolved against the current directory at the time of the call; an
    // absolute one is returned unchanged.
    return QDir::current().filePath(m_parts.shell.activePropSetFile);
}

void AvEditorControl::propSetAppended(const QString &path, int)
{
    // Every view of the file re-reads its count; the matrix shows the set's end.
    if (!m_parts.propsWindow)
        return;
    m_parts.propsWindow->sets().setWritten(path);
    m_parts.propsWindow->sets().lastProp();
}

void AvEditorControl::enterChatLine(const QByteArray &line)
{
    if (m_parts.logWindowControl)
        m_parts.logWindowControl->enterLine(line);
}

std::optional<QByteArray> AvEditorControl::chatLineKeyUp(bool up, bool shift, bool ctrl, bool alt)
{
    // An empty optional means there was no chat input to ask, which differs from an empty line.
    if (!m_parts.chatInput)
        return std::nullopt;
    return tools::logInputKeyUp(*m_parts.chatInput, up ? shell::kKeyUp : shell::kKeyDown, shift, ctrl, alt);
}

void AvEditorControl::showImporter()
{
    // A missing window list and an unknown window both end as null, and nothing is shown.
    if (QWidget *w = m_parts.windows ? m_parts.windows->window("AVImporterForm") : nullptr) {
        w->show();
        w->raise();
    }
}

void AvEditorControl::openTutorial()
{
    m_parts.chatLog.addChatLine("** Going to: Qo prop editor tutorial");
    // The file name is appended without a separator, so the setting must end in its own slash.
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(m_parts.settings.text(Setting::TutorialsPage) + "aveditor.htm")));
}

} // namespace qo::app
