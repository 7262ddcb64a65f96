// SPDX-License-Identifier: GPL-3.0-or-later
// The "Script Editor" window (object name "vseditor"): a Pascal-highlighting text control over
// the editor's commands, the message list the script host fills, the search, the argument and
// chat lines and the capture box. A top-level window of its own, created once and then shown
// and hidden.
#pragma once

#include "scripting/script_editor_model.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QsciScintilla;
class QToolButton;

namespace qo::scripting::ui {

class ScriptEditorForm final : public QWidget, private ScriptEditorText {
    Q_OBJECT
public:
    // `dialogs`: the questions and file dialogs; null for the desktop's.
    ScriptEditorForm(ScriptEditorHost &host, ScriptEditorDialogs *dialogs);
    ~ScriptEditorForm() override;

    // The message list shows `lines` (the host's list after each change), filled in one batch.
    void showMessages(const QByteArrayList &lines);

    // The capture of a script said in the room (CaptureScriptsCheckBox and its two steps).
    bool capturing() const;
    void captureStarted();
    void captureLine(const QByteArray &line);

    ScriptEditorModel &model() { return *m_model; }
    QsciScintilla *scriptEditor() const { return m_editor; }
    QListWidget *messages() const { return m_messages; }
    QLineEdit *argsEdit() const { return m_args; }
    QLineEdit *chatEdit() const { return m_chat; }
    QLineEdit *findEdit() const { return m_find; }
    QCheckBox *captureBox() const { return m_capture; }
    QMenu *popupMenu() const { return m_menu; }
    QToolButton *button(const QString &objectName) const;
    // The 0-based marked line, -1 for none.
    int markedLine() const { return m_markedLine; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Tab never moves the focus between the window's controls.
    bool focusNextPrevChild(bool next) override;

private:
    // ScriptEditorText over the text control.
    QString text() const override;
    void loadText(const QString &text) override;
    void replaceTextUndoable(const QString &text) override;
    void appendUndoable(const QString &text) override;
    bool modified() const override;
    void setModified(bool modified) override;
    void setCaret(int line, int column) override;
    void markLine(int line) override;
    void scrollToCaret() override;
    void focusText() override;

    void buildControls();
    void buildMenu();
    QToolButton *addButton(const char *name, const QString &caption, void (ScriptEditorForm::*slot)());
    // The key shortcuts of the window, taken before the text control's own key map.
    bool windowShortcut(const QKeyEvent &key);
    void endCaptureEdit();
    void layOut();

    void newClicked();
    void openClicked();
    void saveClicked();
    void compileClicked();
    void runClicked();
    void tutorialsClicked();
    void functionsClicked();
    void demosClicked();
    void sendClicked();
    void findAllClicked();
    void roomScriptClicked();
    void messageDoubleClicked(QListWidgetItem *item);
    void insertTabBlanks();

    ScriptEditorHost &m_host;
    std::unique_ptr<ScriptEditorDialogs> m_ownDialogs;
    std::unique_ptr<ScriptEditorModel> m_model;
    QsciScintilla *m_editor = nullptr;
    QListWidget *m_messages = nullptr;
    QLineEdit *m_args = nullptr;
    QLineEdit *m_chat = nullptr;
    QLineEdit *m_find = nullptr;
    QCheckBox *m_capture = nullptr;
    QMenu *m_menu = nullptr;
    QList<QToolButton *> m_buttons;
    int m_markedLine = -1;
    bool m_captureEditOpen = false; // a captured script's edits form one undo step until the user edits
};

} // namespace qo::scripting::ui
