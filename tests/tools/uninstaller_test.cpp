// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/install_manifest.h"
#include "platform/qoc_handler.h"
#include "setup_fixture.h"
#include "tools/install_layout.h"
#include "tools/installer.h"
#include "tools/uninstaller.h"

namespace qo::tools::test {
namespace {

// Runs Uninstaller on a folder tree that Installer has really made, while fakes record the
// dialogs, timers, trash and end requests. SetUp() puts unrelated files around the installation,
// and installAndUse() installs and then adds what later use leaves behind. The tests then drive
// create(), tick() or remove() and compare the disk, the desk and the progress texts with what
// should have gone or stayed. RecordedProgress keeps the texts as they stand at each repaint, so
// the order of messages can be checked. The last test feeds the mimeapps.list edit with plain text
// and needs no installation.
class RecordedProgress : public RemovalProgress {
public:
    void setAction(const QString &text) override { action = text; }
    void setStatus(const QString &text) override { status = text; }
    void repaintNow() override { shown << action + QStringLiteral(" | ") + status; }
    QString action = QStringLiteral("Idle"), status = QStringLiteral("Idle");
    QStringList shown;
};

class UninstallerTest : public SetupHome {
protected:
    void SetUp() override
    {
        SetupHome::SetUp();
        m_program = root() + QStringLiteral("/pkg/setupqo");
        write(m_program, QByteArray(4096, 'q'));
        // Decoys that belong to nobody's installation.
        write(home() + QStringLiteral("/downloads/keep.txt"), "mine");
        write(home() + QStringLiteral("/Media/song.ogg"), "music");
        write(home() + QStringLiteral("/Qochat.cfg"), "not an installation's");
        write(applications() + QStringLiteral("/other.desktop"), "[Desktop Entry]\nExec=other %u\n");
    }

    // canonicalFilePath() gives an empty string while the folder does not exist, so folder() and
    // in() work only after the installation; before it, in("Qo.ini") would be "/Qo.ini". It also
    // resolves symbolic links in the temporary path.
    QString folder() const { return QFileInfo(root() + QStringLiteral("/Qo Inst")).canonicalFilePath(); }
    QString in(const QString &name) const { return folder() + QLatin1Char('/') + name; }

    void installAndUse()
    {
        // The installer gets the same desk as the uninstaller will, and the program file that
        // SetUp() wrote.
        Installer installer(desk, xdg, m_program);
        ASSERT_TRUE(installer.install(root() + QStringLiteral("/Qo Inst"), "Ann", {}));
        desk.runTimers();
        // A new desk drops the boxes, timers and counts of the installation, so the tests count
        // only what the uninstaller does. The pending timers have to run before this, or they
        // would be lost.
        desk = FakeDesk(trash());
        // What the client and the relay make after the installation.
        for (const QString &dir : installationFolders())
            QDir().mkpath(in(dir));
        write(in("Media/room.jpg"), "x");
        write(in("Qo.ini"), "ini");
        write(in("setupqo"), "relay copy");
        write(in("QoShutDownLog.txt"), "log");
        write(in("QoAppStartUpLog.txt"), "log");
        // This name is on neither removal list, so it must outlive the uninstallation, as the
        // relay copy and the two logs do.
        write(in("Other Set.vps"), "set");
        // Another program's default beside ours.
        QFile list(config() + QStringLiteral("/mimeapps.list"));
        // Append keeps the lines already written by the installation; WriteOnly alone would
        // truncate them.
        ASSERT_TRUE(list.open(QIODevice::Append));
        list.write("text/plain=other.desktop;\n");
    }

    Uninstaller uninstaller(const QString &removalFolder) { return Uninstaller(desk, progress, removalFolder); }

    FakeDesk desk{trash()};
    FakeXdgMime xdg{config()};
    RecordedProgress progress;
    QString m_program;
};

TEST_F(UninstallerTest, RemovesWhatTheInstallationMadeAndNothingElse)
{
    installAndUse();
    // Takes out the three files under home that the uninstallation may change or delete.
    // Everything left in the snapshot must be equal before and after.
    const auto decoys = [this] {
        auto all = snapshot(home());
        all.remove(QStringLiteral(".config/mimeapps.list"));
        all.remove(QStringLiteral(".local/share/applications/qo.desktop"));
        all.remove(QStringLiteral("Desktop/Qo.desktop"));
        return all;
    };
    const auto before = decoys();
    const QByteArray listBefore = read(config() + QStringLiteral("/mimeapps.list"));

    Uninstaller u = uninstaller(folder() + QLatin1Char('/'));
    ASSERT_TRUE(u.create()) << desk.boxes.join('|').toStdString();
    EXPECT_TRUE(desk.boxes.isEmpty()) << "the handler names this folder";
    // Queued after create(), so this answer can only go to the question about removal and not to
    // one about the folder.
    desk.answers = {BoxAnswer::Yes};
    // Four ticks pass in silence and the fifth asks.
    for (int i = 0; i < 4; ++i)
        u.tick();
    EXPECT_TRUE(desk.boxes.isEmpty());
    u.tick();
    // An ASSERT, since front() on an empty list is undefined.
    ASSERT_EQ(desk.boxes.size(), 1);
    EXPECT_EQ(desk.boxes.front(), QStringLiteral("Do you want to uninstall Qo (this will delete all files in ") +
                                      folder() + QStringLiteral("/)?"));
    // Ten further ticks cover the removal itself and show that the question does not return.
    for (int i = 0; i < 10; ++i)
        u.tick();
    EXPECT_EQ(desk.boxes.size(), 1) << "asked once";

    // Folders went to the trash in order; the lists' files are gone; the rest stays.
    QStringList trashed;
    for (const QString &dir : installationFolders())
        trashed << in(dir);
    EXPECT_EQ(desk.trashed, trashed);
    for (const QString &name : installationFiles())
        EXPECT_FALSE(QFileInfo::exists(in(name))) << name.toStdString();
    // entryList() sorts by name, so the expected names stand in that order. None of the eight
    // trashed folders may appear here.
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"Other Set.vps", "QoAppStartUpLog.txt", "QoShutDownLog.txt", "setupqo"}));
    EXPECT_FALSE(QFileInfo::exists(in("QoInstall.txt")));
    EXPECT_FALSE(QFileInfo::exists(applications() + QStringLiteral("/qo.desktop")));
    EXPECT_FALSE(QFileInfo::exists(desktop() + QStringLiteral("/Qo.desktop")));
    EXPECT_TRUE(platform::readQocHandler().isEmpty());
    // The expected text is the old one less our handler's line. The text/plain default appended in
    // installAndUse() therefore has to survive byte for byte.
    QByteArray expectedList = listBefore;
    expectedList.replace("x-scheme-handler/qoc=qo.desktop;\n", "");
    EXPECT_EQ(read(config() + QStringLiteral("/mimeapps.list")), expectedList);
    EXPECT_EQ(decoys(), before);

    // Each folder is announced in a repaint of its own, in the order of installationFolders(), and
    // the loose files share one repaint after the last folder.
    EXPECT_EQ(progress.shown, (QStringList{
                                  "Removing Qo registry values. | Working...",
                                  "Removing Qo registry values. | Done.",
                                  "Removing Qo desktop icon. | Working...",
                                  "Removing Qo files. | Removing avdefs...",
                                  "Removing Qo files. | Removing blobs...",
                                  "Removing Qo files. | Removing Cache...",
                                  "Removing Qo files. | Removing Downloads...",
                                  "Removing Qo files. | Removing Media...",
                                  "Removing Qo files. | Removing Props...",
                                  "Removing Qo files. | Removing Scripts...",
                                  "Removing Qo files. | Removing Sounds...",
                                  "Removing Qo files. | Removing files in main Qo folder...",
                                  "Finished removing Qo! | Done......",
                              }));
    // runTimers() returns the intervals it ran, here a single one of 1000. The end count is read
    // after it, once the timer has fired.
    EXPECT_EQ(desk.runTimers(), QList<int>{1000});
    EXPECT_EQ(desk.ends, 1);
}

TEST_F(UninstallerTest, NoLeavesEverythingAndTheWindowIdle)
{
    installAndUse();
    const auto before = snapshot(root());
    Uninstaller u = uninstaller(folder() + QLatin1Char('/'));
    ASSERT_TRUE(u.create());
    // No answer is queued, and the fake's reply must then not count as Yes. The fifth tick asks
    // and the three after it must stay quiet.
    for (int i = 0; i < 8; ++i)
        u.tick();
    EXPECT_EQ(desk.boxes.size(), 1);
    EXPECT_EQ(snapshot(root()), before);
    EXPECT_EQ(desk.ends, 0);
    EXPECT_TRUE(desk.timers.empty());
    EXPECT_TRUE(progress.shown.isEmpty());
}

TEST_F(UninstallerTest, MismatchedFolderAsksFirstAndAnythingButYesEnds)
{
    installAndUse();
    const QString elsewhere = home() + QLatin1Char('/');
    for (BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Closed}) {
        // A new desk for each answer, so one box and one end are counted per round instead of
        // adding up.
        desk = FakeDesk(trash());
        desk.answers = {answer};
        Uninstaller u = uninstaller(elsewhere);
        EXPECT_FALSE(u.create());
        ASSERT_EQ(desk.boxes.size(), 1);
        // The folder named by the handler comes first and the one passed in second, both with
        // their closing slash.
        EXPECT_EQ(desk.boxes.front(),
                  folder() + QStringLiteral("/ and ") + elsewhere + QStringLiteral(" Do not match! Do you still want to continue?"));
        EXPECT_EQ(desk.ends, 1);
    }
    // Letter case counts.
    desk = FakeDesk(trash());
    // "Qo Inst/" becomes "QO INST/", which counts as a different folder. With no answer queued,
    // create() gives up again.
    Uninstaller upper = uninstaller(folder().toUpper() + QLatin1Char('/'));
    EXPECT_FALSE(upper.create());
    EXPECT_EQ(desk.boxes.size(), 1);
}

TEST_F(UninstallerTest, RelayInHomeWithYesToTheMismatchRemovesNothing)
{
    installAndUse();
    const auto before = snapshot(root());
    // The first Yes accepts the mismatch in create(), the second the removal at the fifth tick.
    // Even so nothing goes, because the manifest is looked for in the folder passed in, and home
    // has none.
    desk.answers = {BoxAnswer::Yes, BoxAnswer::Yes};
    Uninstaller u = uninstaller(home() + QLatin1Char('/'));
    ASSERT_TRUE(u.create());
    for (int i = 0; i < 5; ++i)
        u.tick();
    EXPECT_EQ(desk.boxes.size(), 2);
    EXPECT_TRUE(desk.trashed.isEmpty());
    EXPECT_EQ(snapshot(root()), before);
    EXPECT_EQ(progress.status, QStringLiteral("No Qo installation is recorded in ") + home() + QStringLiteral("."));
}

TEST_F(UninstallerTest, ManifestCases)
{
    installAndUse();
    const QString manifest = in("QoInstall.txt");
    platform::InstallManifest m;
    // Read before the loop below overwrites the file, because m is the base for the valid manifest
    // written back later.
    ASSERT_TRUE(platform::readInstallManifest(manifest, &m));
    const QByteArray original = read(manifest);

    // Missing, malformed (no folder) and another folder's manifest all count as none.
    for (const QByteArray &text : {QByteArray(), QByteArray("garbage\r\nName=Media\r\n"),
                                   QByteArray("Folder=/elsewhere\r\nName=Media\r\n")}) {
        // isNull() tells the missing file from an empty one: the first case deletes the manifest,
        // the others replace its text.
        if (text.isNull())
            QFile::remove(manifest);
        else
            write(manifest, text);
        EXPECT_FALSE(installationManifest(folder())) << text.toStdString();
    }

    // Extra names in the manifest that are not on the lists stay; names on the lists the
    // manifest does not hold stay too.
    write(in("notes.txt"), "mine");
    // A name goes only if both the manifest and the built-in lists hold it. Media and Qo.ini are
    // now on the lists alone and notes.txt in the manifest alone, so all three must stay, while
    // Qochat.cfg must be gone.
    m.names.removeAll(QStringLiteral("Media"));
    m.names.removeAll(QStringLiteral("Qo.ini"));
    m.names << QStringLiteral("notes.txt");
    ASSERT_TRUE(platform::writeInstallManifest(manifest, m));
    // The handler's entry now names another installation: it and the default stay.
    const QString entry = applications() + QStringLiteral("/qo.desktop");
    const QByteArray other = "[Desktop Entry]\nExec=" + platform::execValueFor(QStringLiteral("/opt/other/Qo")).toUtf8() + "\n";
    write(entry, other);
    const QByteArray list = read(config() + QStringLiteral("/mimeapps.list"));
    // The entry no longer names this folder, so create() has a mismatch to ask about and needs a
    // Yes.
    desk.answers = {BoxAnswer::Yes, BoxAnswer::Yes};
    Uninstaller u = uninstaller(folder() + QLatin1Char('/'));
    u.create();
    // Called directly, without the ticks that lead up to it in the window.
    u.remove();
    EXPECT_TRUE(QFileInfo::exists(in("notes.txt")));
    EXPECT_TRUE(QFileInfo(in("Media")).isDir());
    EXPECT_TRUE(QFileInfo::exists(in("Qo.ini")));
    EXPECT_FALSE(QFileInfo::exists(in("Qochat.cfg")));
    EXPECT_EQ(read(entry), other);
    // The default still points to qo.desktop, but that entry now belongs to the other
    // installation, so the list must not change either.
    EXPECT_EQ(read(config() + QStringLiteral("/mimeapps.list")), list);
    EXPECT_FALSE(desk.trashed.contains(in("Media")));
    Q_UNUSED(original);
}

TEST_F(UninstallerTest, SymlinkedNamesAreNotFollowed)
{
    installAndUse();
    // QFile::link() fails if the link's name already exists, so the real folder has to go first.
    // Its first argument is the target and its second the new link.
    QDir(in("Downloads")).removeRecursively();
    ASSERT_TRUE(QFile::link(home() + QStringLiteral("/downloads"), in("Downloads")));
    QFile::remove(in("Qo.ini"));
    ASSERT_TRUE(QFile::link(home() + QStringLiteral("/Qochat.cfg"), in("Qo.ini")));
    Uninstaller u = uninstaller(folder() + QLatin1Char('/'));
    u.remove();
    // Both names are on the removal lists but now lead to files under home, so the targets must
    // keep their contents.
    EXPECT_FALSE(desk.trashed.contains(in("Downloads")));
    EXPECT_EQ(read(home() + QStringLiteral("/downloads/keep.txt")), QByteArray("mine"));
    EXPECT_EQ(read(home() + QStringLiteral("/Qochat.cfg")), QByteArray("not an installation's"));
}

TEST(MimeAppsEdit, TakesOutOnlyOurHandler)
{
    struct Case {
        QByteArray in, out;
    };
    // In order: a line whose sole value is our handler goes entirely; from
    // "other.desktop;qo.desktop;" only our part goes, with CRLF endings and the comment kept; the
    // line under Removed Associations stays, as it does not make us a handler; the longer key qocx
    // is not ours, and a last line without a newline is still found; text without groups comes
    // back unchanged.
    const Case cases[] = {
        {"[Default Applications]\nx-scheme-handler/qoc=qo.desktop\ntext/html=b.desktop\n",
         "[Default Applications]\ntext/html=b.desktop\n"},
        {"[Default Applications]\r\nx-scheme-handler/qoc=other.desktop;qo.desktop;\r\n# note\r\n",
         "[Default Applications]\r\nx-scheme-handler/qoc=other.desktop;\r\n# note\r\n"},
        {"[Added Associations]\nx-scheme-handler/qoc=qo.desktop;\n[Removed Associations]\nx-scheme-handler/qoc=qo.desktop;\n",
         "[Added Associations]\n[Removed Associations]\nx-scheme-handler/qoc=qo.desktop;\n"},
        {"[Default Applications]\nx-scheme-handler/qocx=qo.desktop\nx-scheme-handler/qoc=qo.desktop",
         "[Default Applications]\nx-scheme-handler/qocx=qo.desktop\n"},
        {"no groups at all\n\n", "no groups at all\n\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(withoutQocHandler(c.in), c.out) << c.in.toStdString();
}

} // namespace
} // namespace qo::tools::test
