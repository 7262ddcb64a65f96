// SPDX-License-Identifier: GPL-3.0-or-later
// The chat log writer's host over the windows, the media output and the connection.
#include "app/chat_log_control.h"

#include "app/client_parts.h"
#include "app/not_available.h"
#include "app/settings_panels_control.h"
#include "app/shell_hosts.h"
#include "common/text_codec.h"
#include "shell/client_core.h"
#include "shell/ui/client_windows.h"
#include "tools/games_model.h"
#include "tools/ui/games_form.h"
#include "tools/ui/log_form.h"
#include "tools/ui/setup_form.h"

namespace qo::app {

// Answers the chat log writer by forwarding each call to the part of ClientParts that holds the
// answer. Nothing is cached, because this object is a member built before the core, the hosts and
// the windows, so each call looks its part up again. Parts made later are tested for null, and an
// early call then gets an empty list, false or no action.
shell::ChatLogSink *ChatLogControl::logWindow()
{
    return m_parts.logForm;
}

bool ChatLogControl::closing() const
{
    // Without a core the answer is false, so lines logged while the client is still being built do
    // not count as written during the close.
    return m_parts.core && m_parts.core->session().shuttingDown.load();
}

void ChatLogControl::debugCopy(const QByteArray &line)
{
    m_parts.startupLog.debug(line);
}

// The settings window's friends grid; before the windows exist no line is a friend's.
QList<shell::FriendColour> ChatLogControl::friendColours()
{
    const tools::ui::SetupForm *setup = m_parts.settingsPanels ? m_parts.settingsPanels->setupForm() : nullptr;
    return setup ? setup->friendColours() : QList<shell::FriendColour>();
}

QStringList ChatLogControl::mp3Folders()
{
    QStringList folders;
    if (m_parts.hosts) {
        for (const QByteArray &f : m_parts.hosts->mp3Folders())
            folders << text::fromWire(f);
    }
    return folders;
}

void ChatLogControl::playSong(const QString &path)
{
    m_parts.output.playSong(path);
}

bool ChatLogControl::sendRoomSpeech(const QByteArray &text)
{
    return m_parts.core && m_parts.core->connection().sendLine("[ROOMSPEACH]", text);
}

void ChatLogControl::gameScored(shell::QuizGame game)
{
    // The model hears of the answer before the form refreshes. Other quiz games skip the model and
    // only refresh a form that exists.
    if (game == shell::QuizGame::Trivia && m_parts.games)
        m_parts.games->triviaAnswered();
    if (m_parts.gamesForm)
        m_parts.gamesForm->showState();
}

} // namespace qo::app
