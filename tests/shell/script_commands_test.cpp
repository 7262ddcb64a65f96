// SPDX-License-Identifier: GPL-3.0-or-later
// The script command family over fakes: script files by name with their arguments, the effects'
// sources verbatim, the rewrites, rules and news, and the good-bye mode.
#include "shell/commands/script_commands.h"

#include "support/fakes/context_fixture.h"
#include "support/fakes/scripted_prompts.h"
#include "support/temp_app_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qo;

namespace {

// Drops addresses. The command context needs a desktop, but no test here looks at what was opened.
class NoDesktop : public shell::CommandDesktop {
public:
    void openUrl(const QByteArray &) override {}
};

// Built-in sources and sources read from a file are recorded under different first words, so a
// test can tell which way a script was started.
class RecordingScriptHost : public shell::ScriptCommandHost {
public:
    QByteArray appDir() override { return dir; }
    // Kept apart from the call list, because some commands run a script without setting this
    // string at all.
    void setScriptArgString(const QByteArray &arg) override { argString = arg; }
    void runScriptText(const QByteArray &source, const QByteArray &arg) override
    {
        calls << "text " + source + " [" + arg + "]";
    }
    void runScriptFile(const QByteArray &source, const QByteArray &arg) override
    {
        calls << "file " + source + " [" + arg + "]";
    }
    void startByeMode(bool night) override { calls << (night ? "good night" : "good bye"); }

    QByteArray dir;
    // A start value that no command sets, so a string never written can be told from one written
    // as empty.
    QByteArray argString = "untouched";
    QByteArrayList calls;
};

struct Fixture {
    test::TempAppDir app;
    test::ContextFixture c;
    test::ScriptedPrompts prompts;
    NoDesktop desktop;
    shell::CommandContext context{c.ctx, prompts, desktop};
    RecordingScriptHost host;
    shell::ScriptCommands commands{context, host};

    Fixture()
    {
        // The closing slash is needed because the folder name is joined straight on, as in dir +
        // "Scripts/".
        host.dir = QDir(app.path()).absolutePath().toUtf8() + '/';
        QDir(app.path()).mkpath(QStringLiteral("Scripts"));
        writeScript("hello.pas", "begin Talk(ScriptArgString); end.");
    }
    void writeScript(const QString &name, const QByteArray &text)
    {
        // The file is a local object, so it is flushed and closed on return, before any command
        // reads it.
        QFile f(QDir(app.path()).filePath(QStringLiteral("Scripts/") + name));
        // A failed ASSERT returns from this function alone, and the constructor goes on; the test
        // is still marked as failed.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    void run(const QByteArray &line)
    {
        // The commands may rewrite the line they get, so they work on a copy and the caller's text
        // stays whole.
        QByteArray copy = line;
        commands.run(copy);
    }
};

TEST(ScriptCommands, ScriptFilesAreFoundCaseBlindWithTheirArgument)
{
    struct Case {
        QByteArray line, arg, argString, shownName;
    };
    // The name ends at the first blank, so "big world" is a single argument. The file on disk is
    // hello.pas, so the rows with HELLO also show that the lookup ignores case. In those rows the
    // argument string must be empty and not "untouched", so it is written even without an
    // argument.
    const Case cases[] = {
        // An inner blank splits off the argument; the name keeps its typed case.
        {"'S hello world", "world", "world", "hello"},
        {"'SCRIPT hello big world", "big world", "big world", "hello"},
        // No argument: the name is upper-cased and ScriptArgString stays empty.
        {"'S hello", "", "", "HELLO"},
        {"'script Hello", "", "", "HELLO"},
    };
    for (const Case &k : cases) {
        Fixture f;
        f.run(k.line);
        // The message shows the name as the command holds it, typed or upper-cased, and not the
        // spelling found on disk.
        const QByteArray path = f.host.dir + "Scripts/" + k.shownName + ".pas";
        EXPECT_EQ(f.c.chat.lines, QByteArrayList{"Executing: " + path}) << k.line.constData();
        EXPECT_EQ(f.host.calls, QByteArrayList{"file begin Talk(ScriptArgString); end. [" + k.arg + "]"})
            << k.line.constData();
        EXPECT_EQ(f.host.argString, k.argString) << k.line.constData();
    }
}

TEST(ScriptCommands, MissingScriptsAreReportedAndTheStaffGagIsNoScript)
{
    struct Case {
        QByteArray line;
        QByteArrayList chat;
    };
    // In 'SCRIPTTUTORIALS the character after the keyword is skipped as if it were the blank,
    // which leaves UTORIALS. The row with the trailing blank fails although hello.pas exists,
    // because the blank becomes part of the file name.
    const Case cases[] = {
        {"'SCRIPT nothere", {"Can not find: DIR/Scripts/NOTHERE.pas"}},
        // A trailing blank stays in the name.
        {"'SCRIPT hello ", {"Can not find: DIR/Scripts/HELLO .pas"}},
        {"'SCRIPTTUTORIALS", {"Can not find: DIR/Scripts/UTORIALS.pas"}},
        // A name that would leave the folder is not looked for outside it.
        {"'SCRIPT ../x", {"Can not find: DIR/Scripts/../X.pas"}},
        {"'SCRIPTGAG bob", {}},
        {"'SCRIPT", {}},
    };
    for (const Case &k : cases) {
        Fixture f;
        f.run(k.line);
        QByteArrayList expected;
        // The rows write DIR/ for the folder, whose path is not known until the fixture has made
        // it. The replacement is done on a copy, as the rows are constant.
        for (const QByteArray &line : k.chat)
            expected << QByteArray(line).replace("DIR/", f.host.dir);
        EXPECT_EQ(f.c.chat.lines, expected) << k.line.constData();
        EXPECT_TRUE(f.host.calls.isEmpty()) << k.line.constData();
    }
}

TEST(ScriptCommands, EffectsRunTheirSourcesVerbatim)
{
    struct Case {
        QByteArray line;
        QByteArrayList calls;
        QByteArray argString;
    };
    const QByteArray untouched = "untouched";
    // The number in the 'FLY sources is the direction, and 'FLYNE must give 9: read as 'FLYN with
    // more text it would run 8. 'KISS, 'HUG and 'SOFAOFF set the argument string to empty, while
    // 'POPIN and the slides leave it alone. Slide names match in any case but must be whole, so
    // "SLIDE UP" runs nothing.
    const Case cases[] = {
        {"'SOFA bob", {"text Var S : String; begin S:=ScriptArgString; Sofa8(S); end. [bob]"}, "bob"},
        {"'SOFAOFF", {"text begin ClearSprites; end. []"}, ""},
        {"'FLYN bob", {"text var S : String; begin S:=ScriptArgString; ScurryAll(8,S); end. [bob]"}, "bob"},
        {"'FLYNE bob", {"text var S : String; begin S:=ScriptArgString; ScurryAll(9,S); end. [bob]"}, "bob"},
        {"'FLYSW all", {"text var S : String; begin S:=ScriptArgString; ScurryAll(1,S); end. [all]"}, "all"},
        {"'FLYW x", {"text var S : String; begin S:=ScriptArgString; ScurryAll(4,S); end. [x]"}, "x"},
        {"'POPIN", {"text var S : String; begin S:=ScriptArgString; popin; end. []"}, untouched},
        {"'HEART bob", {"text var S : String; begin S:=ScriptArgString; Heart(S); end. [bob]"}, "bob"},
        {"'CIRCLE bob", {"text var S : String; begin S:=ScriptArgString; Circle(S); end. [bob]"}, "bob"},
        {"'KISS", {"text begin Kiss; end. []"}, ""},
        {"'HUG", {"text begin Hugs; end. []"}, ""},
        {"'EFFECT slideup",
         {"text Var X, Y, I : Integer; begin X:=GetMouseX-75; Y:=GetMouseY-75; for I := 1 to 20 do "
          "MoveMeTo(X,Y-I*10); end. []"},
         untouched},
        {"'EFFECT SLIDE",
         {"text Var X, Y, I : Integer; begin X:=GetMouseX-75; Y:=GetMouseY-75; For I:=1 to 20 Do Begin "
          "MoveMeTo(X-I*10,Y); End; end. []"},
         untouched},
        // Effects without their argument, and a slide name not whole, run nothing.
        {"'EFFECT SLIDE UP", {}, untouched},
        {"'SOFA ", {}, untouched},
        {"'FLYN ", {}, untouched},
        {"'HEART", {}, untouched},
        {"'GOODBYE", {"good bye"}, untouched},
        {"'GOODNIGHT", {"good night"}, untouched},
    };
    for (const Case &k : cases) {
        Fixture f;
        f.run(k.line);
        // The whole source is compared, so a change of one blank or letter in a built-in script
        // fails its row.
        EXPECT_EQ(f.host.calls, k.calls) << k.line.constData();
        EXPECT_EQ(f.host.argString, k.argString) << k.line.constData();
    }
}

TEST(ScriptCommands, RulesAndNewsAskTheServer)
{
    Fixture f;
    f.run("'RULES");
    f.run("'NEWS");
    // Both lines run in one fixture, so the list also shows that each command sends a single
    // request and that neither sets off the other.
    EXPECT_EQ(f.c.sender.lines, (QByteArrayList{"[SERVRRULES]", "[SERVERNEWS]"}));
}

} // namespace
