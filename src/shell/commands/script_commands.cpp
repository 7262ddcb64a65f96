// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/commands/script_commands.h"

#include "common/app_dir.h"
#include "common/chat_log.h"
#include "common/file_names.h"
#include "common/line_sender.h"
#include "common/text_codec.h"
#include "connection/client_context.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qo::shell {

using scripting::matchesKeyword;

namespace {

QByteArray restFrom(const QByteArray &line, qsizetype p)
{
    // Counts from 1 at the leading "'", so the argument of "'HEART Bob" starts at position 8. Past
    // the end the result is empty, which effect and runScriptNamed take as "no argument given".
    return p - 1 < line.size() ? line.mid(p - 1) : QByteArray();
}

// `from` is the 1-based position of the argument after the quote, the keyword and one blank. The
// one-letter directions carry that blank in the keyword, so "FLYN " does not also match a line
// with FLYNE or FLYNW; their argument still starts at 7, that of the two-letter ones at 8.
struct ArgEffect {
    const char *keyword;
    qsizetype from;
    const char *source;
};

// The effects that take a text (whose users they act on), in the order they are tested after
// SOFA: the eight flights by key-pad direction, then heart and circle after POPIN.
const ArgEffect kFlights[] = {
    {"FLYN ", 7, "var S : String; begin S:=ScriptArgString; ScurryAll(8,S); end."},
    {"FLYNE", 8, "var S : String; begin S:=ScriptArgString; ScurryAll(9,S); end."},
    {"FLYE ", 7, "var S : String; begin S:=ScriptArgString; ScurryAll(6,S); end."},
    {"FLYSE", 8, "var S : String; begin S:=ScriptArgString; ScurryAll(3,S); end."},
    {"FLYS ", 7, "var S : String; begin S:=ScriptArgString; ScurryAll(2,S); end."},
    {"FLYSW", 8, "var S : String; begin S:=ScriptArgString; ScurryAll(1,S); end."},
    {"FLYW ", 7, "var S : String; begin S:=ScriptArgString; ScurryAll(4,S); end."},
    {"FLYNW", 8, "var S : String; begin S:=ScriptArgString; ScurryAll(7,S); end."},
};

struct Slide {
    const char *name;
    const char *source;
};

// The start is the mouse position less 75 both ways, and twenty steps of 10 lead away from it.
// With the mouse at x = 300, X is 225: SLIDELEFT moves from 215 to 25, SLIDERIGHT from 235 to 425.
const Slide kSlides[] = {
    {"SLIDE", "Var X, Y, I : Integer; begin X:=GetMouseX-75; Y:=GetMouseY-75; For I:=1 to 20 Do Begin "
              "MoveMeTo(X-I*10,Y); End; end."},
    {"SLIDEUP", "Var X, Y, I : Integer; begin X:=GetMouseX-75; Y:=GetMouseY-75; for I := 1 to 20 do "
                "MoveMeTo(X,Y-I*10); end."},
    {"SLIDEDOWN", "Var X, Y, I : Integer; begin X:=GetMouseX-75; Y:=GetMouseY-75; for I:=1 to 20 do "
                  "MoveMeTo(X,Y+I*10); end."},
    {"SLIDELEFT", "Var X, Y, I : Integer; begin X:=GetMouseX-75; Y:=GetMouseY-75; for I := 1 to 20 do "
                  "MoveMeTo(X-I*10,Y); end."},
    {"SLIDERIGHT", "Var X, Y, I : Integer; begin X:=GetMouseX-75; Y:=GetMouseY-75; for I:=1 to 20 do "
                   "MoveMeTo(X+I*10,Y); end."},
};

} // namespace

void ScriptCommands::effect(const QByteArray &arg, const char *source)
{
    // Without an argument nothing runs and the previous ScriptArgString stays as it was.
    if (arg.isEmpty())
        return;
    // Has to come before the run: the effect scripts read their text through ScriptArgString as
    // their first step.
    m_host.setScriptArgString(arg);
    m_host.runScriptText(source, arg);
}

void ScriptCommands::run(QByteArray &line)
{
    // The short form is rewritten and then taken by the next row: "'S dance" becomes "'SCRIPT
    // dance", with the name at position 9, where runScriptNamed reads it.
    if (matchesKeyword(line, "S "))
        line = "'SCRIPT " + restFrom(line, 4);
    // SCRIPT, but not the staff's SCRIPTGAG.
    if (matchesKeyword(line, "SCRIPT") && !matchesKeyword(line, "SCRIPTGAG"))
        runScriptNamed(line);
    if (matchesKeyword(line, "SOFA "))
        effect(restFrom(line, 7), "Var S : String; begin S:=ScriptArgString; Sofa8(S); end.");
    // The SOFA row above asks for a blank after the word, so it passes this line over; the
    // rewritten one is matched directly below.
    if (matchesKeyword(line, "SOFAOFF"))
        line = "'CLEARSPRITES";
    if (matchesKeyword(line, "CLEARSPRITES")) {
        // Emptied first so that the script does not start with the argument of an earlier command;
        // KISS and HUG do the same.
        m_host.setScriptArgString({});
        m_host.runScriptText("begin ClearSprites; end.", {});
    }
    LineSender &sender = m_context.client.sender;
    if (matchesKeyword(line, "RULES")) {
        sender.sendLine("[SERVRRULES]", {});
        line = " ";
    }
    if (matchesKeyword(line, "NEWS")) {
        sender.sendLine("[SERVERNEWS]", {});
        line = " ";
    }
    for (const ArgEffect &f : kFlights) {
        if (matchesKeyword(line, f.keyword))
            effect(restFrom(line, f.from), f.source);
    }
    if (matchesKeyword(line, "POPIN"))
        m_host.runScriptText("var S : String; begin S:=ScriptArgString; popin; end.", {});
    if (matchesKeyword(line, "HEART"))
        effect(restFrom(line, 8), "var S : String; begin S:=ScriptArgString; Heart(S); end.");
    if (matchesKeyword(line, "CIRCLE"))
        effect(restFrom(line, 9), "var S : String; begin S:=ScriptArgString; Circle(S); end.");
    if (matchesKeyword(line, "KISS")) {
        m_host.setScriptArgString({});
        m_host.runScriptText("begin Kiss; end.", {});
    }
    if (matchesKeyword(line, "HUG")) {
        m_host.setScriptArgString({});
        m_host.runScriptText("begin Hugs; end.", {});
    }
    if (matchesKeyword(line, "GOODBYE"))
        m_host.startByeMode(false);
    if (matchesKeyword(line, "GOODNIGHT"))
        m_host.startByeMode(true);
    if (matchesKeyword(line, "EFFECT")) {
        const QByteArray e = restFrom(line, 9).toUpper();
        for (const Slide &s : kSlides) {
            // The whole text must equal the name, because SLIDE is also the beginning of the other
            // four. The typed text was upper-cased, so 'EFFECT slideup finds SLIDEUP, but a
            // trailing blank finds nothing.
            if (e == s.name)
                m_host.runScriptText(s.source, {});
        }
    }
}

void ScriptCommands::runScriptNamed(const QByteArray &line)
{
    // Done before the name is looked at, so even a bare 'SCRIPT clears the argument left by an
    // earlier run.
    m_host.setScriptArgString({});
    const QByteArray rest = restFrom(line, 9);
    QByteArray name = rest.toUpper();
    if (name.isEmpty())
        return;
    QByteArray arg;
    const qsizetype blank = rest.indexOf(' ');
    // An inner blank splits off the argument; the name then keeps its typed case.
    if (blank >= 0 && blank < rest.size() - 1) {
        // Only the first blank splits: "dance Bob Ann" gives the name "dance" and the argument
        // "Bob Ann". Without an argument the name stays upper-cased, so "dance" asks for
        // DANCE.pas, which matters where file names are case-sensitive.
        arg = rest.mid(blank + 1);
        name = rest.left(blank);
        m_host.setScriptArgString(arg);
    }
    const QByteArray appDir = m_host.appDir();
    const QByteArray shown = appDir + names::kScriptsDir + '/' + name + ".pas";
    const QString folder = QDir(text::fromWire(appDir)).filePath(QString::fromLatin1(names::kScriptsDir));
    const QByteArray fileName = name + ".pas";
    const std::optional<QString> path = paths::pathInFolder(folder, QByteArrayView(fileName));
    QFile file(path.value_or(QString()));
    // The order of the tests matters: `path` is read only once it is known to hold a value, and
    // the file built from an empty name is never opened. A folder with a matching name fails
    // isFile, and all these cases end in the same chat line.
    if (!path || !QFileInfo(*path).isFile() || !file.open(QIODevice::ReadOnly)) {
        m_context.client.chat.addChatLine("Can not find: " + shown);
        return;
    }
    const QByteArray source = file.readAll();
    m_context.client.chat.addChatLine("Executing: " + shown);
    m_host.runScriptFile(source, arg);
}

} // namespace qo::shell
