// SPDX-License-Identifier: GPL-3.0-or-later
// The script editor window (see script_editor_form.h).
#include "scripting/ui/script_editor_form.h"

#include "common/text_codec.h"
#include "scripting/ui/script_editor_dialogs.h"

#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

namespace qo::scripting::ui {

namespace {

// Joins the editor window's widgets to the model. The command buttons, their menu items and their
// shortcut keys share the same clicked methods, which forward to the model; the model in turn
// reads and edits the text control through the private ScriptEditorText methods. Key events pass
// the event filter first, so the window's keys win over the text control's own. The controls must
// exist before the model is built. Edits made for a captured script share one open undo step,
// which is closed by loading a text, pasting, Tab or another key pressed in the text.
constexpr int kMarkMarker = 1;    // the marked line's blue background
// Scintilla leaves indicators 0 to 7 to lexers, so 9 does not collide with the Pascal lexer.
constexpr int kMarkIndicator = 9; // its white text over the lexer's colours
constexpr int kButtonRowHeight = 26;
constexpr int kListHeight = 70;

// The window's own keys in the text control: Ctrl and one of N, O, S, T, E, H.
bool isEditorShortcut(const QKeyEvent &key)
{
    // The keypad bit is dropped before the comparison, but Shift or Alt beside Ctrl makes a
    // different key: Ctrl+Shift+S is not taken.
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_N:
    case Qt::Key_O:
    case Qt::Key_S:
    case Qt::Key_T:
    case Qt::Key_E:
    case Qt::Key_H: return true;
    default: return false;
    }
}

bool isEnter(const QKeyEvent &key)
{
    // Qt reports the main key as Key_Return and the keypad's as Key_Enter; both submit a line.
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

} // namespace

ScriptEditorForm::ScriptEditorForm(ScriptEditorHost &host, ScriptEditorDialogs *dialogs)
    : QWidget(nullptr, Qt::Window), m_host(host)
{
    setObjectName(QStringLiteral("vseditor"));
    setWindowTitle(QStringLiteral("Script Editor"));
    if (!dialogs) {
        // The window owns only the dialogs it makes itself, and passed ones are never deleted
        // here. m_ownDialogs is declared before m_model, so the model is destroyed first and its
        // dialogs outlive it.
        m_ownDialogs = std::make_unique<DesktopScriptEditorDialogs>(this);
        dialogs = m_ownDialogs.get();
    }
    buildControls();
    buildMenu();
    // The cast is written out because ScriptEditorText is a private base: inside make_unique the
    // conversion would not be accessible. Until this line has run, m_model is null and eventFilter
    // leaves key events to QWidget.
    m_model = std::make_unique<ScriptEditorModel>(static_cast<ScriptEditorText &>(*this), *dialogs, host);
    m_model->start();
    resize(640, 480);
    // A hidden window gets its resize event only when it is shown, so the controls are placed here
    // at once.
    layOut();
}

ScriptEditorForm::~ScriptEditorForm()
{
    // The filters reach the model: none may run while the children go.
    m_editor->removeEventFilter(this);
    m_editor->viewport()->removeEventFilter(this);
    m_find->removeEventFilter(this);
    m_chat->removeEventFilter(this);
    // The members, m_model among them, go before QWidget deletes the child widgets. A signal sent
    // by a dying child must therefore not find a handler that uses the model.
    m_find->disconnect(this);
    m_messages->disconnect(this);
}

// The object names set here are more than labels: layOut finds the controls of the two lower rows
// by them.
void ScriptEditorForm::buildControls()
{
    addButton("NewScriptSpeedButton", QStringLiteral("New"), &ScriptEditorForm::newClicked);
    addButton("OpenScriptSpeedButton", QStringLiteral("Open"), &ScriptEditorForm::openClicked);
    addButton("SaveScriptSpeedButton", QStringLiteral("Save"), &ScriptEditorForm::saveClicked);
    addButton("CompileScriptSpeedButton", QStringLiteral("Compile"), &ScriptEditorForm::compileClicked);
    addButton("ScriptExecuteSpeedButton", QStringLiteral("Run"), &ScriptEditorForm::runClicked);
    addButton("ScriptTutorialsSpeedButton", QStringLiteral("Tutorials"), &ScriptEditorForm::tutorialsClicked);
    addButton("ScriptCommandListSpeedButton", QStringLiteral("Functions"), &ScriptEditorForm::functionsClicked);
    addButton("ScriptDemosSpeedButton", QStringLiteral("Demos"), &ScriptEditorForm::demosClicked);
    addButton("SendScriptAsATextMacro", QStringLiteral("Send Script To Logs"), &ScriptEditorForm::sendClicked);
    addButton("SpeedButton1", QStringLiteral("Open Room Script"), &ScriptEditorForm::roomScriptClicked);
    addButton("FindAll", QStringLiteral("Find All"), &ScriptEditorForm::findAllClicked);

    m_editor = new QsciScintilla(this);
    m_editor->setObjectName(QStringLiteral("ScriptEditor"));
    // appendUndoable hands Scintilla raw UTF-8 bytes, which is right only while the control is in
    // this mode.
    m_editor->setUtf8(true);
    // This sets the line end for newly typed lines; a loaded text keeps the line ends it came
    // with.
    m_editor->setEolMode(QsciScintilla::EolWindows);
    // setLexer does not take ownership, so the editor is made the parent and deletes the lexer
    // with itself.
    auto *lexer = new QsciLexerPascal(m_editor);
    lexer->setObjectName(QStringLiteral("pashighlighter"));
    m_editor->setLexer(lexer);
    m_editor->setMarginLineNumbers(0, true);
    m_editor->setMarginWidth(0, QStringLiteral("00000"));
    m_editor->markerDefine(QsciScintilla::Background, kMarkMarker);
    m_editor->setMarkerBackgroundColor(QColor(0, 0, 255), kMarkMarker);
    m_editor->indicatorDefine(QsciScintilla::TextColorIndicator, kMarkIndicator);
    m_editor->setIndicatorForegroundColor(QColor(255, 255, 255), kMarkIndicator);
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    // m_menu is read only when a menu is asked for, so it does no harm that buildMenu runs after
    // this method.
    connect(m_editor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_menu->popup(m_editor->mapToGlobal(at)); });
    m_editor->installEventFilter(this);
    m_editor->viewport()->installEventFilter(this);

    m_messages = new QListWidget(this);
    m_messages->setObjectName(QStringLiteral("vsmessages"));
    m_messages->setUniformItemSizes(true);
    connect(m_messages, &QListWidget::itemDoubleClicked, this, &ScriptEditorForm::messageDoubleClicked);

    auto label = [this](const char *name, const QString &caption) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    label("ArgsLabel", QStringLiteral("Args:"));
    m_args = edit("ScriptArgsEdit");
    label("FindLabel", QStringLiteral("Find:"));
    m_find = edit("FindEdit");
    label("ChatLabel", QStringLiteral("Chat:"));
    m_chat = edit("Edit1");
    m_capture = new QCheckBox(QStringLiteral("Capture Script"), this);
    m_capture->setObjectName(QStringLiteral("CaptureScriptsCheckBox"));
    // textChanged also fires when code sets the text, not just when the user types.
    connect(m_find, &QLineEdit::textChanged, this, [this] { m_model->searchTextChanged(); });
    m_find->installEventFilter(this);
    m_chat->installEventFilter(this);
}

void ScriptEditorForm::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char *name, const QString &caption, QKeySequence keys, auto run) {
        QAction *a = m_menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        // The keys are the text control's (see windowShortcut); the menu only shows them.
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setShortcutVisibleInContextMenu(true);
        connect(a, &QAction::triggered, this, run);
    };
    item("BreakPointMenu", QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), [this] { m_editor->copy(); });
    // Pasting is the user's edit, so the capture step is closed first; otherwise one undo would
    // remove the pasted text together with the captured script. Copy changes nothing and leaves
    // the step open.
    item("Paste1", QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), [this] {
        endCaptureEdit();
        m_editor->paste();
    });
    item("New1", QStringLiteral("New"), QKeySequence(Qt::CTRL | Qt::Key_N), [this] { newClicked(); });
    item("Open1", QStringLiteral("Open"), QKeySequence(Qt::CTRL | Qt::Key_O), [this] { openClicked(); });
    item("Save1", QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { saveClicked(); });
    item("Compile1", QStringLiteral("Compile"), QKeySequence(Qt::CTRL | Qt::Key_T), [this] { compileClicked(); });
    item("Execute1", QStringLiteral("Execute"), QKeySequence(Qt::CTRL | Qt::Key_E), [this] { runClicked(); });
    item("Help1", QStringLiteral("Help"), QKeySequence(Qt::CTRL | Qt::Key_H), [this] { tutorialsClicked(); });
}

// Appends to m_buttons, and layOut places the top row from left to right in that order.
QToolButton *ScriptEditorForm::addButton(const char *name, const QString &caption, void (ScriptEditorForm::*slot)())
{
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setAutoRaise(true);
    connect(b, &QToolButton::clicked, this, slot);
    m_buttons << b;
    return b;
}

// Gives null for a name that no button has; upper and lower case count as different.
QToolButton *ScriptEditorForm::button(const QString &objectName) const
{
    for (QToolButton *b : m_buttons)
        if (b->objectName() == objectName)
            return b;
    return nullptr;
}

void ScriptEditorForm::showMessages(const QByteArrayList &lines)
{
    QStringList shown;
    shown.reserve(lines.size());
    // Before "::" the compiler looks only for namespaces and types, so `text` here is not the
    // method text() of this class.
    for (const QByteArray &line : lines)
        shown << text::fromWire(line);
    // Repainting is held back while the list is emptied and refilled, so the user sees one change
    // and no flicker.
    m_messages->setUpdatesEnabled(false);
    m_messages->clear();
    m_messages->addItems(shown);
    m_messages->setUpdatesEnabled(true);
    // Refilling loses the scroll position; going to the end keeps the last line in view.
    if (m_messages->count() > 0)
        m_messages->scrollToBottom();
}

bool ScriptEditorForm::capturing() const
{
    return m_capture->isChecked();
}

void ScriptEditorForm::captureStarted()
{
    m_model->captureStarted();
}

void ScriptEditorForm::captureLine(const QByteArray &line)
{
    m_model->captureLine(line);
}

// Handles the key events of the text control, the search field and the chat field. Returning true
// ends the event here, while false lets the watched widget handle it as usual.
bool ScriptEditorForm::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool keyEvent = type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
    if (!keyEvent || !m_model)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);

    if (watched == m_editor || watched == m_editor->viewport()) {
        // Tab counts whatever modifiers are held, while the letters need Ctrl. Shift+Tab arrives
        // as Key_Backtab and so stays with the text control.
        const bool own = isEditorShortcut(*key) || key->key() == Qt::Key_Tab;
        // Qt sends ShortcutOverride ahead of the key press. Accepting it makes Qt deliver the key
        // as an ordinary KeyPress instead of firing a shortcut, and that press then reaches
        // windowShortcut below.
        if (type == QEvent::ShortcutOverride) {
            // Taken from the application's shortcuts (the main window's Ctrl+E among them).
            if (own)
                event->accept();
            return own;
        }
        if (type != QEvent::KeyPress)
            return false;
        if (own)
            return windowShortcut(*key);
        // Another key press counts as the user's own, even an arrow that types nothing. The step
        // has to be closed before the control sees the key, or the typed character would join the
        // captured script's undo step.
        endCaptureEdit();
        m_model->textKeyPressed();
        return false;
    }
    if (watched == m_find && type == QEvent::KeyPress && isEnter(*key)) {
        m_model->findNext(m_find->text());
        return true;
    }
    if (watched == m_chat && type == QEvent::KeyPress && isEnter(*key)) {
        // An empty line is not sent, but the key is used up in either case.
        const QByteArray line = text::toWire(m_chat->text());
        if (!line.isEmpty())
            m_host.enterChatLine(line);
        m_chat->clear();
        return true;
    }
    // The host sees each key release in the chat field and may answer with a text to show there;
    // without an answer the field stays as it is. The release of Enter comes here too, after its
    // press has cleared the field.
    if (watched == m_chat && type == QEvent::KeyRelease) {
        const Qt::KeyboardModifiers mods = key->modifiers();
        if (auto shown = m_host.chatKeyUp(key->key(), mods & Qt::ShiftModifier, mods & Qt::ControlModifier,
                                          mods & Qt::AltModifier)) {
            m_chat->setText(text::fromWire(*shown));
            // The caret goes behind the new text without selecting it, so typing goes on at the
            // end.
            m_chat->end(false);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Looks at the key alone, because eventFilter has already checked the modifiers. True means the
// key is used up.
bool ScriptEditorForm::windowShortcut(const QKeyEvent &key)
{
    switch (key.key()) {
    case Qt::Key_Tab: insertTabBlanks(); break;
    case Qt::Key_N: newClicked(); break;
    case Qt::Key_O: openClicked(); break;
    case Qt::Key_S: saveClicked(); break;
    case Qt::Key_T: compileClicked(); break;
    case Qt::Key_E: runClicked(); break;
    case Qt::Key_H: tutorialsClicked(); break;
    default: return false;
    }
    return true;
}

// Two blanks at the caret in place of a selection; the clipboard keeps what it held.
void ScriptEditorForm::insertTabBlanks()
{
    // These two calls repeat what eventFilter does for ordinary keys, since Tab branches off
    // before it gets there.
    endCaptureEdit();
    m_model->textKeyPressed();
    m_editor->replaceSelectedText(QStringLiteral("  "));
}

// True reports the focus change as done; as nothing was moved, the focus stays where it is.
bool ScriptEditorForm::focusNextPrevChild(bool)
{
    return true;
}

void ScriptEditorForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

// The text control and the list are the window's width - 9 wide and the text its height - 148
// high; the buttons stand above, the list and the edit rows below.
void ScriptEditorForm::layOut()
{
    const int w = width();
    const int h = height();
    int x = 2;
    for (QToolButton *b : m_buttons) {
        // Find All belongs to the search row and is placed there by name further down.
        if (b->objectName() == QLatin1String("FindAll"))
            continue;
        const int bw = b->sizeHint().width();
        b->setGeometry(x, 2, bw, kButtonRowHeight - 4);
        x += bw + 2;
    }
    // The 148 covers what is not text: 26 for the buttons, 2 + 70 for the list, 4 + 24 + 20 for
    // the two rows and 2 to spare. A height of 480 gives a text 332 high, the list at 360 and the
    // rows at 434 and 458, the last one ending at 478. The floor of 20 keeps the size positive in
    // a tiny window.
    const int editorHeight = std::max(h - 148, 20);
    m_editor->setGeometry(0, kButtonRowHeight, std::max(w - 9, 20), editorHeight);
    const int listTop = kButtonRowHeight + editorHeight + 2;
    m_messages->setGeometry(0, listTop, std::max(w - 9, 20), kListHeight);
    const int row1 = listTop + kListHeight + 4;
    const int row2 = row1 + 24;
    auto place = [this](const char *name, int left, int top, int width) {
        // A name that is not found is passed over silently, so a control renamed in buildControls
        // would stay unplaced without an error.
        if (auto *c = findChild<QWidget *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly))
            c->setGeometry(left, top, width, 20);
    };
    place("ArgsLabel", 2, row1, 34);
    place("ScriptArgsEdit", 38, row1, 180);
    place("FindLabel", 226, row1, 34);
    place("FindEdit", 262, row1, 140);
    place("FindAll", 406, row1, 70);
    place("CaptureScriptsCheckBox", 484, row1, 130);
    place("ChatLabel", 2, row2, 34);
    place("Edit1", 38, row2, std::max(w - 9 - 38, 40));
}

// ScriptEditorText over the text control.

QString ScriptEditorForm::text() const
{
    return m_editor->text();
}

void ScriptEditorForm::loadText(const QString &text)
{
    endCaptureEdit();
    m_editor->setText(text);
    // Undo must not lead back to the script shown before. Emptying the history also makes the
    // loaded text count as unmodified.
    m_editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
}

void ScriptEditorForm::replaceTextUndoable(const QString &text)
{
    // The flag keeps beginUndoAction and endUndoAction in pairs: the first edit of a capture opens
    // the step, and later replacements or lines join it.
    if (!m_captureEditOpen) {
        m_editor->beginUndoAction();
        m_captureEditOpen = true;
    }
    // Replacing a selection of the whole text goes through the undo history, so the user can get
    // the previous script back.
    m_editor->selectAll(true);
    m_editor->replaceSelectedText(text);
}

void ScriptEditorForm::appendUndoable(const QString &text)
{
    if (!m_captureEditOpen) {
        m_editor->beginUndoAction();
        m_captureEditOpen = true;
    }
    // QsciScintilla::append drops the undo history; the message itself keeps it.
    const QByteArray bytes = text.toUtf8();
    // The length is counted in bytes, not characters: "é" is one character but two bytes.
    m_editor->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()),
                            bytes.constData());
}

// A captured script's clear and lines are one step on the undo stack, closed by the user's next edit.
void ScriptEditorForm::endCaptureEdit()
{
    // Does nothing when no step is open, so callers need not check first.
    if (m_captureEditOpen) {
        m_captureEditOpen = false;
        m_editor->endUndoAction();
    }
}

bool ScriptEditorForm::modified() const
{
    return m_editor->isModified();
}

void ScriptEditorForm::setModified(bool modified)
{
    m_editor->setModified(modified);
}

// Line and column both count from 0.
void ScriptEditorForm::setCaret(int line, int column)
{
    m_editor->setCursorPosition(line, column);
}

void ScriptEditorForm::markLine(int line)
{
    m_markedLine = line;
    // The old mark goes first, so at most one line is marked; a negative line only clears.
    m_editor->markerDeleteAll(kMarkMarker);
    const long length = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // Clearing and filling act on the current indicator, so it is chosen before both.
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kMarkIndicator);
    // The whole text is cleared, because edits may have moved the white text away from the line
    // that was marked.
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL, length);
    if (line < 0)
        return;
    m_editor->markerAdd(line, kMarkMarker);
    const long start = m_editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    // This position lies before the line break, so an empty line has start equal to end and gets
    // the background alone.
    const long end = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    if (end > start)
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start),
                                end - start);
}

void ScriptEditorForm::scrollToCaret()
{
    m_editor->ensureCursorVisible();
}

void ScriptEditorForm::focusText()
{
    m_editor->setFocus();
}

// The buttons.

void ScriptEditorForm::newClicked() { m_model->newScript(); }
void ScriptEditorForm::openClicked() { m_model->openScript(); }
void ScriptEditorForm::saveClicked() { m_model->saveScript(); }
// The argument line is read at each click, so a change to it counts from the next compile or run.
void ScriptEditorForm::compileClicked() { m_model->compile(text::toWire(m_args->text())); }
void ScriptEditorForm::runClicked() { m_model->run(text::toWire(m_args->text())); }
void ScriptEditorForm::tutorialsClicked() { m_model->openTutorial(0); }
void ScriptEditorForm::functionsClicked() { m_model->openTutorial(1); }
void ScriptEditorForm::demosClicked() { m_model->openTutorial(2); }
void ScriptEditorForm::sendClicked() { m_model->sendToLogs(); }
void ScriptEditorForm::findAllClicked() { m_model->findAll(m_find->text()); }
void ScriptEditorForm::roomScriptClicked() { m_model->openRoomScript(); }

void ScriptEditorForm::messageDoubleClicked(QListWidgetItem *item)
{
    // Undoes the conversion made by showMessages, so the model gets the message as bytes again.
    if (item)
        m_model->jumpTo(text::toWire(item->text()));
}

} // namespace qo::scripting::ui
