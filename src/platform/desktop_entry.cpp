// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the desktop entry that makes the client the handler of its link scheme.
#include "platform/desktop_entry.h"

#include "common/app_dir.h"
#include "common/atomic_file.h"
#include "common/file_names.h"
#include "platform/qoc_handler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <optional>

namespace qo::platform {

namespace {

// Builds desktop entry texts, writes them to the user's folders, makes one of them the link
// handler through xdg-mime, and reads Exec= values back into a program path. Exec= values carry
// two layers: each argument is quoted first, then the whole value gets the string-value escapes,
// so reading takes the layers off in reverse. The overloads that take a plain program path build a
// LaunchTarget and forward to the overload that does the work. Registration runs in a fixed order:
// create the folder, write the entry, record it in the manifest, run xdg-mime, record the
// association.
constexpr int kStartMs = 5000;
// A program that hangs can hold the caller for about 25 seconds: the start wait, this wait, then
// the start wait once more after the kill.
constexpr int kFinishMs = 15000;

// The string-value escapes of the desktop entry format, applied to a whole value.
QString escapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar ch : value) {
        switch (ch.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        default: out += ch;
        }
    }
    return out;
}

// Undoes escapeValue in one pass from left to right. Separate replacements would misread an
// escaped backslash followed by "n" as a line break; here the pair is consumed together and the
// "n" stays a letter.
QString unescapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar ch = value[i];
        // A backslash at the very end has no partner and is kept; the same test keeps the ++i
        // below inside the text.
        if (ch != QLatin1Char('\\') || i + 1 == value.size()) {
            out += ch;
            continue;
        }
        switch (value[++i].unicode()) {
        case u's': out += QLatin1Char(' '); break;
        case u'n': out += QLatin1Char('\n'); break;
        case u't': out += QLatin1Char('\t'); break;
        case u'r': out += QLatin1Char('\r'); break;
        case u'\\': out += QLatin1Char('\\'); break;
        default: out += ch; out += value[i]; // not a string escape: left for the Exec rules
        }
    }
    return out;
}

bool isQuotedEscape(QChar ch)
{
    return ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('$') || ch == QLatin1Char('\\');
}

} // namespace

// Failure to start, a timeout and a crash all give -1, which callers tell apart from a real
// non-zero exit code.
int QtProcessRunner::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // Errors go to this process's own stderr and standard output is discarded, so nothing has to
    // be read while waiting.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(kStartMs))
        return -1;
    if (!process.waitForFinished(kFinishMs)) {
        process.kill();
        // Lets the killed process end before the QProcess object is destroyed.
        process.waitForFinished(kStartMs);
        return -1;
    }
    // After a crash exitCode() has no valid meaning, so it is not passed on.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

namespace {

// One argument of an Exec= value before the string-value escapes: double-quoted, '"', '`', '$'
// and '\\' escaped by a backslash, "%" as "%%".
QString quotedArgument(const QString &argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar ch : argument) {
        if (isQuotedEscape(ch))
            quoted += QLatin1Char('\\');
        quoted += ch;
    }
    quoted += QLatin1Char('"');
    // The quotes and backslashes added above contain no "%", so doubling over the finished text
    // touches only the argument's own: 50% becomes "50%%".
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return quoted;
}

QString commandPart(const QString &programPath, const QString &qoHome)
{
    if (qoHome.isEmpty())
        return quotedArgument(programPath);
    // The assignment is quoted as a whole, so a folder with blanks stays one argument: env
    // "QO_HOME=/opt/my qo" "/opt/my qo/qo". firstArgument recognises this prefix when reading the
    // value back.
    return QStringLiteral("env ") + quotedArgument(QStringLiteral("QO_HOME=") + qoHome) + QLatin1Char(' ') +
           quotedArgument(programPath);
}

} // namespace

QString execValueFor(const QString &programPath, const QString &qoHome)
{
    // The escapes go over the finished quoting, so "$" in a path first gets one backslash and ends
    // up with two. " %u" is added outside both steps; inside quotedArgument its "%" would be
    // doubled and no link would be passed.
    return escapeValue(commandPart(programPath, qoHome)) + QStringLiteral(" %u");
}

QString launcherExecValueFor(const QString &programPath, const QString &qoHome)
{
    return escapeValue(commandPart(programPath, qoHome));
}

QString qoHomeForCommands()
{
    const QString appDir = paths::resolveAppDir();
    // An empty result makes commandPart leave out the env prefix.
    return appDir == paths::defaultAppDir() ? QString() : appDir;
}

namespace {

// One argument of an unescaped Exec= value starting at `i` (blanks before it skipped), and where it
// ends; no argument when the text ends first or a quote is left open.
std::optional<std::pair<QString, qsizetype>> argumentAt(const QString &exec, qsizetype i)
{
    // The returned index lies just past the argument, after the closing quote if there is one, so
    // calls can be chained from it. An empty pair of quotes is an argument with empty text, not a
    // missing one.
    while (i < exec.size() && exec[i] == QLatin1Char(' '))
        ++i;
    if (i >= exec.size())
        return std::nullopt;
    QString argument;
    if (exec[i] == QLatin1Char('"')) {
        bool closed = false;
        for (++i; i < exec.size(); ++i) {
            const QChar ch = exec[i];
            if (ch == QLatin1Char('"')) {
                closed = true;
                ++i;
                break;
            }
            // A backslash disappears only before the four characters that quotedArgument escapes;
            // before anything else it is kept as text.
            if (ch == QLatin1Char('\\') && i + 1 < exec.size() && isQuotedEscape(exec[i + 1]))
                argument += exec[++i];
            else
                argument += ch;
        }
        if (!closed)
            return std::nullopt;
    } else {
        // In an unquoted argument a quote or backslash past the first character has no special
        // meaning; only a blank ends it.
        while (i < exec.size() && exec[i] != QLatin1Char(' '))
            argument += exec[i++];
    }
    // Only pairs are reduced, so a field code such as %u comes through unchanged.
    argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return std::pair{argument, i};
}

// "NAME=value" as env takes it: a name of letters, digits and "_" not starting with a digit.
bool isAssignment(const QString &argument)
{
    const qsizetype eq = argument.indexOf(QLatin1Char('='));
    // Covers both a missing "=" (-1) and an empty name (0), and thereby guarantees a first
    // character for the digit test.
    if (eq <= 0 || argument[0].isDigit())
        return false;
    for (qsizetype k = 0; k < eq; ++k) {
        const QChar c = argument[k];
        // isLetterOrNumber also accepts letters outside ASCII; the limit of 127 rules those out.
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')) || c.unicode() > 127)
            return false;
    }
    return true;
}

// The program of an unescaped Exec= value and where its argument ends. A leading "env" with its
// assignments (the prefix that points an installation outside the default folder at its AppDir)
// is passed over: the program is the one env starts.
std::pair<QString, qsizetype> firstArgument(const QString &exec)
{
    auto arg = argumentAt(exec, 0);
    // The text's full size as end position leaves the caller no remainder to append.
    if (!arg)
        return {QString(), exec.size()};
    if (arg->first == QStringLiteral("env")) {
        auto next = argumentAt(exec, arg->second);
        // For env "QO_HOME=/x" "/x/qo" %u the loop passes the assignment, stops at /x/qo and
        // returns it with the position before " %u".
        while (next && isAssignment(next->first))
            next = argumentAt(exec, next->second);
        if (!next)
            return {QString(), exec.size()};
        return *next;
    }
    return *arg;
}

} // namespace

QString unquoteExec(const QString &execValue)
{
    const QString exec = unescapeValue(execValue);
    const auto [program, end] = firstArgument(exec);
    // True for an empty value, an open quote, env without a program, and an empty quoted argument.
    if (program.isEmpty())
        return {};
    const QString rest = exec.mid(end).trimmed();
    return rest.isEmpty() ? program : program + QLatin1Char(' ') + rest;
}

QString execProgram(const QString &execValue)
{
    return firstArgument(unescapeValue(execValue)).first;
}

QString LaunchTarget::qoHome() const
{
    // Cleaning the path first lets a trailing slash or a "." segment still compare equal to the
    // default folder.
    return appDir.isEmpty() || QDir::cleanPath(appDir) == paths::defaultAppDir() ? QString() : QDir::cleanPath(appDir);
}

QString LaunchTarget::manifestPath() const
{
    return appDir.isEmpty() ? installManifestPath()
                            : QDir(appDir).filePath(QString::fromLatin1(kInstallManifestFile));
}

LaunchTarget launchTargetFor(const QString &programPath)
{
    const QString appDir = paths::resolveAppDir();
    // An installation's relay keeps its place as the entry's action when the client registers again.
    const QString relay = QDir(appDir).filePath(QString::fromLatin1(names::kRelayFile));
    // AppDir is given twice: as the installation the target belongs to and as the folder the
    // launcher starts in.
    return {programPath, appDir, QFileInfo::exists(relay) ? relay : QString(), appDir};
}

QByteArray desktopEntryText(const QString &description, const QString &scheme, const QString &programPath)
{
    // With no AppDir and no uninstaller, the text has neither an env prefix nor an Uninstall
    // action.
    return desktopEntryText(description, scheme, LaunchTarget{programPath, {}, {}, {}});
}

QByteArray desktopEntryText(const QString &description, const QString &scheme, const LaunchTarget &target)
{
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Qo\n");
    text += QStringLiteral("Comment=") + escapeValue(description) + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + execValueFor(target.program, target.qoHome()) + QLatin1Char('\n');
    text += QStringLiteral("MimeType=x-scheme-handler/") + escapeValue(scheme) + QStringLiteral(";\n");
    text += QStringLiteral("Terminal=false\n");
    if (!target.uninstaller.isEmpty()) {
        // A key belongs to the group header above it, so Actions= must come before the new header,
        // and all keys of the main group must be written by now.
        text += QStringLiteral("Actions=Uninstall;\n\n[Desktop Action Uninstall]\nName=Uninstall Qo\n");
        text += QStringLiteral("Exec=") + launcherExecValueFor(target.uninstaller, target.qoHome()) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

QString applicationsFolder()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    return home + QStringLiteral("/applications");
}

bool registerUrlScheme(const QString &description, const QString &scheme, const QString &programPath,
                       ProcessRunner &runner, const RegistrationLog &log)
{
    return registerUrlScheme(description, scheme, launchTargetFor(programPath), runner, log);
}

bool registerUrlScheme(const QString &description, const QString &scheme, const LaunchTarget &target,
                       ProcessRunner &runner, const RegistrationLog &log)
{
    const QString folder = applicationsFolder();
    const QString path = folder + QLatin1Char('/') + QLatin1String(kDesktopEntryName);
    QString error;
    if (!QDir().mkpath(folder)) {
        log.failed("Could not register qoc:// links: cannot create " + folder.toUtf8());
        return false;
    }
    if (!files::writeAtomically(path, desktopEntryText(description, scheme, target), files::Access::Normal, &error)) {
        log.failed("Could not register qoc:// links: " + error.toUtf8());
        return false;
    }
    // Recorded before xdg-mime runs, because the file stays in place even when the steps below
    // fail.
    addManifestFile(path, log, target.manifestPath());

    const QString mimeType = QStringLiteral("x-scheme-handler/") + scheme;
    // xdg-mime takes the entry's file name, not its path, so the file must already be in the
    // applications folder.
    const int rc = runner.run(QStringLiteral("xdg-mime"),
                              {QStringLiteral("default"), QLatin1String(kDesktopEntryName), mimeType});
    if (rc == -1) {
        log.failed("Could not run xdg-mime: qoc:// links are not opened by Qo until it is installed.");
        return false;
    }
    if (rc != 0) {
        log.failed("xdg-mime could not make Qo the handler of qoc:// links (exit code " + QByteArray::number(rc) +
                   ").");
        return false;
    }
    // Reached only after exit code 0, so an association that was not made is never recorded.
    return addManifestAssociation(mimeType, log, target.manifestPath());
}

QString desktopFolder()
{
    const QString home = QDir::homePath();
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = home + QStringLiteral("/.config");
    QList<QByteArray> lines;
    if (files::readLines(config + QStringLiteral("/user-dirs.dirs"), &lines)) {
        for (const QByteArray &raw : lines) {
            const QByteArray line = raw.trimmed();
            if (!line.startsWith("XDG_DESKTOP_DIR="))
                continue;
            // 16 is the length of "XDG_DESKTOP_DIR=".
            QString value = QString::fromUtf8(line.mid(16));
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                value = value.mid(1, value.size() - 2);
            // With home /home/u, the value $HOME/Desk becomes /home/u/Desk; the five characters of
            // $HOME are replaced.
            if (value.startsWith(QStringLiteral("$HOME")))
                value = home + value.mid(5);
            // A relative value does not end the search: a later line with an absolute path can
            // still be used.
            if (QDir::isAbsolutePath(value))
                return QDir::cleanPath(value);
        }
    }
    return home + QStringLiteral("/Desktop");
}

QByteArray desktopShortcutText(const QString &programPath, const QString &workingFolder)
{
    return desktopShortcutText(LaunchTarget{programPath, {}, {}, workingFolder});
}

QByteArray desktopShortcutText(const LaunchTarget &target)
{
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Qo\n"
                                  "Comment=Qo (Velmora, Ostrevin)\n");
    text += QStringLiteral("Exec=") + launcherExecValueFor(target.program, target.qoHome()) + QLatin1Char('\n');
    if (!target.workingFolder.isEmpty())
        text += QStringLiteral("Path=") + escapeValue(target.workingFolder) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    return text.toUtf8();
}

bool addDesktopShortcut(const QString &programPath, const RegistrationLog &log, const QString &workingFolder)
{
    LaunchTarget target = launchTargetFor(programPath);
    // launchTargetFor has already set AppDir as the working folder; a given folder replaces only
    // that, not the installation or its manifest.
    if (!workingFolder.isEmpty())
        target.workingFolder = workingFolder;
    return addDesktopShortcut(target, log);
}

bool addDesktopShortcut(const LaunchTarget &target, const RegistrationLog &log)
{
    const QString folder = desktopFolder();
    const QString path = folder + QLatin1Char('/') + QLatin1String(kDesktopShortcutName);
    if (!QDir().mkpath(folder)) {
        log.failed("Could not add the desktop icon: cannot create " + folder.toUtf8());
        return false;
    }
    QString error;
    if (!files::writeAtomically(path, desktopShortcutText(target), files::Access::Normal, &error)) {
        log.failed("Could not add the desktop icon: " + error.toUtf8());
        return false;
    }
    // Set after the write, on the file under its final name: the owner gets full access, everyone
    // else may read and execute.
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                         QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther)) {
        log.failed("Could not make the desktop icon executable: " + path.toUtf8());
        return false;
    }
    return addManifestFile(path, log, target.manifestPath());
}

QString qocHandlerCommand()
{
    // An empty handler value has no first argument, so the result is empty too.
    return unquoteExec(readQocHandler());
}

} // namespace qo::platform
