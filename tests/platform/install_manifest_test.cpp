// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/install_manifest.h"
#include "support/temp_app_dir.h"

#include <QDir>
#include <gtest/gtest.h>

namespace qo::platform {
namespace {

// These tests drive the install manifest through the functions that write to it and compare the
// resulting file, its parsed form and the reported errors. Each writer changes its own part of one
// shared text file in the app folder, so the tests mix the writers and check that nothing is lost
// or doubled. A TempAppDir has to exist before the first call, as most writers take no path.
// RecordingChat keeps the chat lines so that the failure test can count them.
class RecordingChat : public ChatLog {
public:
    // The view does not own its bytes, so a copy is kept for after the call.
    void addChatLine(QByteArrayView text) override { lines << text.toByteArray(); }
    QList<QByteArray> lines;
};

TEST(InstallManifest, EntryAndOutsideFilesOnceEach)
{
    test::TempAppDir app;
    RegistrationLog log;
    // No uninstall entry exists yet, so this call has to create the manifest by itself.
    ASSERT_TRUE(addManifestFile(QStringLiteral("/home/u/Desktop/Qo.desktop"), log));
    ASSERT_TRUE(registerUninstallEntry(QStringLiteral("Qo (Velmora, Ostrevin)"), QStringLiteral("Qo Win Client"),
                                       app.path() + QStringLiteral("\\removeqo.exe"), log));
    ASSERT_TRUE(addManifestFile(QStringLiteral("/home/u/Desktop/Qo.desktop"), log));
    ASSERT_TRUE(addManifestAssociation(QStringLiteral("x-scheme-handler/qoc"), log));
    ASSERT_TRUE(addManifestAssociation(QStringLiteral("x-scheme-handler/qoc"), log));
    ASSERT_TRUE(registerUninstallEntry(QStringLiteral("Qo (Velmora, Ostrevin)"), QStringLiteral("Qo Win Client"),
                                       app.path() + QStringLiteral("\\removeqo.exe"), log));

    // The whole file is compared, so the order is fixed too: the File line follows the entry
    // although it was added first. The backslash before removeqo.exe comes out as a slash.
    EXPECT_EQ(app.read(QString::fromLatin1(kInstallManifestFile)),
              "DisplayName=Qo (Velmora, Ostrevin)\r\n"
              "KeyName=Qo Win Client\r\n"
              "UninstallString=" + app.path().toUtf8() + "/removeqo.exe\r\n"
              "File=/home/u/Desktop/Qo.desktop\r\n"
              "Association=x-scheme-handler/qoc\r\n");
    InstallManifest m;
    ASSERT_TRUE(readInstallManifest(installManifestPath(), &m));
    EXPECT_EQ(m.keyName, QStringLiteral("Qo Win Client"));
    EXPECT_EQ(m.files, QStringList{QStringLiteral("/home/u/Desktop/Qo.desktop")});
}

TEST(InstallManifest, EveryWriterKeepsTheFolderAndNames)
{
    test::TempAppDir app;
    InstallManifest installed;
    installed.displayName = QStringLiteral("Qo (Velmora, Ostrevin)");
    installed.folder = app.path();
    installed.names = QStringList{QStringLiteral("Media"), QStringLiteral("Qo.ini")};
    ASSERT_TRUE(writeInstallManifest(installManifestPath(), installed));
    RegistrationLog log;
    // What the settings buttons and the first start write afterwards.
    ASSERT_TRUE(registerUninstallEntry(QStringLiteral("d"), QStringLiteral("k"), QStringLiteral("u"), log));
    // Neither this call nor its neighbours are given the folder or the names, so each has to carry
    // over what the file already holds.
    ASSERT_TRUE(addManifestFile(QStringLiteral("/home/u/Desktop/Qo.desktop"), log));
    ASSERT_TRUE(addManifestAssociation(QStringLiteral("x-scheme-handler/qoc"), log));
    InstallManifest m;
    ASSERT_TRUE(readInstallManifest(installManifestPath(), &m));
    EXPECT_EQ(m.folder, app.path());
    EXPECT_EQ(m.names, installed.names);
    EXPECT_TRUE(app.read(QString::fromLatin1(kInstallManifestFile))
                    .endsWith("Folder=" + app.path().toUtf8() + "\r\nName=Media\r\nName=Qo.ini\r\n"));
}

TEST(InstallManifest, WriteFailureIsReportedNotThrown)
{
    test::TempAppDir app;
    // A folder of that name makes the write fail whatever rights the user running the test has.
    ASSERT_TRUE(QDir(app.path()).mkdir(QString::fromLatin1(kInstallManifestFile))); // a folder in its place
    RecordingChat chat;
    QList<QByteArray> steps;
    RegistrationLog log{[&steps](const QByteArray &line) { steps << line; }, &chat};
    EXPECT_FALSE(registerUninstallEntry(QStringLiteral("d"), QStringLiteral("k"), QStringLiteral("u"), log));
    // One failure gives one step line and one chat line, not one per attempt.
    EXPECT_EQ(steps.size(), 1);
    EXPECT_EQ(chat.lines.size(), 1);
}

} // namespace
} // namespace qo::platform
