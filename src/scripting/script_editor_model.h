// SPDX-License-Identifier: GPL-3.0-or-later
// The script editor's commands over three small interfaces: the text control, the dialogs and
// the client (compile, run, the message list, the room, the chat line). The window only forwards
// its buttons, keys and clicks here, so every rule runs without a text control.
#pragma once

#include "scripting/script_editor_text.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <optional>

namespace qo::scripting {

// The text control; lines and columns from 0, columns in characters.
class ScriptEditorText {
public:
    virtual ~ScriptEditorText() = default;
    virtual QString text() const = 0;
    // The whole text replaced and the undo history dropped (New, Open).
    virtual void loadText(const QString &text) = 0;
    // The whole text replaced as one edit the user can undo (a captured script's start).
    virtual void replaceTextUndoable(const QString &text) = 0;
    // `text` appended at the end as an edit the user can undo.
    virtual void appendUndoable(const QString &text) = 0;
    virtual bool modified() const = 0;
    virtual void setModified(bool modified) = 0;
    virtual void setCaret(int line, int column) = 0;
    // The line drawn white on blue; -1 for none.
    virtual void markLine(int line) = 0;
    virtual void scrollToCaret() = 0;
    virtual void focusText() = 0;
};

class ScriptEditorDialogs {
public:
    enum class Answer { Yes, No, Cancel };
    virtual ~ScriptEditorDialogs() = default;
    // A question with Yes and No, and Cancel when `withCancel`.
    virtual Answer ask(const QString &question, bool withCancel) = 0;
    // The open and save dialogs in `folder` with the filter "Scripts (*.pas)"; the save dialog
    // asks no overwrite question of its own.
    virtual std::optional<QString> openPath(const QString &folder, const QString &fileName) = 0;
    virtual std::optional<QString> savePath(const QString &folder, const QString &fileName) = 0;
    virtual void showMessage(const QString &text) = 0;
};

class ScriptEditorHost {
public:
    enum class Said { Sent, Offline, Failed };
    virtual ~ScriptEditorHost() = default;
    // Memo1 := source, then StartCompileOnlyScript(0, arg, MyName, ""): a compile runs nothing,
    // so the argument reaches no script.
    virtual void compile(const QByteArray &source, const QByteArray &arg) = 0;
    // Memo1 := source, then RunClientScript(0, arg, MyName, "").
    virtual void run(const QByteArray &source, const QByteArray &arg) = 0;
    // The message list (vsmessages) the script host keeps.
    virtual void clearMessages() = 0;
    virtual void addMessages(const QByteArrayList &lines) = 0;
    // "[ROOMSPEACH]" + text on the connection, when connected.
    virtual Said sayInRoom(const QByteArray &text, QString *error) = 0;
    virtual void chatLine(const QByteArray &line) = 0;
    // The current room's script file; nothing for a room without one or a refused name (whose
    // line the host has written, `refused` set).
    virtual std::optional<QString> roomScriptPath(bool *refused) = 0;
    virtual QString scriptsFolder() const = 0;
    // A page of the product's web site ("/tutorials/...").
    virtual void openWebPage(const QByteArray &path) = 0;
    // The window's chat line: Enter hands `line` to the main chat line; a key let go (a Qt key
    // code) walks the typed-line history, giving the line's new text when it changes.
    virtual void enterChatLine(const QByteArray &line) = 0;
    virtual std::optional<QByteArray> chatKeyUp(int key, bool shift, bool ctrl, bool alt) = 0;
};

class ScriptEditorModel {
public:
    static constexpr const char *kSaveQuestion = "File has not been saved, save now?";
    static constexpr const char *kOverwriteQuestion = "The file you have selected already exists, Overwrite?";
    static constexpr const char *kNoRoomScript = "Error: No script in this room to load.";

    ScriptEditorModel(ScriptEditorText &text, ScriptEditorDialogs &dialogs, ScriptEditorHost &host);

    // The first text, unmodified, no file.
    void start();

    void newScript();
    void openScript();
    // True only when the text was written.
    bool saveScript();
    // True when the text may be dropped: unmodified, saved now, or the user said No.
    bool confirmSaved();
    void compile(const QByteArray &arg);
    void run(const QByteArray &arg);
    void sendToLogs();
    void openRoomScript();
    // Tutorials, Functions, Demos: pages 0, 1, 2.
    void openTutorial(int page);

    // Search: the search text changed, Enter in it, "Find All".
    void searchTextChanged();
    void findNext(const QString &needle);
    void findAll(const QString &needle);

    // A double-clicked message.
    void jumpTo(const QByteArray &message);
    // Any key typed into the text.
    void textKeyPressed();

    // Capture of a script said in the room: the clear and each line are edits the user can undo,
    // and the text stays marked modified.
    void captureStarted();
    void captureLine(const QByteArray &line);

    const QString &fileName() const { return m_fileName; }
    const QString &openDialogName() const { return m_openDialogName; }
    int lastFoundLine() const { return m_lastFound; }
    int markedLine() const { return m_marked; }

private:
    void mark(int line);
    // The source as Windows-1252 bytes, or nothing after saying which line stops it.
    std::optional<QByteArray> encodedText(const char *what);
    bool loadFile(const QString &path);
    bool lineExists(int line, int column) const;

    ScriptEditorText &m_text;
    ScriptEditorDialogs &m_dialogs;
    ScriptEditorHost &m_host;
    QString m_fileName;       // the current file; empty for a new text
    QString m_saveDialogName; // the save dialog's last chosen file
    QString m_openDialogName; // the open dialog's file name
    int m_lastFound = 0;      // 1-based line of the last search hit; 0 to start at the top
    int m_marked = -1;        // 0-based marked line
};

} // namespace qo::scripting
