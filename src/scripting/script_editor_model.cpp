// SPDX-License-Identifier: GPL-3.0-or-later
// The script editor's commands (see script_editor_model.h).
#include "scripting/script_editor_model.h"

#include "common/atomic_file.h"
#include "common/text_codec.h"

#include <QFileInfo>

namespace qo::scripting {

namespace {

// Carries out the editor's commands through three interfaces, for the text, the dialogs and the
// host, and itself keeps only file names, the marked line and the last line found. The new, open
// and room-script commands pass confirmSaved before they replace the text, and that may run a save
// first. Saving, compiling, running and sending begin with encodedText, which refuses text that
// cannot be stored. Search hits and message jumps count lines from 1, the caret and the mark from
// 0, with -1 for no mark.
constexpr const char *kTutorialPages[] = {"/tutorials/pascalscripts0.htm", "/tutorials/pascalscripts1.htm",
                                          "/tutorials/pascalscripts2.htm"};

} // namespace

ScriptEditorModel::ScriptEditorModel(ScriptEditorText &text, ScriptEditorDialogs &dialogs, ScriptEditorHost &host)
    : m_text(text), m_dialogs(dialogs), m_host(host)
{
}

// Drops the current text without asking, so newScript calls it only after confirmSaved agrees.
void ScriptEditorModel::start()
{
    m_text.loadText(kNewScriptText);
    m_text.setModified(false);
    m_fileName.clear();
    mark(-1);
}

void ScriptEditorModel::newScript()
{
    if (confirmSaved())
        start();
}

void ScriptEditorModel::openScript()
{
    if (!confirmSaved())
        return;
    // The remembered name changes only after a successful load; a cancelled dialog or an
    // unreadable file leaves it as it was.
    if (const auto path = m_dialogs.openPath(m_host.scriptsFolder(), m_openDialogName))
        if (loadFile(*path))
            m_openDialogName = *path;
}

// Returns true only once the file is written. confirmSaved passes this on, so a cancelled or
// failed save also stops the command that would have replaced the text.
bool ScriptEditorModel::saveScript()
{
    const auto bytes = encodedText("saved");
    if (!bytes)
        return false;
    const QString previous = m_saveDialogName;
    const auto chosen = m_dialogs.savePath(m_host.scriptsFolder(), QFileInfo(previous).fileName());
    if (!chosen)
        return false;
    // Declining the overwrite writes nothing and keeps the edits marked unsaved under the old name.
    if (*chosen != previous && QFileInfo::exists(*chosen) &&
        m_dialogs.ask(QString::fromLatin1(kOverwriteQuestion), false) != ScriptEditorDialogs::Answer::Yes)
        return false;
    QString error;
    if (!files::writeAtomically(*chosen, *bytes, files::Access::Normal, &error)) {
        m_dialogs.showMessage(error);
        return false;
    }
    // Names and the modified flag change only after the write succeeds, so a failed one leaves the
    // text marked as unsaved.
    m_saveDialogName = *chosen;
    m_fileName = *chosen;
    m_text.setModified(false);
    return true;
}

bool ScriptEditorModel::confirmSaved()
{
    if (!m_text.modified())
        return true;
    switch (m_dialogs.ask(QString::fromLatin1(kSaveQuestion), true)) {
    case ScriptEditorDialogs::Answer::Yes: return saveScript();
    case ScriptEditorDialogs::Answer::No: return true;
    case ScriptEditorDialogs::Answer::Cancel: break;
    }
    return false;
}

void ScriptEditorModel::compile(const QByteArray &arg)
{
    const auto source = encodedText("compiled");
    if (!source)
        return;
    // Old messages go only after the text has passed the check; a refused text leaves them in
    // place.
    m_host.clearMessages();
    m_host.compile(*source, arg);
}

void ScriptEditorModel::run(const QByteArray &arg)
{
    const auto source = encodedText("run");
    if (!source)
        return;
    m_host.clearMessages();
    m_host.run(*source, arg);
}

void ScriptEditorModel::sendToLogs()
{
    // The whole text is checked first, so an unencodable character stops the command before any
    // line reaches the room rather than halfway through.
    if (!encodedText("sent"))
        return;
    for (const QByteArray &line : sendLines(scriptLines(m_text.text()))) {
        QString error;
        switch (m_host.sayInRoom(line, &error)) {
        case ScriptEditorHost::Said::Sent: break;
        // Going offline ends the loop silently, while a failure is reported in the chat. Lines
        // already sent stay sent in both cases.
        case ScriptEditorHost::Said::Offline: return;
        case ScriptEditorHost::Said::Failed:
            m_host.chatLine("Error sending the script to the room: " + text::toWire(error));
            return;
        }
    }
}

void ScriptEditorModel::openRoomScript()
{
    bool refused = false;
    const auto path = m_host.roomScriptPath(&refused);
    if (refused)
        return;
    if (!path || !QFileInfo(*path).isFile()) {
        m_host.chatLine(kNoRoomScript);
        return;
    }
    // Asked only after the file is known to exist, so a missing room script never raises the save
    // question.
    if (!confirmSaved())
        return;
    if (loadFile(*path))
        m_openDialogName = *path;
}

void ScriptEditorModel::openTutorial(int page)
{
    if (page >= 0 && page < int(std::size(kTutorialPages)))
        m_host.openWebPage(kTutorialPages[page]);
}

void ScriptEditorModel::searchTextChanged()
{
    m_lastFound = 0;
}

void ScriptEditorModel::findNext(const QString &needle)
{
    // The qualifier is needed: inside the member, a plain findNext would name the member itself
    // and not the search function.
    const auto hit = scripting::findNext(scriptLines(m_text.text()), needle, m_lastFound);
    if (!hit)
        return;
    m_lastFound = hit->line;
    m_text.setCaret(hit->line - 1, hit->column - 1);
    mark(hit->line - 1);
    m_text.scrollToCaret();
    m_text.focusText();
}

void ScriptEditorModel::findAll(const QString &needle)
{
    const QStringList lines = scriptLines(m_text.text());
    const QList<SearchHit> hits = scripting::findAll(lines, needle, m_lastFound);
    if (hits.isEmpty())
        return;
    QByteArrayList messages;
    messages.reserve(hits.size());
    for (const SearchHit &hit : hits)
        messages << foundMessage(hit, lines[hit.line - 1]);
    m_host.addMessages(messages);
    // A later findNext is handed the line of the last hit listed here.
    m_lastFound = hits.last().line;
}

void ScriptEditorModel::jumpTo(const QByteArray &message)
{
    const auto jump = parseMessageJump(message);
    // The text may have changed since the message was written, so a position past its end is
    // ignored.
    if (!jump || !lineExists(jump->line, jump->column))
        return;
    m_text.setCaret(jump->line - 1, jump->column - 1);
    switch (jump->kind) {
    case MessageJump::Kind::Found:
    case MessageJump::Kind::Error:
        mark(jump->line - 1);
        m_text.scrollToCaret();
        m_text.focusText();
        break;
    // A hint moves the caret but leaves the mark, the scroll position and the focus alone.
    case MessageJump::Kind::Hint: break;
    }
}

void ScriptEditorModel::textKeyPressed()
{
    if (m_marked >= 0)
        mark(-1);
}

void ScriptEditorModel::captureStarted()
{
    // No save question is asked here; the old text is replaced as an undoable step instead.
    m_text.replaceTextUndoable(QString());
    mark(-1);
}

void ScriptEditorModel::captureLine(const QByteArray &line)
{
    const QString added = text::fromWire(line);
    // The line break goes before each line but the first, so the captured text neither opens nor
    // ends with an added break.
    m_text.appendUndoable(m_text.text().isEmpty() ? added : QStringLiteral("\r\n") + added);
}

void ScriptEditorModel::mark(int line)
{
    m_marked = line;
    m_text.markLine(line);
}

std::optional<QByteArray> ScriptEditorModel::encodedText(const char *what)
{
    const QString text = m_text.text();
    // Zero means that every line can be stored; any other value is the line number shown to the
    // user.
    if (const int line = firstUnencodableLine(text)) {
        m_dialogs.showMessage(QStringLiteral("Line %1 holds a character a script file cannot store; the script is not %2.")
                                  .arg(line)
                                  .arg(QString::fromLatin1(what)));
        return std::nullopt;
    }
    return text::toWire(text);
}

// The file is read whole before the text changes, so a refused or unreadable one keeps it.
bool ScriptEditorModel::loadFile(const QString &path)
{
    QString why;
    const auto bytes = readScriptFile(path, &why);
    if (!bytes) {
        m_dialogs.showMessage(why);
        return false;
    }
    m_text.loadText(text::fromWire(*bytes));
    m_text.setModified(false);
    m_fileName = path;
    mark(-1);
    return true;
}

bool ScriptEditorModel::lineExists(int line, int column) const
{
    const QStringList lines = scriptLines(m_text.text());
    // The column may lie one past the last character, where the caret stands at the line's end: a
    // line of 5 characters accepts column 6. The line count is tested first, so lines is not
    // indexed past its end.
    return line <= lines.size() && column <= lines[line - 1].size() + 1;
}

} // namespace qo::scripting
