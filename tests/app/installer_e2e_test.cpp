// SPDX-License-Identifier: GPL-3.0-or-later
// The installer window puts the built client into a new folder; the installed client, started as
// its handler entry says, signs on to the test server; the uninstaller then takes away what the
// installation made and nothing else.
#include "platform/desktop_entry.h"
#include "platform/qoc_handler.h"
#include "support/wait_until.h"
#include "test_server.h"
#include "tools/install_layout.h"
#include "tools/setup_fixture.h"
#include "tools/ui/install_form.h"
#include "tools/ui/remove_qo_form.h"

#include <QProcess>
#include <QPushButton>
#include <QLineEdit>
#include <sys/stat.h>

namespace qo::tools::test {
namespace {

// The arguments of an unescaped Exec= value, as a launcher splits it (quotes and the backslash
// escapes inside them), "%u" replaced by `link`.
QStringList execArguments(const QString &exec, const QString &link)
{
    // One pass over the characters builds the arguments; "quoted" says whether a space splits or
    // is kept. For example, env "A=b c" %u gives three arguments: env, A=b c and the link.
    QStringList args;
    QString current;
    // "any" remembers that the current argument had a quote, so "" counts as an empty argument
    // while a run of spaces adds none.
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            // The character after a backslash is taken as it stands, so an escaped quote does not
            // end the quoted part. A backslash at the very end is kept.
            if (c == QLatin1Char('\\') && i + 1 < exec.size())
                current += exec[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                current += c;
        } else if (c == QLatin1Char('"')) {
            quoted = any = true;
        } else if (c == QLatin1Char(' ')) {
            if (any || !current.isEmpty())
                args << current;
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    // The last argument has no space after it, so it is added here.
    if (any || !current.isEmpty())
        args << current;
    // The link goes in after the splitting, so it stays one argument whatever it holds.
    for (QString &a : args) {
        if (a == QStringLiteral("%u"))
            a = link;
        a.replace(QStringLiteral("%%"), QStringLiteral("%"));
    }
    return args;
}

// Adds to the base fixture a runtime folder of its own and files the installer and uninstaller
// must leave alone.
class InstallerE2e : public SetupHome {
protected:
    void SetUp() override
    {
        SetupHome::SetUp();
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        // The XDG base directory rules want the runtime folder open to its owner alone, hence mode
        // 0700 before the variable names it.
        QDir().mkpath(root() + QStringLiteral("/run"));
        ::chmod(QFile::encodeName(root() + QStringLiteral("/run")).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root() + QStringLiteral("/run")));
        // Decoys: nothing of these is the installation's.
        write(home() + QStringLiteral("/downloads/keep.txt"), "mine");
        write(home() + QStringLiteral("/Media/song.ogg"), "music");
        write(config() + QStringLiteral("/mimeapps.list"), "[Default Applications]\ntext/html=browser.desktop;\n");
        write(applications() + QStringLiteral("/browser.desktop"), "[Desktop Entry]\nExec=browser %u\n");
    }
    void TearDown() override
    {
        // A null value means the variable was not set at all; setting it to empty would not
        // restore that.
        if (m_oldRuntime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
        SetupHome::TearDown();
    }
    QByteArray m_oldRuntime;
};

// Three stages in one test, since each works on what the one before left in the chosen folder.
TEST_F(InstallerE2e, InstallsTheClientThatSignsOnAndUninstallsWhatItMade)
{
    // The default list is taken out of the snapshot because the installation changes it; its text
    // is compared on its own.
    auto before = snapshot(home());
    const QByteArray listBefore = before.take(QStringLiteral(".config/mimeapps.list"));
    // The space in the folder name puts the quoting of the Exec value to the test: QO_HOME= with
    // this path must come back as one argument.
    const QString chosen = root() + QStringLiteral("/Qo Games");
    FakeDesk desk(trash());
    FakeXdgMime xdg(config());
    ui::InstallForm form(desk, xdg, QStringLiteral(QO_CLIENT_BINARY));
    ASSERT_FALSE(form.refused());
    form.show();
    form.findChild<QLineEdit *>(QStringLiteral("Location"))->setText(chosen);
    form.findChild<QLineEdit *>(QStringLiteral("UserName"))->setText(QStringLiteral("Tester"));
    form.findChild<QPushButton *>(QStringLiteral("SpeedButton2"))->click();
    ASSERT_TRUE(desk.boxes.isEmpty()) << desk.boxes.join('|').toStdString();
    // canonicalFilePath() is empty for a path that does not exist, so it is read only once the
    // installation has made the folder.
    const QString f = QFileInfo(chosen).canonicalFilePath();
    const QString program = f + QStringLiteral("/Qo");
    EXPECT_EQ(QFileInfo(program).size(), QFileInfo(QStringLiteral(QO_CLIENT_BINARY)).size());
    // Qt's permission flags use one hex digit per class, so 0x0077 covers the group and all
    // others: neither may have any access.
    EXPECT_EQ(QFileInfo(program).permissions() & 0x0077, QFileDevice::Permissions());
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    EXPECT_FALSE(form.findChild<QPushButton *>(QStringLiteral("SpeedButton2"))->isEnabled());

    // The home gained the handler entry, its default and the desktop file; nothing else changed.
    auto after = snapshot(home());
    EXPECT_EQ(listBefore, QByteArray("[Default Applications]\ntext/html=browser.desktop;\n"));
    EXPECT_EQ(after.take(QStringLiteral(".config/mimeapps.list")),
              QByteArray("[Default Applications]\nx-scheme-handler/qoc=qo.desktop;\ntext/html=browser.desktop;\n"));
    // take() both reads an entry and removes it, and gives an empty value when it is missing. What
    // is left must then equal the snapshot from before.
    EXPECT_FALSE(after.take(QStringLiteral(".local/share/applications/qo.desktop")).isEmpty());
    EXPECT_FALSE(after.take(QStringLiteral("Desktop/Qo.desktop")).isEmpty());
    EXPECT_EQ(after, before);

    // The installed client, started as the handler entry says with a qoc link, signs on.
    qo::test::TestServer server;
    ASSERT_TRUE(server.start());
    // No update check and no directory load: they would look up hosts on the network.
    write(f + QStringLiteral("/Qo.ini"), "SETRES=ON\r\nUPDATECHECKS OFF\r\nLOADDIRECTORY OFF\r\n");
    const QString link = QStringLiteral("qoc://127.0.0.1:%1:8090/").arg(server.port());
    const QStringList args = execArguments(platform::readQocHandler(), link);
    // The indexing below needs these four: env, the QO_HOME setting, the program and the link.
    ASSERT_EQ(args.size(), 4) << args.join('|').toStdString();
    EXPECT_EQ(args[0], QStringLiteral("env"));
    EXPECT_EQ(args[1], QStringLiteral("QO_HOME=") + f);
    EXPECT_EQ(args[2], program);
    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    // Started outside its own folder, the client can only make Media in the right place by
    // following QO_HOME, not the working folder.
    client.setWorkingDirectory(root());
    client.start(args[0], args.mid(1));
    ASSERT_TRUE(client.waitForStarted(5000));
    const bool signedOn = qo::test::waitUntil([&] { return server.signOns() >= 1; }, 30000);
    // The client is stopped before the sign-on result is asserted, so it gets its 15 seconds to
    // end in order even after a failure, and has ended before the uninstaller starts.
    client.terminate();
    if (!client.waitForFinished(15000)) {
        client.kill();
        client.waitForFinished(5000);
    }
    ASSERT_TRUE(signedOn);
    EXPECT_TRUE(QFileInfo(f + QStringLiteral("/Media")).isDir()) << "the client made its folders in its AppDir";

    // The uninstaller in the installation's folder removes it; the decoys stay.
    write(f + QStringLiteral("/setupqo"), "the relay's copy");
    // A fresh snapshot, since the client has run in this home meanwhile. The three entries the
    // uninstaller must undo are left out.
    const auto decoysBefore = [this] {
        auto all = snapshot(home());
        for (const char *made : {".config/mimeapps.list", ".local/share/applications/qo.desktop", "Desktop/Qo.desktop"})
            all.remove(QString::fromLatin1(made));
        return all;
    }();
    FakeDesk removal(trash());
    removal.answers = {BoxAnswer::Yes};
    ui::RemoveQoForm remover(removal, f + QLatin1Char('/'));
    ASSERT_TRUE(remover.created());
    ASSERT_TRUE(remover.timer().isActive());
    EXPECT_EQ(remover.timer().interval(), 200);
    remover.show();
    // Five direct calls take the place of one second of the timer (5 x 200 ms), without waiting
    // for it.
    for (int i = 0; i < 5; ++i)
        remover.uninstaller().tick();
    EXPECT_EQ(remover.actionText(), QStringLiteral("Finished removing Qo!"));
    EXPECT_EQ(remover.statusText(), QStringLiteral("Done......"));
    for (const QString &name : installationFiles())
        EXPECT_FALSE(QFileInfo::exists(f + QLatin1Char('/') + name)) << name.toStdString();
    for (const QString &name : installationFolders())
        EXPECT_FALSE(QFileInfo::exists(f + QLatin1Char('/') + name)) << name.toStdString();
    // The Media folder goes to the trash instead of being deleted outright.
    EXPECT_TRUE(removal.trashed.contains(f + QStringLiteral("/Media")));
    // This file and the start-up log outlive the removal, so the installation folder itself stays
    // too.
    EXPECT_TRUE(QFileInfo::exists(f + QStringLiteral("/setupqo")));
    EXPECT_TRUE(QFileInfo::exists(f + QStringLiteral("/QoAppStartUpLog.txt")));
    EXPECT_EQ(read(config() + QStringLiteral("/mimeapps.list")),
              QByteArray("[Default Applications]\ntext/html=browser.desktop;\n"));
    auto decoysAfter = snapshot(home());
    EXPECT_FALSE(decoysAfter.contains(QStringLiteral("Desktop/Qo.desktop")));
    EXPECT_FALSE(decoysAfter.contains(QStringLiteral(".local/share/applications/qo.desktop")));
    // The earlier snapshot lacks this list, and its text was compared above.
    decoysAfter.remove(QStringLiteral(".config/mimeapps.list"));
    EXPECT_EQ(decoysAfter, decoysBefore);
}

} // namespace
} // namespace qo::tools::test
