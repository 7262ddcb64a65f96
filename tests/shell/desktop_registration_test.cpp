// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop registration routines: the uninstall entry, the qoc handler, the launcher with its
// working folder and the uninstaller copy, with their failures as one line for the chat log.
#include "shell/desktop_registration.h"
#include "support/temp_app_dir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qo;

namespace {

// Runs the desktop registration against folders of its own, with a runner that records each
// program call instead of starting it and a chat that collects the lines written to it. The
// fixture points the XDG variables into a temporary folder before each test and puts them back
// afterwards, so the user's real desktop entries stay out of reach. The runner's exit code is what
// the tests set to make a step fail. Errors are then checked in two places, the returned value and
// the chat lines.
class RecordingRunner : public platform::ProcessRunner {
public:
    int run(const QString &program, const QStringList &arguments) override
    {
        calls << (QStringList{program} + arguments);
        return exitCode;
    }
    QList<QStringList> calls;
    int exitCode = 0;
};

class RecordingChat : public ChatLog {
public:
    void addChatLine(QByteArrayView text) override { lines << text.toByteArray(); }
    QList<QByteArray> lines;
};

// The XDG variables belong to the whole process, so SetUp saves them before changing them, and
// TearDown must restore them for the tests that follow.
class DesktopRegistration : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *name : kVars)
            m_saved << qgetenv(name);
        qputenv("XDG_DATA_HOME", m_xdg.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_xdg.filePath(QStringLiteral("config")).toLocal8Bit());
        // Names a folder that is never created, so entries installed on the machine cannot
        // influence a result.
        qputenv("XDG_DATA_DIRS", m_xdg.filePath(QStringLiteral("none")).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", m_xdg.filePath(QStringLiteral("none")).toLocal8Bit());
        // QFile::open does not create parent folders, so the folder must exist before
        // user-dirs.dirs is written.
        QDir().mkpath(m_xdg.filePath(QStringLiteral("config")));
        QFile dirs(m_xdg.filePath(QStringLiteral("config/user-dirs.dirs")));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DESKTOP_DIR=\"" + m_xdg.filePath(QStringLiteral("desk")).toUtf8() + "\"\n");
        dirs.close();
        m_program = m_app.file(QStringLiteral("qo-program"));
        // The literal is split because E is a hex digit and would otherwise be read as part of the
        // escape \x7f.
        m_app.write(QStringLiteral("qo-program"), "\x7f" "ELF program bytes");
        m_log.chat = &m_chat;
    }
    void TearDown() override
    {
        for (int i = 0; i < int(std::size(kVars)); ++i) {
            // A null value marks a variable that was not set; it is removed again rather than left
            // behind as an empty one.
            if (m_saved[i].isNull())
                qunsetenv(kVars[i]);
            else
                qputenv(kVars[i], m_saved[i]);
        }
    }

    // TearDown pairs these with m_saved by index, so both loops must go through this one list in
    // the same order.
    static constexpr const char *kVars[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"};
    test::TempAppDir m_app;
    QTemporaryDir m_xdg;
    QList<QByteArray> m_saved;
    QString m_program;
    RecordingChat m_chat;
    platform::RegistrationLog m_log;
    RecordingRunner m_runner;
};

TEST_F(DesktopRegistration, ProtocolWritesTheEntryTheHandlerAndAnOwnerOnlyUninstaller)
{
    // Longer than the program on purpose: writing over it without cutting it off would leave old
    // bytes at the end.
    m_app.write(QStringLiteral("removeqo"), "an older copy, longer than the program itself");
    EXPECT_EQ(shell::registerQoProtocol(m_program, m_app.path(), m_runner, m_log), std::nullopt);
    EXPECT_TRUE(m_chat.lines.isEmpty());
    EXPECT_EQ(m_app.read(QStringLiteral("removeqo")), "\x7f" "ELF program bytes");
    // Qt reports the rights of the owner and of the current user separately, hence the pairs. No
    // group or other flag may appear.
    EXPECT_EQ(QFile::permissions(m_app.file(QStringLiteral("removeqo"))),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser |
                  QFile::ExeUser);
    // no temporary copy is left beside it
    EXPECT_EQ(QDir(m_app.path()).entryList({QStringLiteral("removeqo*")}, QDir::Files),
              QStringList{QStringLiteral("removeqo")});
    ASSERT_EQ(m_runner.calls.size(), 1);
    EXPECT_EQ(m_runner.calls[0].last(), QStringLiteral("x-scheme-handler/qoc"));
    platform::InstallManifest manifest;
    ASSERT_TRUE(platform::readInstallManifest(platform::installManifestPath(), &manifest));
    EXPECT_EQ(manifest.keyName, QStringLiteral("Qo Win Client"));
    EXPECT_EQ(manifest.uninstallString, m_app.file(QStringLiteral("removeqo")));
}

TEST_F(DesktopRegistration, AFailingStepGivesItsLineAndTheOthersStillRun)
{
    // Any exit code but 0 from the tool counts as a failed step.
    m_runner.exitCode = 3;
    const std::optional<QByteArray> error = shell::registerQoProtocol(m_program, m_app.path(), m_runner, m_log);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains("xdg-mime")) << error->constData();
    // The returned error is the same text as the first chat line, so a caller need not write it
    // again.
    EXPECT_EQ(m_chat.lines.value(0), *error);
    EXPECT_TRUE(QFile::exists(m_app.file(QStringLiteral("removeqo"))));

    // The log is empty here, so the error has to arrive through the return value with no chat to
    // receive it.
    const std::optional<QByteArray> missing =
        shell::registerQoProtocol(m_app.file(QStringLiteral("none")), m_app.path(), m_runner, {});
    ASSERT_TRUE(missing);
}

TEST_F(DesktopRegistration, TheDesktopIconStartsInAppDir)
{
    EXPECT_EQ(shell::addDesktopIcon(m_program, m_app.path(), m_log), std::nullopt);
    // The folder "desk" is known only from user-dirs.dirs and was not created by SetUp, so adding
    // the icon must create it.
    QFile icon(m_xdg.filePath(QStringLiteral("desk/Qo.desktop")));
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    const QByteArray text = icon.readAll();
    // The line feeds on both sides make this match a whole line, so a longer path or another key
    // ending in Path cannot pass.
    EXPECT_TRUE(text.contains("\nPath=" + QDir(m_app.path()).absolutePath().toUtf8() + "\n")) << text.constData();
    EXPECT_TRUE(text.contains("Exec=")) << text.constData();
}

} // namespace
