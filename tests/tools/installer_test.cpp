// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/av_macro.h"
#include "avatars/prop_record.h"
#include "avatars/prop_set_file.h"
#include "avatars/record_file.h"
#include "common/file_names.h"
#include "platform/install_manifest.h"
#include "platform/qoc_handler.h"
#include "setup_fixture.h"
#include "tools/install_layout.h"
#include "tools/installer.h"
#include "tools/setup_assets.h"

#include <QImage>
#include <QBuffer>
#include <QImageReader>

#include <optional>

namespace qo::tools::test {
namespace {

class InstallerTest : public SetupHome {
protected:
    // The base class goes first, since root() is needed right after it. The program is just a file
    // with known bytes, which lets the tests compare the installed copies with it.
    void SetUp() override
    {
        SetupHome::SetUp();
        m_program = root() + QStringLiteral("/pkg/setupqo");
        write(m_program, QByteArray(64 * 1024, 'q'));
    }

    // A fresh installer that lives as long as the test, as its timers outlive the call that set them.
    Installer &installer()
    {
        // Replacing the installer destroys the one before it. A test that installs twice must
        // therefore run the pending timers first, or they would outlive the installer that set
        // them.
        m_installer.emplace(desk, xdg, m_program);
        return *m_installer;
    }
    // The space in the name is useful: each path written into a desktop entry has to be quoted
    // properly to read back.
    QString folder() const { return root() + QStringLiteral("/My Qo"); }
    QString in(const QString &name) const { return folder() + QLatin1Char('/') + name; }

    // These are built before SetUp runs, so trash() and config() must already give their paths
    // once the base class is constructed.
    FakeDesk desk{trash()};
    FakeXdgMime xdg{config()};
    QString m_program;
    std::optional<Installer> m_installer;
};

TEST_F(InstallerTest, FolderKindsTakeOnlyNewEmptyOrInstallationFolders)
{
    struct Case {
        const char *entry;
        FolderKind kind;
    };
    // A name ending in a slash is created as a folder, the others as files. A start-up log alone
    // leaves a folder empty for this purpose, because the start checks can write one before
    // anything is installed. A single installation file is enough to make the folder an
    // installation.
    const Case cases[] = {
        {nullptr, FolderKind::Empty},
        {"QoAppStartUpLog.txt", FolderKind::Empty},
        {"QoStartUpLog.txt", FolderKind::Empty},
        {"QoInstall.txt", FolderKind::Installation},
        {"Qochat.cfg", FolderKind::Installation},
        {"notes.txt", FolderKind::Other},
        {"Downloads/", FolderKind::Other},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString dir = root() + QStringLiteral("/case") + QString::number(n++);
        QDir().mkpath(dir);
        if (c.entry) {
            const QString entry = QString::fromLatin1(c.entry);
            if (entry.endsWith(QLatin1Char('/')))
                QDir().mkpath(dir + QLatin1Char('/') + entry);
            else
                write(dir + QLatin1Char('/') + entry, "x");
        }
        EXPECT_EQ(folderKind(dir), c.kind) << (c.entry ? c.entry : "(nothing)");
    }
    EXPECT_EQ(folderKind(root() + QStringLiteral("/absent")), FolderKind::Missing);
    EXPECT_EQ(folderKind(m_program), FolderKind::NotFolder);
}

TEST_F(InstallerTest, RefusedFoldersWriteNothing)
{
    const QString other = root() + QStringLiteral("/stuff");
    write(other + QStringLiteral("/notes.txt"), "mine");
    // Three ways to be refused: a folder with someone else's file in it, no path at all, and a
    // path that is not absolute.
    for (const QString &location : {other, QString(), QStringLiteral("relative/qo")}) {
        // Cleared each time so that the count below belongs to this location alone.
        desk.boxes.clear();
        EXPECT_FALSE(installer().install(location, "Ann", {})) << location.toStdString();
        ASSERT_EQ(desk.boxes.size(), 1);
    }
    EXPECT_TRUE(desk.boxes.front().contains(QStringLiteral("not empty and holds no Qo installation")) ||
                desk.boxes.front().contains(QStringLiteral("full path")));
    // The refusal must come before any work starts: the folder still holds only its own file, and
    // no menu entry, desktop icon or handler registration was made.
    EXPECT_EQ(QDir(other).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"notes.txt"});
    EXPECT_FALSE(QFileInfo::exists(applications()));
    EXPECT_TRUE(QDir(desktop()).isEmpty());
    EXPECT_TRUE(xdg.calls.isEmpty());
}

TEST_F(InstallerTest, PrefillTakesTheHandlersFolderAndItsName)
{
    struct Case {
        QString exec;
        QString location;
    };
    const QString blank = root() + QStringLiteral("/my games/Qo");
    const QString quote = root() + QStringLiteral("/it's \"q\"");
    // The paths hold spaces and both kinds of quote, so the location is right only if the Exec
    // value is unquoted correctly. The third value is built with the folder as well and must give
    // the same location. Without a handler the default location is used.
    const Case cases[] = {
        {platform::execValueFor(blank + QStringLiteral("/Qo")), blank},
        {platform::execValueFor(quote + QStringLiteral("/Qo")), quote},
        {platform::execValueFor(blank + QStringLiteral("/Qo"), blank), blank},
        {QString(), QStringLiteral("/default/Qo")},
    };
    for (const Case &c : cases) {
        // Both files go before each case, or the case without a handler would still find the one
        // registered by the case before it.
        QFile::remove(config() + QStringLiteral("/mimeapps.list"));
        QFile::remove(applications() + QStringLiteral("/qo.desktop"));
        if (!c.exec.isEmpty()) {
            write(applications() + QStringLiteral("/qo.desktop"),
                  "[Desktop Entry]\nType=Application\nExec=" + c.exec.toUtf8() + "\n");
            // Finding the folder takes two steps: this list maps the qoc scheme to qo.desktop, and
            // the Exec line in that entry names the program, whose folder is the location.
            write(config() + QStringLiteral("/mimeapps.list"), "[Default Applications]\nx-scheme-handler/qoc=qo.desktop\n");
        }
        const Prefill p = Installer::prefill(QStringLiteral("/default/Qo"), "New User");
        EXPECT_EQ(p.location, c.location) << c.exec.toStdString();
        EXPECT_EQ(p.userName, QByteArray("New User"));
    }
    // The favourites file of the prefilled folder gives the name; a short file gives none.
    write(applications() + QStringLiteral("/qo.desktop"),
          "[Desktop Entry]\nExec=" + platform::execValueFor(blank + QStringLiteral("/Qo")).toUtf8() + "\n");
    write(config() + QStringLiteral("/mimeapps.list"), "[Default Applications]\nx-scheme-handler/qoc=qo.desktop\n");
    write(blank + QStringLiteral("/Qochat.cfg"), installedFavourites("Zed"));
    EXPECT_EQ(Installer::prefill({}, "New User").userName, QByteArray("Zed"));
    // 100 of the 432 bytes are too few for a record, so the name given by the caller is used
    // instead of a partly read one.
    write(blank + QStringLiteral("/Qochat.cfg"), installedFavourites("Zed").left(100));
    EXPECT_EQ(Installer::prefill({}, "New User").userName, QByteArray("New User"));
    // A malformed entry reads as no handler.
    write(applications() + QStringLiteral("/qo.desktop"), "[Desktop Entry]\nExec=\"/unterminated/Qo %u\n");
    EXPECT_EQ(Installer::prefill(QStringLiteral("/d"), "N").location, QStringLiteral("/d"));
}

TEST_F(InstallerTest, FavouritesRecordBytes)
{
    const QByteArray name(50, 'n');
    const QByteArray rec = installedFavourites(name);
    ASSERT_EQ(rec.size(), 432);
    QByteArray expected(432, '\0');
    // Writes a length byte and then the text over the zeros. As many bytes are replaced as are put
    // in, so the buffer stays at 432 and later offsets do not shift.
    const auto put = [&expected](int offset, QByteArrayView text) {
        expected[offset] = char(text.size());
        expected.replace(offset + 1, text.size(), text.toByteArray());
    };
    // The 50 letters are cut to 40. With the length byte the field takes 41 bytes, the same step
    // that separates the fields at 82, 123 and 164.
    put(0, QByteArray(40, 'n'));
    put(82, "clBlack");
    put(123, "clYellow");
    put(164, "chat.qo-server.net");
    put(293, "Zi Dirivazuvi.");
    // The numbers are stored low byte first: 8886 is 0x22B6, so 0xB6 goes to 424 and 0x22 to 425.
    // The bytes after each pair stay zero.
    expected[424] = char(8886 & 0xFF);
    expected[425] = char(8886 >> 8);
    expected[428] = char(8887 & 0xFF);
    expected[429] = char(8887 >> 8);
    // Compared as hex so that a failure prints readable text instead of raw bytes.
    EXPECT_EQ(rec.toHex(), expected.toHex());
}

TEST_F(InstallerTest, DefaultAvsChimesAndRoomPicture)
{
    ASSERT_TRUE(installer().install(folder(), "Ann", {}));
    EXPECT_EQ(QFileInfo(in("Default Prop Set.vps")).size(), 2409624);
    EXPECT_EQ(QFileInfo(in("Default Prop Set.mav")).size(), 5320);
    EXPECT_TRUE(QFileInfo(in("Cache")).isDir());
    avatars::PropSetFile set(in("Default Prop Set.vps"));
    ASSERT_EQ(set.count(), 12);
    // k counts from 1, while the file and the row table count from 0, hence the k - 1 in both
    // lookups.
    for (int k = 1; k <= 12; ++k) {
        const auto rec = set.read(k - 1);
        ASSERT_TRUE(rec);
        const DefaultPropRow &row = defaultPropRows()[k - 1];
        EXPECT_EQ(rec->id(), QByteArray(row.id));
        EXPECT_EQ(rec->name(), QByteArray("Default Qo Prop"));
        EXPECT_EQ(rec->delay(), 1);
        EXPECT_TRUE(rec->date().isEmpty());
        EXPECT_EQ(rec->anchor(avatars::Anchor::NameY), row.nameY);
        EXPECT_EQ(rec->anchor(avatars::Anchor::TalkX), row.talkX);
        EXPECT_EQ(rec->anchor(avatars::Anchor::ThinkY), row.thinkY);
        EXPECT_EQ(rec->anchor(avatars::Anchor::StickyY), row.stickyY);
        // The corner must hold the empty pixel, so a picture that fills its whole square fails
        // here.
        EXPECT_EQ(rec->pixel(0, 0), avatars::kEmptyPixel) << k;
    }
    const auto own = avatars::readPropFile(in("defaultAV.prp"), nullptr);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->id(), QByteArray("20000000000000001"));
    // The user's own avatar file is byte for byte the first record of the set, not a separately
    // drawn one.
    EXPECT_EQ(own->bytes(), set.read(0)->bytes());
    const auto macros = avatars::readAvMacroFile(in("Default Prop Set.mav"), nullptr);
    ASSERT_TRUE(macros);
    for (int i = 1; i <= 10; ++i) {
        // The last id has one zero less before its number, which keeps all ids the same length.
        // Each of the ten macros holds just one prop, the one with its own number.
        const QByteArray id = i < 10 ? "2000000000000000" + QByteArray::number(i) : "20000000000000010";
        EXPECT_EQ((*macros)[i - 1].propId(1), id);
        EXPECT_TRUE((*macros)[i - 1].propId(2).isEmpty());
        EXPECT_EQ((*macros)[i - 1].propCount(), 1);
    }
    for (const QString &chime : chimeFiles()) {
        const QByteArray midi = read(in(chime));
        // The smallest possible size: a 14-byte file header and, for each of the two tracks, an
        // 8-byte track header and at least some data.
        ASSERT_GE(midi.size(), 14 + 8 + 8) << chime.toStdString();
        // A standard MIDI header: the tag MThd, a length of 6, format 1, two tracks, and 0x78 =
        // 120 ticks to a quarter note. The track count must agree with the two MTrk tags counted
        // next.
        EXPECT_EQ(midi.left(14).toHex(), QByteArray("4d546864000000060001000200" "78")) << chime.toStdString();
        EXPECT_EQ(midi.count("MTrk"), 2);
    }
    const QByteArray jpeg = read(in("DefaultRoom.jpg"));
    const QImage room = QImage::fromData(jpeg, "JPG");
    EXPECT_EQ(room.size(), QSize(1014, 694));
    // FF C0 marks a baseline frame and FF C2 a progressive one. Inside the compressed data an FF
    // is followed by a zero or a restart marker, so picture data cannot be mistaken for either.
    EXPECT_TRUE(jpeg.contains("\xFF\xC0")) << "baseline frame";
    EXPECT_FALSE(jpeg.contains("\xFF\xC2")) << "no progressive frame";
    EXPECT_FALSE(QFileInfo::exists(in("temp.png")));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(m_program).absolutePath() + QStringLiteral("/temp.png")));
}

TEST_F(InstallerTest, InstalledTreeModesAndRegistration)
{
    const auto before = snapshot(home());
    ASSERT_TRUE(installer().install(folder(), "Ann", {}));
    // The installer writes the resolved path into its entries, so the comparisons need it too in
    // case the temporary folder is reached through a link.
    const QString f = QFileInfo(folder()).canonicalFilePath();

    EXPECT_EQ(read(in("Qo")), read(m_program));
    // The mask covers all four groups of permission bits, so equality also shows that the group
    // and others get none. Owner and user both appear because the file belongs to the user running
    // the test.
    EXPECT_EQ(QFileInfo(in("Qo")).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                             QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    // The remover is a second copy of the same program under another name.
    EXPECT_EQ(read(in("removeqo")), read(m_program));
    EXPECT_EQ(QFileInfo(in("Qochat.cfg")).permissions() & 0x7777,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(read(in("Qochat.cfg")), installedFavourites("Ann"));
    EXPECT_TRUE(read(in("QoReadme.txt")).contains("GNU General Public License\r\n") ||
                read(in("QoReadme.txt")).contains("\r\n"));

    platform::InstallManifest m;
    ASSERT_TRUE(platform::readInstallManifest(in("QoInstall.txt"), &m));
    EXPECT_EQ(m.folder, f);
    EXPECT_EQ(m.names, installationNames());
    EXPECT_EQ(m.uninstallString, f + QStringLiteral("/removeqo"));
    EXPECT_EQ(m.associations, QStringList{"x-scheme-handler/qoc"});

    // The handler's entry reads back to the installed client, pointed at its folder.
    const QString exec = platform::readQocHandler();
    EXPECT_EQ(platform::execProgram(exec), f + QStringLiteral("/Qo"));
    // The folder is handed to the client in QO_HOME, and its space makes the quotes necessary.
    // execProgram has to skip this prefix to find the program itself.
    EXPECT_TRUE(exec.startsWith(QStringLiteral("env \"QO_HOME=") + f + QStringLiteral("\" ")));
    EXPECT_EQ(platform::commandFolder(exec), f + QLatin1Char('/'));
    const QByteArray entry = read(applications() + QStringLiteral("/qo.desktop"));
    // The key only announces the action; the group checked on the next line defines it, and a
    // desktop needs both to show it.
    EXPECT_TRUE(entry.contains("Actions=Uninstall;"));
    EXPECT_TRUE(entry.contains("[Desktop Action Uninstall]"));
    EXPECT_TRUE(entry.contains(("\"" + f + "/removeqo\"").toUtf8()));
    const QByteArray icon = read(desktop() + QStringLiteral("/Qo.desktop"));
    EXPECT_TRUE(icon.contains(("Path=" + f + "\n").toUtf8()));
    EXPECT_EQ(platform::execProgram(platform::desktopEntryExec(icon)), f + QStringLiteral("/Qo"));
    EXPECT_TRUE(QFileInfo(desktop() + QStringLiteral("/Qo.desktop")).permissions() & QFile::ExeOther);

    // The home differs by exactly the registration entries (the folder is outside it).
    auto after = snapshot(home());
    // Each of these must be new, as remove returns 1 only for a path that is present. Once they
    // are gone, the rest has to equal the earlier snapshot, so a stray or changed file fails the
    // comparison below.
    for (const QString &made : {QStringLiteral(".local/share/applications"),
                                QStringLiteral(".local/share/applications/qo.desktop"),
                                QStringLiteral(".config/mimeapps.list"), QStringLiteral("Desktop/Qo.desktop")})
        EXPECT_EQ(after.remove(made), 1) << made.toStdString();
    EXPECT_EQ(after, before);

    // Tutorial, then the client in its folder, then the end.
    ASSERT_EQ(desk.opened.size(), 1);
    EXPECT_TRUE(desk.opened.front().toString().endsWith(QStringLiteral("/tutorials/")));
    // The fake runs the waiting timers at once and returns their delays, so the start of the
    // client and the end can be checked without any waiting.
    EXPECT_EQ(desk.runTimers(), (QList<int>{200, 500}));
    ASSERT_EQ(desk.started.size(), 1);
    EXPECT_EQ(desk.started.front(), (QStringList{f + QStringLiteral("/Qo"), f, f}));
    EXPECT_EQ(desk.ends, 1);
    EXPECT_TRUE(desk.boxes.isEmpty()) << desk.boxes.join('|').toStdString();
}

TEST_F(InstallerTest, ReinstallKeepsUserFilesAndReplacesProgramAndReadme)
{
    ASSERT_TRUE(installer().install(folder(), "Ann", {}));
    const QStringList kept{"Qochat.cfg", "defaultAV.prp", "Default Prop Set.vps", "Default Prop Set.mav",
                           "Exit.mid", "DefaultRoom.jpg"};
    // The files a user may have changed get marked contents, and the program files get "old".
    // After the second run the marks must survive and "old" must be gone.
    for (const QString &name : kept)
        write(in(name), "user's own " + name.toUtf8());
    for (const QString &name : {QStringLiteral("Qo"), QStringLiteral("removeqo"), QStringLiteral("QoReadme.txt")})
        write(in(name), "old");
    write(m_program, QByteArray(1000, 'n'));
    // Finishes the first installation before the next call to installer() destroys its object.
    desk.runTimers();
    // The new name has no effect on the existing favourites file, which is kept like the other
    // user files.
    ASSERT_TRUE(installer().install(folder(), "Bob", {}));
    for (const QString &name : kept)
        EXPECT_EQ(read(in(name)), "user's own " + name.toUtf8()) << name.toStdString();
    EXPECT_EQ(read(in("Qo")), QByteArray(1000, 'n'));
    EXPECT_EQ(read(in("removeqo")), QByteArray(1000, 'n'));
    EXPECT_NE(read(in("QoReadme.txt")), QByteArray("old"));
    // No half-written copy may be left next to the program.
    EXPECT_FALSE(QFileInfo::exists(in("Qo.part")));
}

TEST_F(InstallerTest, EmptyNameWritesNoFavourites)
{
    // Only the favourites file depends on the name; the rest of the installation goes ahead
    // without one.
    ASSERT_TRUE(installer().install(folder(), "", {}));
    EXPECT_FALSE(QFileInfo::exists(in("Qochat.cfg")));
    EXPECT_TRUE(QFileInfo::exists(in("Qo")));
}

TEST_F(InstallerTest, CopyFailureAsksAndYesRepeatsOnlyWhileAnswered)
{
    QFile::remove(m_program); // nothing to copy: both copies fail on every attempt
    // The first round asks about Qo (Yes) and then still tries removeqo (No). That Yes brings a
    // second round, whose two questions are both answered No, so it ends after four boxes. install
    // returns true all the same.
    desk.answers = {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::No, BoxAnswer::No};
    ASSERT_TRUE(installer().install(folder(), "Ann", {false, false, false, false, false, false}));
    ASSERT_EQ(desk.boxes.size(), 4);
    EXPECT_TRUE(desk.boxes[0].startsWith(QStringLiteral("Error ")));
    EXPECT_TRUE(desk.boxes[0].endsWith(QStringLiteral(" Installing, Try Again?")));
    EXPECT_TRUE(desk.boxes[1].endsWith(QStringLiteral(" creating removeqo.exe, Try Again?")));
    EXPECT_TRUE(desk.boxes[2].endsWith(QStringLiteral(" Installing, Try Again?")));
    EXPECT_FALSE(QFileInfo::exists(in("Qo")));
    EXPECT_FALSE(QFileInfo::exists(in("Qo.desktop")));
}

TEST_F(InstallerTest, SmallScreenIsRefusedIntoTheStartUpLog)
{
    write(QFileInfo(m_program).absolutePath() + QStringLiteral("/forceXP.txt"), "");
    // This screen is wide enough but not high enough: 1024x768 passes at the end of the test, so
    // the 720 is what gets it refused.
    desk.screen = QSize(1280, 720);
    EXPECT_FALSE(installer().startChecks(appDir(), 6));
    const QByteArray log = read(appDir() + QStringLiteral("/QoStartUpLog.txt"));
    const QList<QByteArray> lines = log.split('\n');
    EXPECT_EQ(log.count("\r\n"), 7);
    // Splitting at the line feed leaves the carriage return on each line, which is why the
    // expected texts end in one.
    EXPECT_EQ(lines[1], QByteArray("Your Windows Desktop appears to be set to 1280x720.\r"));
    EXPECT_EQ(lines[6], QByteArray("Then please run SetupQo again to use it. Thanks.\r"));
    // The log is already written, but it is opened only when the timers run.
    EXPECT_TRUE(desk.opened.isEmpty());
    EXPECT_EQ(desk.runTimers(), (QList<int>{500, 500}));
    ASSERT_EQ(desk.opened.size(), 1);
    EXPECT_EQ(desk.opened.front().toLocalFile(), appDir() + QStringLiteral("/QoStartUpLog.txt"));
    EXPECT_EQ(desk.ends, 1);
    // The same checks pass at 1024x768, so that size itself still counts as large enough.
    desk.screen = QSize(1024, 768);
    EXPECT_TRUE(installer().startChecks(appDir(), 6));
}

} // namespace
} // namespace qo::tools::test
