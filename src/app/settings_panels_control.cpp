// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window's panels in the running client (see settings_panels_control.h).
#include "app/settings_panels_control.h"

#include "app/client_parts.h"
#include "common/prompts.h"
#include "common/text_codec.h"
#include "platform/speech_queue.h"
#include "shell/text_macro_player.h"
#include "shell/ui/client_windows.h"
#include "tools/ui/setup_form.h"

#include <QDesktopServices>
#include <QUrl>

namespace qo::app {

// Answers what the settings panels ask by forwarding each request to the client's shared parts,
// looked up at the time of the call, so no copy here can go stale. My own user record and the
// windows may be absent and are checked; the voice and the text macro player must exist before
// their methods are called.
ChatLog &SettingsPanelsControl::chat()
{
    return m_parts.chatLog;
}

QByteArray SettingsPanelsControl::myFirstPropId()
{
    const connection::RoomUserRec *me = m_parts.users.at(m_parts.users.myUserIndex());
    return me ? me->av.props[0].id() : QByteArray();
}

QString SettingsPanelsControl::activePropSetFile()
{
    return m_parts.shell.activePropSetFile;
}

platform::SpeechEngine &SettingsPanelsControl::voice()
{
    return *m_parts.voice;
}

void SettingsPanelsControl::playMacroFile(const QString &path)
{
    QString error;
    // A failed play is reported to the user as a chat line, since the caller gets no result.
    if (!m_parts.textMacros->playFile(path, &error))
        m_parts.chatLog.addChatLine(text::toWire(error));
}

void SettingsPanelsControl::openTextFile(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool SettingsPanelsControl::askYesNo(const QString &question)
{
    return m_parts.prompts().askYesNo(question);
}

QDateTime SettingsPanelsControl::now()
{
    return m_parts.options.clock ? m_parts.options.clock() : QDateTime::currentDateTime();
}

tools::ui::SetupForm *SettingsPanelsControl::setupForm() const
{
    // Null also when the settings window is of another class than SetupForm.
    return m_parts.windows ? qobject_cast<tools::ui::SetupForm *>(m_parts.windows->setupForm()) : nullptr;
}

} // namespace qo::app
