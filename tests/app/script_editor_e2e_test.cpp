// SPDX-License-Identifier: GPL-3.0-or-later
// The script editor in the running client: shown by Ctrl+E and "Edit Scripts", compiling and
// running through the script host, jumping from the error line, saying the script into the room,
// capturing a peer's script, and the text control's own keys (Tab, Ctrl+T, Ctrl+Z).
#include "http_media_server.h"
#include "room_script_server.h"
#include "running_client.h"

#include "app/link_router.h"
#include "common/text_codec.h"
#include "scripting/script_host.h"
#include "scripting/ui/script_editor_form.h"
#include "shell/ui/main_window.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

namespace qo::test {
namespace {

using scripting::ui::ScriptEditorForm;

// Delivers the three events straight to the widget with sendEvent, so its handlers have run by the
// time the helper returns and callers can check the outcome on the next line. Qt's shortcut map is
// not consulted on this path. A key event the widget does not accept is passed on to its parents
// by QApplication.
void key(QWidget *w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {})
{
    // A platform key press is preceded by a ShortcutOverride, and handlers or filters that claim a
    // key there need to see it first. Whether it was accepted is not looked at: the press follows
    // in either case.
    QKeyEvent over(QEvent::ShortcutOverride, k, mods, text);
    QCoreApplication::sendEvent(w, &over);
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QCoreApplication::sendEvent(w, &release);
}

// Matches on the beginning of the text, so "[Error] (" finds an error at whatever position. An
// empty list gives false.
bool listed(const ScriptEditorForm &f, const QString &start)
{
    for (int i = 0; i < f.messages()->count(); ++i)
        if (f.messages()->item(i)->text().startsWith(start))
            return true;
    return false;
}

// Returns the first match, or null when there is none. The list widget keeps ownership, so the
// pointer must not be used after the messages are cleared or replaced.
QListWidgetItem *item(const ScriptEditorForm &f, const QString &start)
{
    for (int i = 0; i < f.messages()->count(); ++i)
        if (f.messages()->item(i)->text().startsWith(start))
            return f.messages()->item(i);
    return nullptr;
}

// The speech lines the server received, in order.
QByteArrayList said(TestServer &server)
{
    // The 12 skipped below is the length of "[ROOMSPEACH]"; whatever stands before the tag goes
    // too, so "[ROOMSPEACH]ran" gives "ran".
    QByteArrayList lines;
    for (const TestServer::Received &r : server.received())
        if (r.line.contains("[ROOMSPEACH]"))
            lines << r.line.mid(r.line.indexOf("[ROOMSPEACH]") + 12);
    return lines;
}

// Three lines joined by CRLF with none after the last, which is why sending it yields three lines
// between the markers and no empty fourth.
const QString kTalkScript = QStringLiteral("begin\r\n  Talk('ran');\r\nend.");

} // namespace

TEST(ScriptEditorE2e, CtrlEAndEditScriptsShowTheEditor)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    ScriptEditorForm *form = c.windows->scriptEditor();
    ASSERT_NE(form, nullptr);
    // The window looked up by name must be the same object, not a second editor.
    EXPECT_EQ(form, c.windows->window("vseditor"));
    EXPECT_EQ(form->windowTitle(), "Script Editor");
    EXPECT_EQ(form->scriptEditor()->text(), "Program test;\r\nbegin\r\nend.");
    EXPECT_FALSE(form->scriptEditor()->isModified());

    // The control character is passed as the key's text, as a keyboard would; the empty chat line
    // afterwards shows that it was not typed into the line.
    key(c.windows->mainWindow()->chatLine(), Qt::Key_E, Qt::ControlModifier, QStringLiteral("\x05"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(c.windows->mainWindow()->chatLine()->text().isEmpty());

    // The form is hidden before each further way of opening it, because otherwise it would still
    // be visible from the previous one and the check would prove nothing.
    form->hide();
    c.client->logWindow()->button(QStringLiteral("EditScriptsSpeedButton"))->click();
    EXPECT_TRUE(form->isVisible());
    form->hide();
    c.client->logWindow()->button(QStringLiteral("EditScriptsSpeedButton2"))->click();
    EXPECT_TRUE(form->isVisible());
    form->hide();
    c.client->parts().links->dispatchUrl("wo:s");
    EXPECT_TRUE(form->isVisible());

    // The resize rule: text and list the width - 9, the text the height - 148.
    form->resize(700, 500);
    // For a 700 by 500 form this gives 700 - 9 = 691 and 500 - 148 = 352.
    EXPECT_EQ(form->scriptEditor()->width(), 691);
    EXPECT_EQ(form->scriptEditor()->height(), 352);
    EXPECT_EQ(form->messages()->width(), 691);
}

TEST(ScriptEditorE2e, CompileShowsCompiledOrTheErrorWhoseLineTheListJumpsTo)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    ScriptEditorForm &form = *c.windows->scriptEditor();
    form.show();
    form.scriptEditor()->setText(kTalkScript);
    form.button(QStringLiteral("CompileScriptSpeedButton"))->click();
    // The result is polled for, so the test does not depend on the message being listed before
    // click() returns.
    EXPECT_TRUE(waitUntil([&] { return listed(form, QStringLiteral("Compiled.")); }));

    // Ctrl+T in the text compiles and leaves the lines in place.
    form.scriptEditor()->setText(QStringLiteral("begin\r\n  x := 1;\r\n  Talk('a')\r\n  y;\r\nend."));
    // Kept for the comparison after Ctrl+T, because Scintilla's own binding of that key swaps the
    // current line with the one above it.
    const QString before = form.scriptEditor()->text();
    key(form.scriptEditor(), Qt::Key_T, Qt::ControlModifier, QStringLiteral("\x14"));
    ASSERT_TRUE(waitUntil([&] { return listed(form, QStringLiteral("[Error] (")); }));
    EXPECT_EQ(form.scriptEditor()->text(), before);
    // The earlier success message must be gone, so a new compile starts from a cleared list.
    EXPECT_FALSE(listed(form, QStringLiteral("Compiled.")));

    QListWidgetItem *error = item(form, QStringLiteral("[Error] ("));
    // "[Error] (" is nine characters long, so "[Error] (3:5): ..." leaves "3:5): ..." and the part
    // before the first colon is 3. Text that is not a number would give 0 and fail the assertion
    // below.
    const int line = error->text().mid(9).section(':', 0, 0).toInt();
    ASSERT_GT(line, 1);
    // Emitting the list's signal stands for the double-click; the checks below need the connected
    // handler to have run when emit returns.
    emit form.messages()->itemDoubleClicked(error);
    int caretLine = -1, caretIndex = -1;
    form.scriptEditor()->getCursorPosition(&caretLine, &caretIndex);
    EXPECT_EQ(caretLine, line - 1);
    EXPECT_EQ(form.markedLine(), line - 1);
    // The value is a bit mask of the markers on that line, so nonzero means at least one is set,
    // whichever number it has.
    const unsigned markers = form.scriptEditor()->markersAtLine(line - 1);
    EXPECT_NE(markers, 0u);

    // Any key typed into the text clears the mark.
    key(form.scriptEditor(), Qt::Key_Right);
    // -1 stands for no marked line. The Right key inserts nothing, so the mark goes even when the
    // text is unchanged.
    EXPECT_EQ(form.markedLine(), -1);
    EXPECT_EQ(form.scriptEditor()->markersAtLine(line - 1), 0u);
}

TEST(ScriptEditorE2e, RunSaysIntoTheRoomAndSendDeliversTheScriptLines)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    ScriptEditorForm &form = *c.windows->scriptEditor();
    form.show();
    form.scriptEditor()->setText(kTalkScript);
    form.button(QStringLiteral("ScriptExecuteSpeedButton"))->click();
    EXPECT_TRUE(sent(c.server, "[ROOMSPEACH]ran"));
    // The run also leaves the script in memo1, in the wire encoding and with its CRLF line ends
    // intact.
    EXPECT_EQ(c.client->scripts().memo1, text::toWire(kTalkScript));

    form.button(QStringLiteral("SendScriptAsATextMacro"))->click();
    c.roundTrip();
    const QByteArrayList lines = said(c.server);
    // Each script line is sent with a leading semicolon, as the two markers are: "begin" goes out
    // as ";begin", and the indentation of the second line stays behind the semicolon.
    const QByteArrayList expected{";----- Script Starts Below -----", ";begin", ";  Talk('ran');", ";end.",
                                  ";----- Script Ends Above -----"};
    // The run above has already said "ran", so the tail of the list is compared. The size check
    // keeps the start index from going negative.
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(lines.mid(lines.size() - expected.size()), expected);
}

TEST(ScriptEditorE2e, ACapturedScriptFillsTheEditorAndCtrlZBringsTheTextBack)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    ScriptEditorForm &form = *c.windows->scriptEditor();
    form.show();
    form.scriptEditor()->setText(QStringLiteral("my own work"));

    // Unchecked: nothing is captured.
    c.server.inject("Peer", "[ROOMSPEACH]", ";----- Script Starts Below -----");
    c.server.inject("Peer", "[ROOMSPEACH]", ";ignored");
    c.server.inject("Peer", "[ROOMSPEACH]", ";----- Script Ends Above -----");
    // The round trip lets the injected lines be handled first; without it the text could be
    // unchanged merely because nothing had arrived yet.
    c.roundTrip();
    EXPECT_EQ(form.scriptEditor()->text(), "my own work");

    form.captureBox()->setChecked(true);
    c.server.inject("Peer", "[ROOMSPEACH]", ";----- Script Starts Below -----");
    c.server.inject("Peer", "[ROOMSPEACH]", ";begin");
    // A line from someone else in the middle of Peer's script must not end up in it: the capture
    // follows the speaker of the start marker.
    c.server.inject("Other", "[ROOMSPEACH]", ";not this one");
    // Just the leading semicolon is taken off, so the two blanks of indentation survive in the
    // expected text.
    c.server.inject("Peer", "[ROOMSPEACH]", ";  Talk('caught');");
    c.server.inject("Peer", "[ROOMSPEACH]", ";end.");
    c.server.inject("Peer", "[ROOMSPEACH]", ";----- Script Ends Above -----");
    ASSERT_TRUE(waitUntil([&] { return form.scriptEditor()->text() == "begin\r\n  Talk('caught');\r\nend."; }))
        << qPrintable(form.scriptEditor()->text());
    // Captured text counts as unsaved work, unlike a script loaded from a file.
    EXPECT_TRUE(form.scriptEditor()->isModified());
    c.roundTrip();
    EXPECT_FALSE(sent(c.server, "[ROOMSPEACH]caught", 200)); // captured, never run

    // One undo has to bring back the whole earlier text, not a single captured line.
    key(form.scriptEditor(), Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
    EXPECT_EQ(form.scriptEditor()->text(), "my own work");
}

TEST(ScriptEditorE2e, TabPutsTwoBlanksAndLeavesTheClipboard)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    ScriptEditorForm &form = *c.windows->scriptEditor();
    form.show();
    // Known content on the clipboard would reveal a Tab that inserts its blanks by way of copy and
    // paste.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QsciScintilla *text = form.scriptEditor();
    text->setText(QStringLiteral("abcdef"));
    // The end index is exclusive: 1 to 3 covers "b" and "c", and Tab replaces them with two blanks
    // instead of indenting the line.
    text->setSelection(0, 1, 0, 3); // "bc"
    key(text, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_EQ(text->text(), "a  def");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

// Open Room Script loads the downloaded script of the room in view; a room without one says so.
TEST(ScriptEditorE2e, OpenRoomScriptLoadsTheRoomsScript)
{
    // The media server has to be running before the client starts, because its port is handed to
    // start().
    HttpMediaServer media;
    ASSERT_TRUE(media.start());
    const QByteArray script = "begin\r\n  if GetRoomEvent = RERoomEnter then SendData('entered');\r\nend.\r\n";
    media.serve("/Lobbyscript.pas", script);
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start(media.port()));
    ScriptEditorForm &form = *c.windows->scriptEditor();
    form.show();

    form.button(QStringLiteral("SpeedButton1"))->click();
    EXPECT_TRUE(c.logged(QStringLiteral("Error: No script in this room to load.")));

    ASSERT_TRUE(sendRoom(c.server, "lobby1", "Lobbyscript", "Lobby"));
    // The script's own "entered" proves that it has been downloaded and run, so the second click
    // finds a script to load.
    ASSERT_TRUE(sent(c.server, "[SEND DATA ]entered"));
    form.button(QStringLiteral("SpeedButton1"))->click();
    // Compared as wire bytes, including the CRLF at the very end, so loading may neither add nor
    // trim a line end.
    EXPECT_EQ(text::toWire(form.scriptEditor()->text()), script);
    EXPECT_FALSE(form.scriptEditor()->isModified());
    EXPECT_TRUE(form.model().fileName().endsWith(QStringLiteral("/Lobbyscript.pas"))) << qPrintable(form.model().fileName());
}

// The window's chat line feeds the main chat line and walks the shared history.
TEST(ScriptEditorE2e, TheChatLineSpeaksIntoTheRoom)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    ScriptEditorForm &form = *c.windows->scriptEditor();
    form.show();
    typeLine(form.chatEdit(), QStringLiteral("hello from the editor"));
    EXPECT_TRUE(sent(c.server, "[ROOMSPEACH]hello from the editor"));
    EXPECT_TRUE(form.chatEdit()->text().isEmpty());
    // Sending emptied the line, so the text seen after Up can come from the history alone.
    key(form.chatEdit(), Qt::Key_Up);
    EXPECT_EQ(form.chatEdit()->text(), "hello from the editor");
}

namespace {

// Stands in for the scripting side so that the form can be built without a client or server. Apart
// from counting compiles it does nothing, and it answers queries with "offline" or no value.
struct QuietHost final : scripting::ScriptEditorHost {
    int compiles = 0;
    void compile(const QByteArray &, const QByteArray &) override { ++compiles; }
    void run(const QByteArray &, const QByteArray &) override {}
    void clearMessages() override {}
    void addMessages(const QByteArrayList &) override {}
    Said sayInRoom(const QByteArray &, QString *) override { return Said::Offline; }
    void chatLine(const QByteArray &) override {}
    std::optional<QString> roomScriptPath(bool *) override { return std::nullopt; }
    QString scriptsFolder() const override { return {}; }
    void openWebPage(const QByteArray &) override {}
    void enterChatLine(const QByteArray &) override {}
    std::optional<QByteArray> chatKeyUp(int, bool, bool, bool) override { return std::nullopt; }
};

// Records the questions and answers Cancel, and returns no path, so no modal dialog can block the
// test.
struct CountingDialogs final : scripting::ScriptEditorDialogs {
    QStringList asked;
    Answer ask(const QString &question, bool) override
    {
        asked << question;
        return Answer::Cancel;
    }
    std::optional<QString> openPath(const QString &, const QString &) override { return std::nullopt; }
    std::optional<QString> savePath(const QString &, const QString &) override { return std::nullopt; }
    void showMessage(const QString &) override {}
};

} // namespace

// The pop-up menu in place of the text control's own, the window's keys, and the marked line as
// QScintilla draws it: a blue background marker and the white text indicator over one line.
TEST(ScriptEditorForm, MenuKeysAndTheMarkedLine)
{
    // The host and the dialogs are declared before the form so that they are destroyed after it;
    // the form is given a reference to one and a pointer to the other.
    QuietHost host;
    CountingDialogs dialogs;
    ScriptEditorForm form(host, &dialogs);
    QStringList items;
    for (QAction *a : form.popupMenu()->actions())
        items << a->text() + " " + a->shortcut().toString();
    // toString() uses Qt's portable format by default, so the expected "Ctrl+C" does not depend on
    // platform or language.
    EXPECT_EQ(items, (QStringList{"Copy Ctrl+C", "Paste Ctrl+V", "New Ctrl+N", "Open Ctrl+O", "Save Ctrl+S",
                                  "Compile Ctrl+T", "Execute Ctrl+E", "Help Ctrl+H"}));
    EXPECT_EQ(form.scriptEditor()->contextMenuPolicy(), Qt::CustomContextMenu);

    QsciScintilla *text = form.scriptEditor();
    text->setText(QStringLiteral("one\r\ntwo\r\nthree\r\n"));
    key(text, Qt::Key_N, Qt::ControlModifier, QStringLiteral("\x0e")); // modified: asked, Cancel keeps it
    EXPECT_EQ(dialogs.asked, QStringList{"File has not been saved, save now?"});
    EXPECT_EQ(text->text(), "one\r\ntwo\r\nthree\r\n");
    key(text, Qt::Key_T, Qt::ControlModifier, QStringLiteral("\x14"));
    EXPECT_EQ(host.compiles, 1);

    form.model().jumpTo("[Error] (2:1): x");
    EXPECT_EQ(form.markedLine(), 1);
    EXPECT_NE(text->markersAtLine(1), 0u);
    const long lineStart = text->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 1UL);
    const long mid = lineStart + 1;
    EXPECT_NE(text->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, 9UL, mid), 0);
    // QScintilla's empty line after the last line end is no line of the text.
    form.model().jumpTo("[Error] (4:1): x");
    // Three line ends give QScintilla four lines, the last one empty. A jump to it is ignored and
    // the earlier mark stays where it was.
    EXPECT_EQ(form.markedLine(), 1);
    form.model().jumpTo("[Found] (3:6) three");
    int line = -1, index = -1;
    text->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(index, 5);
    EXPECT_EQ(form.markedLine(), 2);
    // The mark moves instead of adding up: both the marker and the indicator have left the line
    // marked before.
    EXPECT_EQ(text->markersAtLine(1), 0u);
    EXPECT_EQ(text->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, 9UL, mid), 0);
}

} // namespace qo::test
