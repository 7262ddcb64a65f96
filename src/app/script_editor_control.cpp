// SPDX-License-Identifier: GPL-3.0-or-later
// The script editor's reach into the running client (see script_editor_control.h).
#include "app/script_editor_control.h"

#include "app/client_parts.h"
#include "app/log_window_control.h"
#include "common/file_names.h"
#include "common/text_codec.h"
#include "room/room_loader.h"
#include "scripting/room_script_start.h"
#include "scripting/script_host.h"
#include "scripting/ui/script_editor_form.h"
#include "shell/chat_input.h"
#include "shell/client_core.h"
#include "shell/main_controls.h"
#include "shell/ui/client_windows.h"
#include "tools/log_window_model.h"

#include <QDesktopServices>
#include <QDir>
#include <QPointer>
#include <QUrl>

namespace qo::app {

// Serves the script editor window: sources go to the script host, and text goes to the room
// connection, the chat log or the chat line. The host keeps the message list, so clearing and
// adding go there and not to the form. makeScriptEditor makes the control first, because the form
// is built on it, then sets a listener that brings the host's messages back to the form.
void ScriptEditorControl::compile(const QByteArray &source, const QByteArray &arg)
{
    // A compile runs nothing: the argument and my name reach no script.
    (void)arg;
    m_parts.scripts->startCompileOnlyScript(source);
}

void ScriptEditorControl::run(const QByteArray &source, const QByteArray &arg)
{
    scripting::ScriptHost &host = *m_parts.scripts;
    // The host's memo1 takes the source before the start. Old messages are not cleared here;
    // clearMessages is a separate call.
    host.memo1 = source;
    host.runClientScript(source, arg, m_parts.core->session().myName, {});
}

void ScriptEditorControl::clearMessages()
{
    m_parts.scripts->clearEditorMessages();
}

void ScriptEditorControl::addMessages(const QByteArrayList &lines)
{
    m_parts.scripts->addEditorMessages(lines);
}

scripting::ScriptEditorHost::Said ScriptEditorControl::sayInRoom(const QByteArray &text, QString *error)
{
    // Offline is told apart from Failed: nothing was tried, and error is left untouched.
    if (!m_parts.core || !m_parts.core->connection().isOpen())
        return Said::Offline;
    return m_parts.core->connection().sendLine("[ROOMSPEACH]", text, error) ? Said::Sent : Said::Failed;
}

void ScriptEditorControl::chatLine(const QByteArray &line)
{
    m_parts.chatLog.addChatLine(line);
}

std::optional<QString> ScriptEditorControl::roomScriptPath(bool *refused)
{
    const QByteArray script = m_parts.room.script();
    // A room without a script gives nullopt and leaves refused as the caller set it, so the caller
    // must start it at false to tell this from a script whose path was refused.
    if (script.isEmpty())
        return std::nullopt;
    auto path = scripting::roomScriptPath(m_parts.loader->mediaFolder(), script, &m_parts.chatLog);
    *refused = !path;
    return path;
}

QString ScriptEditorControl::scriptsFolder() const
{
    return QDir::current().filePath(QString::fromLatin1(names::kScriptsDir));
}

void ScriptEditorControl::openWebPage(const QByteArray &path)
{
    const QUrl url = QUrl::fromEncoded(shell::webPage(path.constData()));
    // Only http and https pages reach the desktop; another scheme, such as file, is dropped
    // without a message.
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(url);
}

void ScriptEditorControl::enterChatLine(const QByteArray &line)
{
    m_parts.logWindowControl->enterLine(line);
}

std::optional<QByteArray> ScriptEditorControl::chatKeyUp(int key, bool shift, bool ctrl, bool alt)
{
    // Keys other than up and down become 0 but still go to logInputKeyUp with their modifiers.
    const int vk = key == Qt::Key_Up ? shell::kKeyUp : key == Qt::Key_Down ? shell::kKeyDown : 0;
    return tools::logInputKeyUp(*m_parts.chatInput, vk, shift, ctrl, alt);
}

scripting::ui::ScriptEditorForm *makeScriptEditor(ClientParts &p)
{
    p.scriptEditorControl = std::make_unique<ScriptEditorControl>(p);
    auto *form = new scripting::ui::ScriptEditorForm(*p.scriptEditorControl, p.options.scriptEditorDialogs);
    // The listener stays with the host and can outlive the form. The QPointer turns null when the
    // form is deleted, and the listener then does nothing.
    QPointer<scripting::ui::ScriptEditorForm> guard(form);
    scripting::ScriptHost *host = p.scripts.get();
    host->setEditorListener([guard, host] {
        if (guard)
            guard->showMessages(host->editorMessages());
    });
    return form;
}

} // namespace qo::app
