// SPDX-License-Identifier: GPL-3.0-or-later
// The script editor's rules without a text control: line counting, message jumps, the search,
// the save and confirm paths, what is said into the room, file checks and the capture.
#include "scripting/script_editor_model.h"
#include "scripting/room_script_start.h"
#include "support/temp_app_dir.h"

#include <QDir>
#include <QFile>

#include <deque>
#include <gtest/gtest.h>

using namespace qo;
using namespace qo::scripting;

namespace {

// The text control: loading marks the text modified as the real one does; the model clears it.
struct FakeText : ScriptEditorText {
    // Plain fields stand in for the control's state, so a test can set them directly and read what
    // the model did. The -1 values mean that no caret was set and no line is marked.
    QString body;
    bool isModified = false;
    int caretLine = -1, caretColumn = -1, marked = -1;
    bool focused = false, scrolled = false;
    QStringList undo; // texts before each undoable edit

    QString text() const override { return body; }
    // A load drops the undo history, unlike the two undoable edits below. It leaves the text
    // marked modified, so a model that forgets to clear the flag after loading fails the tests.
    void loadText(const QString &t) override
    {
        body = t;
        isModified = true;
        undo.clear();
    }
    void replaceTextUndoable(const QString &t) override
    {
        // The old text is stored before the change, so the first entry is the text as it was
        // before the first undoable edit.
        undo << body;
        body = t;
        isModified = true;
    }
    void appendUndoable(const QString &t) override
    {
        undo << body;
        body += t;
        isModified = true;
    }
    bool modified() const override { return isModified; }
    void setModified(bool m) override { isModified = m; }
    void setCaret(int line, int column) override
    {
        caretLine = line;
        caretColumn = column;
    }
    // -1 takes the mark away; other values are line numbers that start at 0, like those of
    // setCaret.
    void markLine(int line) override { marked = line; }
    void scrollToCaret() override { scrolled = true; }
    void focusText() override { focused = true; }
};

// Answers and paths are queued by the test and used up in order, while the questions, messages and
// folders are recorded for checking.
struct FakeDialogs : ScriptEditorDialogs {
    std::deque<Answer> answers;
    std::deque<std::optional<QString>> paths;
    QStringList asked, messages, folders;

    // With no answer queued it picks the choice that does not go ahead: Cancel where offered,
    // otherwise No. An unexpected question therefore cannot overwrite a file, and it still shows
    // up in the asked list.
    Answer ask(const QString &question, bool withCancel) override
    {
        asked << question;
        if (answers.empty())
            return withCancel ? Answer::Cancel : Answer::No;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    // Open and save draw from the same queue, so a test that does both must list the paths in call
    // order. No path, whether queued as such or because the queue is empty, acts as a cancelled
    // dialog.
    std::optional<QString> path(const QString &folder)
    {
        folders << folder;
        if (paths.empty())
            return std::nullopt;
        auto p = paths.front();
        paths.pop_front();
        return p;
    }
    std::optional<QString> openPath(const QString &folder, const QString &) override { return path(folder); }
    std::optional<QString> savePath(const QString &folder, const QString &) override { return path(folder); }
    void showMessage(const QString &text) override { messages << text; }
};

struct FakeHost : ScriptEditorHost {
    QByteArrayList messages, said, chat;
    QList<std::pair<QByteArray, QByteArray>> compiled, ran;
    int cleared = 0;
    Said answer = Said::Sent;
    // Compared with the number of lines already said: 2 lets two lines through and fails the
    // third. The default of -1 equals no size, so no write fails.
    int failAfter = -1; // the line index whose write fails
    QString mediaFolder;
    QByteArray roomScript;
    QByteArrayList pages;

    void compile(const QByteArray &source, const QByteArray &arg) override { compiled.append({source, arg}); }
    void run(const QByteArray &source, const QByteArray &arg) override { ran.append({source, arg}); }
    void clearMessages() override
    {
        ++cleared;
        messages.clear();
    }
    void addMessages(const QByteArrayList &lines) override { messages << lines; }
    // An answer other than Sent returns first and records nothing. The failure check comes next,
    // so the failing line is not recorded either and the reason is put in the error text.
    Said sayInRoom(const QByteArray &text, QString *error) override
    {
        if (answer != Said::Sent)
            return answer;
        if (failAfter == said.size()) {
            *error = QStringLiteral("broken pipe");
            return Said::Failed;
        }
        said << text;
        return Said::Sent;
    }
    void chatLine(const QByteArray &line) override { chat << line; }
    // Gives two kinds of empty result: a room without a script leaves the refused flag alone, and
    // a name that the real path function turns down sets it. The model needs the difference to
    // choose whether to report a missing script.
    std::optional<QString> roomScriptPath(bool *refused) override
    {
        // A local log that passes lines on to the chat list, so what the path function reports is
        // checked together with the model's own chat lines.
        struct Log : ChatLog {
            QByteArrayList *lines;
            void addChatLine(QByteArrayView t) override { lines->append(t.toByteArray()); }
        } log;
        log.lines = &chat;
        if (roomScript.isEmpty())
            return std::nullopt;
        auto p = scripting::roomScriptPath(mediaFolder, roomScript, &log);
        *refused = !p;
        return p;
    }
    QString scriptsFolder() const override { return QStringLiteral("Scripts"); }
    void openWebPage(const QByteArray &path) override { pages << path; }
    void enterChatLine(const QByteArray &) override {}
    std::optional<QByteArray> chatKeyUp(int, bool, bool, bool) override { return std::nullopt; }
};

// The model is given the three fakes, so they are declared before it: members are built in this
// order and destroyed in reverse, which keeps the fakes alive as long as the model.
struct Editor : ::testing::Test {
    test::TempAppDir dir;
    FakeText text;
    FakeDialogs dialogs;
    FakeHost host;
    ScriptEditorModel model{text, dialogs, host};

    void SetUp() override { model.start(); }
    // Acts like typing by the user: it sets the text and the flag directly, adds no undo entry and
    // leaves the model uninformed.
    void type(const QString &t)
    {
        text.body = t;
        text.isModified = true;
    }
};

} // namespace

TEST(ScriptEditorText, LinesAsTheEditorCountsThem)
{
    const struct {
        const char *text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"\r\n", {""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scriptLines(QString::fromLatin1(c.text)), c.lines) << c.text;
}

TEST(ScriptEditorText, MessageJumps)
{
    using K = MessageJump::Kind;
    const struct {
        const char *message;
        std::optional<K> kind;
        int line, column;
    } cases[] = {
        {"[Error] (12:5): Unknown identifier 'x'", K::Error, 12, 1},
        {"[Found] (3:7) begin", K::Found, 3, 7},
        {"[Hint] (4:1): Variable 'i' never used", K::Hint, 4, 1},
        {"Compile Failed. [Error] (2:1): x", K::Error, 2, 1},
        {"[Found] (1:2) [Error] (9:1): x", K::Found, 1, 2}, // Found is tested first
        {"[Warning] (2:1): x", std::nullopt, 0, 0},
        {"Compiled.", std::nullopt, 0, 0},
        {"[Error] (-1:2): x", std::nullopt, 0, 0},
        {"[Error] (0:2): x", std::nullopt, 0, 0},
        {"[Error] (99999999999:1): x", std::nullopt, 0, 0},
        {"[Error] (12", std::nullopt, 0, 0},
        {"[Found] (3:7", std::nullopt, 0, 0},
        {"[Found] (37) x", std::nullopt, 0, 0},
        {"[Found] (a:b) x", std::nullopt, 0, 0},
        {"[Hint] ( 4:1): x", std::nullopt, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        const auto jump = parseMessageJump(c.message);
        // Fatal on a mismatch, because the checks below read both optional values.
        ASSERT_EQ(jump.has_value(), c.kind.has_value());
        if (!jump)
            continue;
        EXPECT_EQ(jump->kind, *c.kind);
        EXPECT_EQ(jump->line, c.line);
        EXPECT_EQ(jump->column, c.column);
    }
}

TEST(ScriptEditorText, SendLines)
{
    EXPECT_EQ(sendLines({}), QByteArrayList{";Script is Empty!"});
    // Every line sent begins with a semicolon, the two frame lines too, and the final line end of
    // the script adds no empty line.
    EXPECT_EQ(sendLines(scriptLines("Talk('x');\r\n")),
              (QByteArrayList{";----- Script Starts Below -----", ";Talk('x');", ";----- Script Ends Above -----"}));
    EXPECT_EQ(firstUnencodableLine(QStringLiteral("a\r\n\u00e9\u20ac?\r\nb\u4e2d")), 3);
    EXPECT_EQ(firstUnencodableLine(QStringLiteral("\u00e9\u20ac?")), 0);
}

TEST_F(Editor, StartsWithTheNewScriptUnmodified)
{
    EXPECT_EQ(text.body, "Program test;\r\nbegin\r\nend.");
    EXPECT_FALSE(text.isModified);
    EXPECT_TRUE(model.fileName().isEmpty());
}

TEST_F(Editor, SearchFromTheLineAfterTheLastHitWithoutWrapping)
{
    model.searchTextChanged();
    model.findNext("PROGRAM");
    EXPECT_EQ(model.lastFoundLine(), 1);
    EXPECT_EQ(text.caretLine, 0);
    EXPECT_EQ(text.caretColumn, 0);
    EXPECT_EQ(text.marked, 0);
    EXPECT_TRUE(text.focused && text.scrolled);

    type("begin\r\n  x := 1;\r\n  Begin\r\nend.");
    model.searchTextChanged();
    model.findNext("begin");
    model.findNext("begin");
    EXPECT_EQ(model.lastFoundLine(), 3);
    EXPECT_EQ(text.caretColumn, 2);
    model.findNext("begin"); // no wrap: a miss changes nothing
    EXPECT_EQ(model.lastFoundLine(), 3);
    EXPECT_EQ(text.marked, 2);

    model.findNext(""); // an empty search text finds nothing
    EXPECT_EQ(model.lastFoundLine(), 3);
    // Changing the search text sets the last hit back to 0, so the next search starts at the first
    // line again.
    model.searchTextChanged();
    EXPECT_EQ(model.lastFoundLine(), 0);
}

TEST_F(Editor, FindAllAppendsEachHitOnceAndMovesTheLastHit)
{
    host.messages = {"Compiled."};
    type("Begin\r\nx\r\n  BEGIN end");
    model.findAll("begin");
    // Earlier messages stay. Line and column count from 1, and the line is shown in lower case
    // with its indent, so "  BEGIN end" is reported at 3:3.
    EXPECT_EQ(host.messages, (QByteArrayList{"Compiled.", "[Found] (1:1) begin", "[Found] (3:3)   begin end"}));
    EXPECT_EQ(model.lastFoundLine(), 3);
    model.findAll("begin"); // starts after the last hit
    EXPECT_EQ(host.messages.size(), 3);
    model.searchTextChanged();
    model.findAll("");
    EXPECT_EQ(host.messages.size(), 3);
}

TEST_F(Editor, JumpsFromMessages)
{
    QString twelve;
    for (int i = 1; i <= 12; ++i)
        twelve += QStringLiteral("line %1\r\n").arg(i);
    type(twelve);

    // An error moves the caret, marks the line and takes the focus. The mark stays until the next
    // key press in the text.
    model.jumpTo("[Error] (12:5): Semicolon expected");
    EXPECT_EQ(text.caretLine, 11);
    EXPECT_EQ(text.marked, 11);
    EXPECT_TRUE(text.focused);
    model.textKeyPressed();
    EXPECT_EQ(text.marked, -1);

    text.focused = false;
    // A hint just moves the caret: no mark is set and the focus stays where it was.
    model.jumpTo("[Hint] (3:1): unused");
    EXPECT_EQ(text.caretLine, 2);
    EXPECT_EQ(text.marked, -1);
    EXPECT_FALSE(text.focused);

    model.jumpTo("[Found] (2:3) ne 2");
    EXPECT_EQ(text.caretLine, 1);
    EXPECT_EQ(text.caretColumn, 2);
    EXPECT_EQ(text.marked, 1);

    // Outside the text (a final line end adds no line) or outside the line: nothing.
    for (const char *m : {"[Error] (13:1): x", "[Found] (2:99) x", "[Warning] (1:1): x"}) {
        // The caret and the mark must keep the values from the Found jump above, so a jump that is
        // partly carried out would show.
        model.jumpTo(m);
        EXPECT_EQ(text.caretLine, 1) << m;
        EXPECT_EQ(text.marked, 1) << m;
    }
}

// The save and confirm paths: which questions are asked, what is written, what the text becomes.
TEST_F(Editor, NewAndSaveAnswers)
{
    const QString existing = dir.file("old.pas");
    const QString fresh = dir.file("new.pas");
    using A = ScriptEditorDialogs::Answer;
    // The questions column counts both kinds: whether to save the edits, and whether to overwrite
    // a file that exists. The text is reset only when the edits were saved, dropped with No, or
    // not there; a step that is cancelled or declined keeps them.
    const struct {
        const char *name;
        bool modified;
        std::deque<A> answers;
        std::optional<QString> path;
        int questions;
        bool written, reset;
    } cases[] = {
        {"unmodified: no question", false, {}, std::nullopt, 0, false, true},
        {"No drops the edits", true, {A::No}, std::nullopt, 1, false, true},
        {"Cancel keeps them", true, {A::Cancel}, std::nullopt, 1, false, false},
        {"Yes, dialog cancelled", true, {A::Yes}, std::nullopt, 1, false, false},
        {"Yes, new file", true, {A::Yes}, fresh, 1, true, true},
        {"Yes, overwrite declined", true, {A::Yes, A::No}, existing, 2, false, false},
        {"Yes, overwrite accepted", true, {A::Yes, A::Yes}, existing, 2, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the disk before each case, because an earlier case may have written either
        // file.
        QFile::remove(fresh);
        dir.write("old.pas", "old");
        FakeText t;
        FakeDialogs d;
        ScriptEditorModel m(t, d, host);
        m.start();
        t.body = "edited";
        // Set by hand and not through type(), since the first case needs changed text with a clear
        // flag.
        t.isModified = c.modified;
        d.answers = c.answers;
        // One entry is queued in every case. If it holds no path, the save dialog opens and is
        // cancelled.
        d.paths = {c.path};
        m.newScript();
        EXPECT_EQ(d.asked.size(), c.questions);
        // Without a chosen path this looks at the new file, which was removed above, so any stray
        // write there would be noticed.
        const QString target = c.path.value_or(fresh);
        QFile f(target);
        const QByteArray onDisk = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        EXPECT_EQ(onDisk == "edited", c.written);
        EXPECT_EQ(t.body == kNewScriptText, c.reset);
        if (!c.reset)
            EXPECT_TRUE(t.isModified);
        // A declined overwrite must leave the old content in place, not an empty or shortened
        // file.
        if (c.path == existing && !c.written)
            EXPECT_EQ(onDisk, "old");
    }
}

TEST_F(Editor, OverwriteIsAskedOnlyForANewNameAndDeclinedKeepsTheOldName)
{
    const QString a = dir.file("a.pas");
    type("one");
    dialogs.paths = {a};
    ASSERT_TRUE(model.saveScript());
    EXPECT_EQ(model.fileName(), a);
    EXPECT_FALSE(text.isModified);

    type("two"); // the same name again: no question
    // The path equals the model's current file name, so the file is replaced without a question
    // although it exists.
    dialogs.paths = {a};
    ASSERT_TRUE(model.saveScript());
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_EQ(dir.read("a.pas"), "two");

    dir.write("b.pas", "keep");
    type("three");
    dialogs.paths = {dir.file("b.pas")};
    dialogs.answers = {ScriptEditorDialogs::Answer::No};
    EXPECT_FALSE(model.saveScript());
    EXPECT_EQ(dialogs.asked, QStringList{"The file you have selected already exists, Overwrite?"});
    EXPECT_EQ(dir.read("b.pas"), "keep");
    EXPECT_TRUE(text.isModified);
    // The name changes only after a successful save. If it changed on a declined one, the next
    // save to b.pas would overwrite that file without asking.
    EXPECT_EQ(model.fileName(), a);
    EXPECT_EQ(dialogs.folders.last(), "Scripts");

    // A failed write says why and keeps the flag.
    dialogs.paths = {dir.file("no/such/folder/c.pas")};
    EXPECT_FALSE(model.saveScript());
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(text.isModified);
}

TEST_F(Editor, Windows1252FilesRoundTripByteForByte)
{
    // The byte 0x81 has no character in Windows-1252. It is read as U+0081 and written back as the
    // same byte, so even such files survive unchanged.
    const QByteArray bytes = "Program t;\r\nbegin\r\n  Talk('caf\xe9 \x80 \x81');\r\nend.\r\n";
    dir.write("in.pas", bytes);
    // The first path answers the open dialog and the second the save dialog.
    dialogs.paths = {dir.file("in.pas"), dir.file("out.pas")};
    model.openScript();
    EXPECT_EQ(model.fileName(), dir.file("in.pas"));
    EXPECT_FALSE(text.isModified);
    EXPECT_EQ(text.body, QStringLiteral("Program t;\r\nbegin\r\n  Talk('caf\u00e9 \u20ac \u0081');\r\nend.\r\n"));
    ASSERT_TRUE(model.saveScript());
    EXPECT_EQ(dir.read("out.pas"), bytes);
}

TEST_F(Editor, RefusedFilesKeepTheText)
{
    // The length is given because the literal would otherwise end at its zero byte: five letters,
    // the zero and four more characters make ten.
    dir.write("nul.pas", QByteArray("begin\0end.", 10));
    // One byte over the limit, the smallest size that must be refused.
    dir.write("big.pas", QByteArray(kMaxScriptFileBytes + 1, 'a'));
    for (const char *name : {"nul.pas", "big.pas", "missing.pas"}) {
        SCOPED_TRACE(name);
        type("mine");
        text.isModified = false;
        dialogs.paths = {dir.file(name)};
        dialogs.messages.clear();
        model.openScript();
        EXPECT_EQ(text.body, "mine");
        // One message for each refused file, and it has to name the file.
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].contains(QString::fromLatin1(name)));
    }
}

TEST_F(Editor, CompileAndRunHandTheTextToTheHost)
{
    type("begin\r\nend.");
    host.messages = {"old"};
    model.compile("args");
    ASSERT_EQ(host.compiled.size(), 1);
    EXPECT_EQ(host.compiled[0], std::make_pair(QByteArray("begin\r\nend."), QByteArray("args")));
    EXPECT_TRUE(host.messages.isEmpty());
    model.run("a2");
    ASSERT_EQ(host.ran.size(), 1);
    EXPECT_EQ(host.ran[0].second, "a2");
    // Compile and Run clear the old messages once each, so the list shows the results of the
    // latest request.
    EXPECT_EQ(host.cleared, 2);

    // A character the script files cannot hold stops Compile, Run, Send and Save with its line.
    type(QStringLiteral("begin\r\n  Talk('\u4e2d');\r\nend."));
    model.compile({});
    model.run({});
    model.sendToLogs();
    EXPECT_FALSE(model.saveScript());
    EXPECT_EQ(host.compiled.size(), 1);
    EXPECT_EQ(host.ran.size(), 1);
    EXPECT_TRUE(host.said.isEmpty());
    // One message from each of the four calls. The check comes before any other work: nothing is
    // compiled, run or said, and the save dialog is not even opened, as the empty folder list
    // shows.
    ASSERT_EQ(dialogs.messages.size(), 4);
    EXPECT_TRUE(dialogs.messages[0].contains("Line 2"));
    EXPECT_TRUE(dialogs.folders.isEmpty());
}

TEST_F(Editor, SendScriptToLogs)
{
    // With failAfter at 2 the start line and ";x" go out, ";y" fails, and sending stops there
    // without the end line; one chat line reports it. Being offline sends nothing and adds no chat
    // line.
    const struct {
        const char *name;
        QString text;
        ScriptEditorHost::Said answer;
        int failAfter;
        QByteArrayList said;
        int chatLines;
    } cases[] = {
        {"empty", "", ScriptEditorHost::Said::Sent, -1, {";Script is Empty!"}, 0},
        {"one line", "x", ScriptEditorHost::Said::Sent, -1,
         {";----- Script Starts Below -----", ";x", ";----- Script Ends Above -----"}, 0},
        {"final line end", "x\r\n", ScriptEditorHost::Said::Sent, -1,
         {";----- Script Starts Below -----", ";x", ";----- Script Ends Above -----"}, 0},
        {"offline", "x", ScriptEditorHost::Said::Offline, -1, {}, 0},
        {"failed write", "x\r\ny", ScriptEditorHost::Said::Sent, 2, {";----- Script Starts Below -----", ";x"}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Must be emptied for each case, since failAfter is compared with the size of this list.
        host.said.clear();
        host.chat.clear();
        host.answer = c.answer;
        host.failAfter = c.failAfter;
        type(c.text);
        model.sendToLogs();
        EXPECT_EQ(host.said, c.said);
        EXPECT_EQ(host.chat.size(), c.chatLines);
    }
}

TEST_F(Editor, OpenRoomScript)
{
    QDir().mkpath(dir.file("Media/srv"));
    host.mediaFolder = dir.file("Media/srv");

    host.roomScript = ""; // a room without a script
    model.openRoomScript();
    host.roomScript = "Gone"; // no such file
    model.openRoomScript();
    // An empty script name and a missing file give the same message.
    EXPECT_EQ(host.chat, (QByteArrayList{"Error: No script in this room to load.", "Error: No script in this room to load."}));

    host.chat.clear();
    host.roomScript = "../escape";
    model.openRoomScript();
    // A refused name gives the path function's line alone; the model adds no message about a
    // missing script, and the text stays as it was.
    EXPECT_EQ(host.chat, QByteArrayList{"Room script name refused: ../escape"});
    EXPECT_EQ(text.body, kNewScriptText);

    dir.write("Media/srv/LOBBY.PAS", "begin end.");
    host.chat.clear();
    host.roomScript = "Lobby"; // found without regard to case
    model.openRoomScript();
    EXPECT_TRUE(host.chat.isEmpty());
    EXPECT_EQ(text.body, "begin end.");
    EXPECT_FALSE(text.isModified);
    // Opening the room's script also sets the name that the open dialog offers. It carries the
    // spelling found on disk, not the one the room gave.
    EXPECT_EQ(model.fileName(), model.openDialogName());
    EXPECT_TRUE(model.fileName().endsWith("LOBBY.PAS"));
}

TEST_F(Editor, CaptureIsUndoableAndLeavesTheTextModified)
{
    type("mine");
    // Cleared so that the check below shows the capture itself setting the flag.
    text.isModified = false;
    model.captureStarted();
    model.captureLine("begin");
    model.captureLine("end.");
    // Line ends go between the captured lines, with none after the last.
    EXPECT_EQ(text.body, "begin\r\nend.");
    EXPECT_TRUE(text.isModified);
    ASSERT_FALSE(text.undo.isEmpty());
    // The first undo entry is the text from before the capture, so the user can get it back by
    // undoing.
    EXPECT_EQ(text.undo.first(), "mine");
    EXPECT_TRUE(host.compiled.isEmpty());
    EXPECT_TRUE(host.ran.isEmpty());
}

TEST_F(Editor, TutorialPages)
{
    model.openTutorial(0);
    model.openTutorial(1);
    model.openTutorial(2);
    // Pages run from 0 to 2; a number past them opens nothing.
    model.openTutorial(3);
    EXPECT_EQ(host.pages, (QByteArrayList{"/tutorials/pascalscripts0.htm", "/tutorials/pascalscripts1.htm",
                                          "/tutorials/pascalscripts2.htm"}));
}
