// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/install_manifest.h"
#include "support/temp_app_dir.h"

#include <QDir>
#include <gtest/gtest.h>

namespace qo::platform {
namespace {

class RecordingChat : public ChatLog {
public:
    void addChatLine(QByteArrayView text) override { lines << text.toByteArray(); }
    QList<QByteArray> lines;
};

TEST(InstallManifest, EntryAndOutsideFilesOnceEach)
{
    test::TempAppDir app;
    RegistrationLog log;
    ASSERT_TRUE(addManifestFile(QStringLiteral("/home/u/Desktop/Qo.desktop"), log));
    ASSERT_TRUE(registerUninstallEntry(QStringLiteral("Qo (Velmora, Ostrevin)"), QStringLiteral("Qo Win Client"),
                                       app.path() + QStringLiteral("\\removeqo.exe"), log));
    ASSERT_TRUE(addManifestFile(QStringLiteral("/home/u/Desktop/Qo.desktop"), log));
    ASSERT_TRUE(addManifestAssociation(QStringLiteral("x-scheme-handler/qoc"), log));
    ASSERT_TRUE(addManifestAssociation(QStringLiteral("x-scheme-handler/qoc"), log));
    ASSERT_TRUE(registerUninstallEntry(QStringLiteral("Qo (Velmora, Ostrevin)"), QStringLiteral("Qo Win Client"),
                                       app.path() + QStringLiteral("\\removeqo.exe"), log));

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

TEST(InstallManifest, WriteFailureIsReportedNotThrown)
{
    test::TempAppDir app;
    ASSERT_TRUE(QDir(app.path()).mkdir(QString::fromLatin1(kInstallManifestFile))); // a folder in its place
    RecordingChat chat;
    QList<QByteArray> steps;
    RegistrationLog log{[&steps](const QByteArray &line) { steps << line; }, &chat};
    EXPECT_FALSE(registerUninstallEntry(QStringLiteral("d"), QStringLiteral("k"), QStringLiteral("u"), log));
    EXPECT_EQ(steps.size(), 1);
    EXPECT_EQ(chat.lines.size(), 1);
}

} // namespace
} // namespace qo::platform
