// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_entry.h"
#include "platform/install_manifest.h"
#include "platform/qoc_handler.h"
#include "support/temp_app_dir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qo::platform {
namespace {

// Stands in for xdg-mime: records each call and, for "default", writes the mime-apps list the way
// the real one does, so the read-back path is the one the client uses.
class FakeXdgMime : public ProcessRunner {
public:
    explicit FakeXdgMime(QString configHome) : m_configHome(std::move(configHome)) {}
    // For "default qo.desktop x-scheme-handler/qoc" the list gets the line
    // "x-scheme-handler/qoc=qo.desktop". With a non-zero exitCode the call is still recorded but
    // no list is written, so no association exists to read back.
    int run(const QString &program, const QStringList &arguments) override
    {
        calls << (QStringList{program} + arguments);
        if (exitCode == 0 && arguments.size() == 3 && arguments[0] == QStringLiteral("default")) {
            QDir().mkpath(m_configHome);
            QFile f(m_configHome + QStringLiteral("/mimeapps.list"));
            if (f.open(QIODevice::WriteOnly))
                f.write("[Default Applications]\n" + arguments[2].toUtf8() + '=' + arguments[1].toUtf8() + "\n");
        }
        return exitCode;
    }
    int exitCode = 0;
    QList<QStringList> calls;

private:
    // Must be the folder that XDG_CONFIG_HOME names, or the lookup would not find the list written
    // here.
    QString m_configHome;
};

class RecordingChat : public ChatLog {
public:
    // The view need not outlive the call, so its bytes are copied.
    void addChatLine(QByteArrayView text) override { lines << text.toByteArray(); }
    QList<QByteArray> lines;
};

// Points the XDG variables into a temporary folder, so registration and lookup touch neither the
// user's own entries nor their default handlers, and collects what is logged in m_steps and
// m_chat.
class DesktopEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before any of them is changed. qgetenv gives a null array for an unset variable
        // and an empty one for a variable set to nothing, and TearDown relies on that difference.
        for (const char *name : kVars)
            m_saved << qgetenv(name);
        qputenv("XDG_DATA_HOME", m_xdg.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_xdg.filePath(QStringLiteral("config")).toLocal8Bit());
        // No system lists or entries take part.
        qputenv("XDG_DATA_DIRS", m_xdg.filePath(QStringLiteral("none")).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", m_xdg.filePath(QStringLiteral("none")).toLocal8Bit());
        // Desktops may have a mimeapps list of their own, chosen by this variable; unset, the
        // result does not depend on the session running the tests.
        qunsetenv("XDG_CURRENT_DESKTOP");
        m_log.startupStep = [this](const QByteArray &line) { m_steps << line; };
        m_log.chat = &m_chat;
    }
    void TearDown() override
    {
        // m_saved was filled in the order of kVars, so one index serves both.
        for (int i = 0; i < int(std::size(kVars)); ++i) {
            if (m_saved[i].isNull())
                qunsetenv(kVars[i]);
            else
                qputenv(kVars[i], m_saved[i]);
        }
    }
    QString entryPath() const { return m_xdg.filePath(QStringLiteral("data/applications/qo.desktop")); }
    // Empty when the file cannot be opened, so a missing entry shows up as a failed comparison in
    // the tests.
    QByteArray entry() const
    {
        QFile f(entryPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static constexpr const char *kVars[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS",
                                            "XDG_CURRENT_DESKTOP"};
    test::TempAppDir m_app;
    QTemporaryDir m_xdg;
    QList<QByteArray> m_saved;
    QList<QByteArray> m_steps;
    RecordingChat m_chat;
    // Holds a pointer to m_chat and a callback into m_steps, both set in SetUp; they live in the
    // same fixture and so are there for every call.
    RegistrationLog m_log;
    // Initialised from m_xdg, so it has to stay declared after it.
    FakeXdgMime m_runner{m_xdg.filePath(QStringLiteral("config"))};
};

TEST_F(DesktopEntryTest, WritesTheEntryAndMakesItTheDefault)
{
    ASSERT_TRUE(registerUrlScheme(QStringLiteral("Launches Qo, Velmora Ostrevin"), QStringLiteral("qoc"),
                                  QStringLiteral("/opt/my qo/qo"), m_runner, m_log));
    EXPECT_EQ(entry(), QByteArray("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Qo\n"
                                  "Comment=Launches Qo, Velmora Ostrevin\n"
                                  "Exec=env \"QO_HOME=" +
                                      QFile::encodeName(m_app.path()) +
                                      "\" \"/opt/my qo/qo\" %u\n"
                                  "MimeType=x-scheme-handler/qoc;\n"
                                  "Terminal=false\n"));
    ASSERT_EQ(m_runner.calls.size(), 1);
    EXPECT_EQ(m_runner.calls[0], (QStringList{"xdg-mime", "default", "qo.desktop", "x-scheme-handler/qoc"}));
    // The way back: the list written by the fake names qo.desktop, and its Exec value is read
    // without the QO_HOME prefix and the quotes.
    EXPECT_EQ(qocHandlerCommand(), QStringLiteral("/opt/my qo/qo %u"));
    EXPECT_TRUE(m_steps.isEmpty());
    EXPECT_TRUE(m_chat.lines.isEmpty());
}

TEST_F(DesktopEntryTest, ExecQuotingRoundTrips)
{
    struct Case {
        QString path;
        QByteArray exec; // as written in the file, empty: not checked
    };
    // Two layers of escaping add up. Quoting puts a backslash before a quote, a dollar sign or a
    // backslash, and the entry's string escaping then doubles each backslash: a quote ends up
    // after two backslashes, and a single backslash becomes four. A percent sign is doubled
    // instead, to keep it from being read as a field code like %u.
    const Case cases[] = {
        {QStringLiteral("/a b/\"$%\\"), "Exec=\"/a b/\\\\\"\\\\$%%\\\\\\\\\" %u\n"},
        {QStringLiteral("/opt/q\"uote/qo"), {}},
        {QStringLiteral("/opt/$HOME/`id`/qo"), {}},
        {QStringLiteral("/opt/100%u/qo"), "Exec=\"/opt/100%%u/qo\" %u\n"},
        {QStringLiteral("/opt/back\\slash/qo"), {}},
        {QString::fromUtf8("/opt/caf\xc3\xa9/qo"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ASSERT_TRUE(registerUrlScheme(QStringLiteral("d"), QStringLiteral("qoc"), c.path, m_runner, m_log));
        // mid(5) drops "Exec=", and the quote and space put in front are the end of the QO_HOME
        // argument, so the program must follow directly after it.
        if (!c.exec.isEmpty()) {
            // After the QO_HOME prefix of an AppDir outside the default.
            EXPECT_TRUE(entry().contains("\" " + c.exec.mid(5))) << entry().toStdString();
        }
        // Checked for every path, with or without an expected text: what was escaped on writing
        // must come back unchanged.
        EXPECT_EQ(qocHandlerCommand(), c.path + QStringLiteral(" %u"));
    }
}

TEST_F(DesktopEntryTest, QoHomePrefixOnlyOutsideTheDefaultAppDirAndReadersSkipIt)
{
    const QString program = QStringLiteral("/opt/my qo/Qo");
    EXPECT_EQ(qoHomeForCommands(), QDir::cleanPath(m_app.path()));
    // QO_HOME is not among the variables TearDown restores, so it is put back by hand. The check
    // in between is an EXPECT, which lets the test go on to the restore even when it fails.
    const QByteArray savedHome = qgetenv("QO_HOME");
    qunsetenv("QO_HOME");
    EXPECT_TRUE(qoHomeForCommands().isEmpty()) << "the default AppDir needs no prefix";
    qputenv("QO_HOME", savedHome);

    const QString exec = execValueFor(program, QStringLiteral("/home/a b/My \"Qo\""));
    EXPECT_EQ(exec, QStringLiteral("env \"QO_HOME=/home/a b/My \\\\\"Qo\\\\\"\" \"/opt/my qo/Qo\" %u"));
    EXPECT_EQ(execProgram(exec), program);
    // The reader drops the env prefix and the quotes but keeps the field code; execProgram above
    // gives the program alone, and commandFolder below its folder with the closing slash.
    EXPECT_EQ(unquoteExec(exec), program + QStringLiteral(" %u"));
    EXPECT_EQ(commandFolder(exec), QStringLiteral("/opt/my qo/"));
    // Any number of assignments may stand between env and the program, quoted or not. With no
    // program after them, or a quote left open, the result is empty.
    EXPECT_EQ(execProgram(QStringLiteral("env A=1 B_2=x /usr/bin/qo %u")), QStringLiteral("/usr/bin/qo"));
    EXPECT_EQ(execProgram(QStringLiteral("env")), QString());
    EXPECT_EQ(execProgram(QStringLiteral("env \"QO_HOME=/x")), QString());
}

TEST_F(DesktopEntryTest, AnInstallationsRelayStaysTheEntrysUninstallAction)
{
    const QString program = m_app.path() + QStringLiteral("/Qo");
    ASSERT_TRUE(registerUrlScheme(QStringLiteral("d"), QStringLiteral("qoc"), program, m_runner, m_log));
    EXPECT_FALSE(entry().contains("Actions=")) << "no relay, no action";
    // The relay is looked for at each registration, so a second one after the file appears is
    // enough to add the action.
    m_app.write(QStringLiteral("removeqo"), "relay");
    ASSERT_TRUE(registerUrlScheme(QStringLiteral("d"), QStringLiteral("qoc"), program, m_runner, m_log));
    // The action is a group of its own after a blank line, and its command carries the same
    // QO_HOME prefix but no %u, as it takes no link.
    EXPECT_TRUE(entry().contains("Actions=Uninstall;\n\n[Desktop Action Uninstall]\nName=Uninstall Qo\nExec=env \"QO_HOME=" +
                                 QFile::encodeName(m_app.path()) + "\" \"" + QFile::encodeName(m_app.path()) +
                                 "/removeqo\"\n"))
        << entry().toStdString();
}

TEST_F(DesktopEntryTest, TwiceGivesOneFileAndOneAssociation)
{
    const QString program = QStringLiteral("/opt/qo/qo");
    ASSERT_TRUE(registerUrlScheme(QStringLiteral("d"), QStringLiteral("qoc"), program, m_runner, m_log));
    const QByteArray first = entry();
    ASSERT_TRUE(registerUrlScheme(QStringLiteral("d"), QStringLiteral("qoc"), program, m_runner, m_log));
    EXPECT_EQ(entry(), first);
    // Lists the whole folder, so a second entry under another name would fail here even though the
    // first is unchanged.
    EXPECT_EQ(QDir(m_xdg.filePath(QStringLiteral("data/applications"))).entryList(QDir::Files),
              QStringList{QStringLiteral("qo.desktop")});
    InstallManifest m;
    ASSERT_TRUE(readInstallManifest(installManifestPath(), &m));
    // The manifest's lists are compared whole: a path or type recorded twice would fail.
    EXPECT_EQ(m.files, QStringList{entryPath()});
    EXPECT_EQ(m.associations, QStringList{QStringLiteral("x-scheme-handler/qoc")});
}

TEST_F(DesktopEntryTest, UnwritableFolderIsLoggedNotThrown)
{
    // A file where the applications folder should be: no mode bits, so this holds for root too.
    QFile blocker(m_xdg.filePath(QStringLiteral("data")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(registerUrlScheme(QStringLiteral("d"), QStringLiteral("qoc"), QStringLiteral("/q"), m_runner, m_log));
    // The entry is written first; when that fails, xdg-mime is not run and nothing is associated
    // with a file that does not exist.
    EXPECT_TRUE(m_runner.calls.isEmpty());
    EXPECT_EQ(m_steps.size(), 1);
    ASSERT_EQ(m_chat.lines.size(), 1);
    EXPECT_TRUE(m_steps[0].startsWith(' '));
    EXPECT_FALSE(QFile::exists(installManifestPath()));
}

TEST_F(DesktopEntryTest, MissingOrFailingXdgMimeKeepsTheFile)
{
    // The fake hands back either code without writing a list, and both must count as failure.
    for (const int rc : {-1, 3}) {
        SCOPED_TRACE(rc);
        // The fixture lives on through both rounds, so the lines of the first would be counted in
        // the second.
        m_chat.lines.clear();
        m_runner.exitCode = rc;
        EXPECT_FALSE(registerUrlScheme(QStringLiteral("d"), QStringLiteral("qoc"), QStringLiteral("/q"), m_runner, m_log));
        EXPECT_TRUE(QFile::exists(entryPath()));
        EXPECT_EQ(m_chat.lines.size(), 1);
        // The entry is on disk, yet no handler is found: the lookup goes by the association, not
        // by the file being there.
        EXPECT_EQ(qocHandlerCommand(), QString());
        InstallManifest m;
        ASSERT_TRUE(readInstallManifest(installManifestPath(), &m));
        // The file is recorded although the association failed, so the manifest still covers what
        // was left on disk; the second round must not record it again.
        EXPECT_EQ(m.files, QStringList{entryPath()});
        EXPECT_TRUE(m.associations.isEmpty());
    }
}

TEST_F(DesktopEntryTest, MissingOrMalformedEntryReadsAsNoHandler)
{
    // Looking up the handler on an empty setup must create neither the entry nor the config
    // folder.
    EXPECT_EQ(qocHandlerCommand(), QString());
    EXPECT_FALSE(QFile::exists(entryPath()));
    EXPECT_FALSE(QDir(m_xdg.filePath(QStringLiteral("config"))).exists());

    // Registers properly first, so that the association exists and only the damaged entry can be
    // the cause of an empty result.
    ASSERT_TRUE(registerUrlScheme(QStringLiteral("d"), QStringLiteral("qoc"), QStringLiteral("/q"), m_runner, m_log));
    for (const QByteArray &text : {QByteArray("Exec=/q %u\n"),                            // no group
                                   QByteArray("[Desktop Entry]\nExec=\"/q %u\n"),         // open quote
                                   QByteArray("[Desktop Entry]\nName=Qo\n")}) {           // no Exec
        SCOPED_TRACE(text.toStdString());
        QFile f(entryPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        // Closed before the lookup, so that the text is on disk and not still in the buffer.
        f.close();
        EXPECT_EQ(qocHandlerCommand(), QString());
    }
}

TEST(UnquoteExec, ReadsOtherWritersForms)
{
    // In the second case four backslashes in the file become two when the string escapes are
    // undone, and one when the quoting is. The \s in the third is the entry format's escape for a
    // space.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/usr/bin/qo %u"), QStringLiteral("/usr/bin/qo %u")},
        {QStringLiteral("\"/opt/a\\\\\\\\b/qo\" %u"), QStringLiteral("/opt/a\\b/qo %u")},
        {QStringLiteral("\"/opt/a\\sb/qo\" %u"), QStringLiteral("/opt/a b/qo %u")},
        {QStringLiteral("/opt/100%%/qo"), QStringLiteral("/opt/100%/qo")},
        {QString(), QString()},
    };
    for (const auto &[exec, expected] : cases)
        EXPECT_EQ(unquoteExec(exec), expected) << exec.toStdString();
}

// The desktop folder is the user-dirs entry ("$HOME" expanded), else ~/Desktop; the launcher lands
// there executable and is recorded once in the manifest.
TEST_F(DesktopEntryTest, DesktopShortcutGoesToTheUsersDesktopFolder)
{
    const QString config = m_xdg.filePath(QStringLiteral("config"));
    QDir().mkpath(config);
    // A failed ASSERT leaves only this lambda, not the test. The QFile closes on return, so the
    // text is on disk before the folder is looked up.
    auto dirs = [&](const QByteArray &text) {
        QFile f(config + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    dirs("# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_EQ(desktopFolder(), QDir::homePath() + QStringLiteral("/Schreibtisch"));
    // A relative folder is not accepted, and the default under the home folder is used instead.
    dirs("XDG_DESKTOP_DIR=\"relative/desk\"\n");
    EXPECT_EQ(desktopFolder(), QDir::homePath() + QStringLiteral("/Desktop"));

    // Not created here, so adding the shortcut has to make it; the space in its name takes the
    // path through the quoting too.
    const QString desk = m_xdg.filePath(QStringLiteral("desk top"));
    dirs("XDG_DESKTOP_DIR=\"" + QFile::encodeName(desk) + "\"\n");
    ASSERT_TRUE(addDesktopShortcut(QStringLiteral("/opt/my qo/qo"), m_log));
    ASSERT_TRUE(addDesktopShortcut(QStringLiteral("/opt/my qo/qo"), m_log));
    QFile f(desk + QStringLiteral("/Qo.desktop"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // No %u follows the program, unlike in the URL handler's entry: the line ends right after the
    // closing quote.
    EXPECT_TRUE(text.contains("\nExec=env \"QO_HOME=" + QFile::encodeName(m_app.path()) + "\" \"/opt/my qo/qo\"\n"))
        << text.constData();
    EXPECT_TRUE(text.contains("\nPath=" + QFile::encodeName(m_app.path()) + "\n")) << text.constData();
    EXPECT_TRUE(f.permissions() & QFile::ExeOwner);
    InstallManifest m;
    ASSERT_TRUE(readInstallManifest(installManifestPath(), &m));
    EXPECT_EQ(m.files, QStringList{desk + QStringLiteral("/Qo.desktop")});
    EXPECT_TRUE(m_chat.lines.isEmpty());

    // A desktop folder that cannot be made is reported to both logs.
    QFile blocker(m_xdg.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder would lie below a regular file, so it cannot be made whatever the user's rights.
    dirs("XDG_DESKTOP_DIR=\"" + QFile::encodeName(blocker.fileName()) + "/sub\"\n");
    EXPECT_FALSE(addDesktopShortcut(QStringLiteral("/opt/qo/qo"), m_log));
    ASSERT_EQ(m_chat.lines.size(), 1);
    EXPECT_TRUE(m_chat.lines[0].startsWith("Could not add the desktop icon: cannot create "));
    // The step line is the chat line with a space in front. It is the only one, so the two
    // successful calls logged no step.
    EXPECT_EQ(m_steps, QList<QByteArray>{" " + m_chat.lines[0]});
}

} // namespace
} // namespace qo::platform
