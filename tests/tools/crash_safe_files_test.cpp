// SPDX-License-Identifier: GPL-3.0-or-later
// Every kind of file the client writes, written by the client's own writer in a child process
// that is killed (SIGKILL) at many points of the write: the file is then its old or its new whole
// self (byte for byte a version the same writer gives when left alone), its own reader takes it,
// and the killed writer's temporary file goes at the next write into the folder. Appended files
// (the logs, a prop added to a set) keep every earlier line or record whole and stay readable.
// Downloads are written in pieces as they arrive and never stand under their final name half-written.
#include "avatars/av_editor_test_support.h"
#include "avatars/av_macro.h"
#include "avatars/prop_matrix.h"
#include "avatars/prop_picture_file.h"
#include "avatars/prop_set_commands.h"
#include "avatars/prop_set_file.h"
#include "avatars/record_file.h"
#include "common/atomic_file.h"
#include "common/settings_store.h"
#include "connection/mod_user_record.h"
#include "connection/room_record.h"
#include "scripting/record_files.h"
#include "shell/desktop_registration.h"
#include "shell/favourites_file.h"
#include "shell/settings_file.h"
#include "shell/startup_logs.h"
#include "support/fakes/recording_sender.h"
#include "support/fakes/scripted_prompts.h"
#include "support/file_checks.h"
#include "support/temp_app_dir.h"
#include "tools/profile_record.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qo;

namespace {

constexpr int kRounds = 24;

using test::modeOf;
using test::readWhole;

// A byte that differs from generation to generation, so a mixed file shows.
char mark(int g)
{
    return char('A' + g % 26);
}

avatars::PropRec propOf(int g)
{
    avatars::PropRec rec;
    rec.fillPlanes({std::uint8_t(g), std::uint8_t(g * 3), std::uint8_t(g * 7), 255});
    rec.setId(QByteArray("crashprop") + QByteArray::number(g));
    return rec;
}

struct NoThumbs final : avatars::AvMacroThumbs {
    void showAvMacroThumb(int, const avatars::PropRec &) override {}
};

// One kind: its file in `dir`, how generation g is written whole by the client's writer, and
// whether the client's reader takes what is on disk.
struct WholeKind {
    const char *name;
    files::Access access;
    std::function<QString(const QString &dir)> file;
    std::function<bool(const QString &dir, int g)> write;
    std::function<bool(const QString &path)> reads;
};

std::vector<WholeKind> wholeKinds()
{
    using namespace avatars;
    auto in = [](const char *name) { return [name](const QString &dir) { return QDir(dir).filePath(name); }; };
    std::vector<WholeKind> kinds;
    kinds.push_back({"Qo.ini", files::Access::Secret, in("Qo.ini"),
                     [](const QString &dir, int g) {
                         SettingsStore store;
                         store.setText(Setting::PropChunkDelay, QByteArray(2 << 20, mark(g)));
                         return shell::writeSettingsFile(QDir(dir).filePath("Qo.ini"), store);
                     },
                     [](const QString &path) {
                         QList<QByteArray> lines;
                         return files::readLines(path, &lines) && !lines.isEmpty();
                     }});
    kinds.push_back({"Qochat.cfg", files::Access::Secret, in("Qochat.cfg"),
                     [](const QString &dir, int g) {
                         shell::FavouritesFile favourites(dir);
                         shell::ServerFavorite fav = shell::ServerFavorite::defaults();
                         // Many records, so that the write takes long enough to be cut.
                         if (favourites.count() != 4000
                             && !files::writeAtomically(favourites.path(), fav.bytes().repeated(4000),
                                                        files::Access::Secret))
                             return false;
                         fav.setUserName(QByteArray("crash") + QByteArray::number(g));
                         return favourites.save(0, fav);
                     },
                     [](const QString &path) {
                         return shell::FavouritesFile(QFileInfo(path).absolutePath()).read(0).has_value();
                     }});
    // A set rebuilt record by record (the exchange of two props), 16 records of 200 KB.
    kinds.push_back({"Default Prop Set.vps", files::Access::Normal, in("Default Prop Set.vps"),
                     [](const QString &dir, int g) {
                         PropSetFile set(QDir(dir).filePath("Default Prop Set.vps"));
                         if (set.count() != 16) {
                             if (!set.create(propOf(0)))
                                 return false;
                             for (int k = 1; k < 16; ++k)
                                 if (!set.append(propOf(k)))
                                     return false;
                             return g == 0 || set.exchange(0);
                         }
                         return set.exchange(0);
                     },
                     [](const QString &path) {
                         PropSetFile set(path);
                         for (int i = 0; i < set.count(); ++i)
                             if (!set.read(i))
                                 return false;
                         return set.count() == 16;
                     }});
    kinds.push_back({"Crash.prp", files::Access::Normal, in("Crash.prp"),
                     [](const QString &dir, int g) {
                         return writePropFile(QDir(dir).filePath("Crash.prp"), propOf(g), nullptr);
                     },
                     [](const QString &path) { return readPropFile(path, nullptr).has_value(); }});
    kinds.push_back({"Crash.blb", files::Access::Normal, in("Crash.blb"),
                     [](const QString &dir, int g) {
                         BlobRec rec;
                         rec.setId(QByteArray("crashblob") + QByteArray::number(g));
                         rec.setPixel(g % 64, 0, {1, 2, 3, 4});
                         return writeBlobFile(QDir(dir).filePath("Crash.blb"), rec, nullptr);
                     },
                     [](const QString &path) { return readBlobFile(path, nullptr).has_value(); }});
    kinds.push_back({"Default Prop Set.mav", files::Access::Normal, in("Default Prop Set.mav"),
                     [](const QString &dir, int g) {
                         AvMacros macros = blankAvMacros();
                         for (int k = 1; k <= 16; ++k)
                             macros[std::size_t(g % 10)].setPropId(k, QByteArray("macro") + QByteArray::number(g));
                         return writeAvMacroFile(QDir(dir).filePath("Default Prop Set.mav"), macros, nullptr);
                     },
                     [](const QString &path) { return readAvMacroFile(path, nullptr).has_value(); }});
    kinds.push_back({"Cache/<uid>.qor", files::Access::Secret,
                     [](const QString &dir) { return *connection::roomCachePath("CRASHROOM", dir + "/Cache"); },
                     [](const QString &dir, int g) {
                         QDir(dir).mkpath("Cache");
                         connection::RoomRec room;
                         room.setUid("CRASHROOM");
                         room.setName(QByteArray("Room ") + QByteArray::number(g));
                         return connection::writeRoomCache(room, nullptr, dir + "/Cache");
                     },
                     [](const QString &path) {
                         const QString folder = QFileInfo(path).absolutePath();
                         return connection::readRoomCache("CRASHROOM", nullptr, folder).has_value();
                     }});
    kinds.push_back({"Cache/<id>.prp", files::Access::Normal,
                     [](const QString &dir) { return *cachePath("crashprop1", ".prp", dir + "/Cache"); },
                     [](const QString &dir, int g) {
                         QDir(dir).mkpath("Cache");
                         PropRec rec = propOf(g);
                         rec.setId("crashprop1");
                         return writeCachedProp(rec, nullptr, dir + "/Cache");
                     },
                     [](const QString &path) {
                         const QString folder = QFileInfo(path).absolutePath();
                         return readCachedProp("crashprop1", nullptr, folder).has_value();
                     }});
    kinds.push_back({"modusers.dat", files::Access::Normal, in("modusers.dat"),
                     [](const QString &dir, int g) {
                         QList<connection::ModUserRec> users(3000);
                         for (qsizetype i = 0; i < users.size(); ++i)
                             users[i].name = QByteArray("user") + QByteArray::number(i) + mark(g);
                         return connection::writeModUsersFile(QDir(dir).filePath("modusers.dat"), users, nullptr);
                     },
                     [](const QString &path) { return QFileInfo(path).size() % connection::kModUserRecSize == 0; }});
    kinds.push_back({"profile.dat", files::Access::Secret, in("profile.dat"),
                     [](const QString &dir, int g) {
                         tools::ProfileRecord rec;
                         rec.name = QByteArray("crash") + QByteArray::number(g);
                         return tools::writeProfileFile(QDir(dir).filePath("profile.dat"), rec, nullptr);
                     },
                     [](const QString &path) { return tools::readProfileFile(path, nullptr).has_value(); }});
    // A script's record file: one record replaced in a file of 3000.
    kinds.push_back({"Scripts/ScriptQuiz-*.Dat", files::Access::Normal, in("Scripts/ScriptQuiz-Crash.Dat"),
                     [](const QString &dir, int g) {
                         using scripting::RecordKind;
                         const QString path = QDir(dir).filePath("Scripts/ScriptQuiz-Crash.Dat");
                         const qsizetype size = scripting::recordSize(RecordKind::Quiz);
                         if (QFileInfo(path).size() != 3000 * size
                             && !(QDir(dir).mkpath("Scripts")
                                  && files::writeAtomically(
                                      path, scripting::encodeRecord(RecordKind::Quiz, {}).repeated(3000))))
                             return false;
                         scripting::RecordFiles records;
                         const scripting::QuizRecord rec{{QByteArray("question ") + QByteArray::number(g)}, {g}};
                         return records.write(dir, RecordKind::Quiz, "Crash", g % 3000, rec, {});
                     },
                     [](const QString &path) {
                         const QString dir = QFileInfo(path).absolutePath() + "/..";
                         return scripting::RecordFiles().count(dir, scripting::RecordKind::Quiz, "Crash") == 3000;
                     }});
    // Save Prop Set As: the active set copied to the chosen name (over an older copy there).
    kinds.push_back({"Save Prop Set As", files::Access::Normal, in("saved/Copy.vps"),
                     [](const QString &dir, int g) {
                         const QString cwd = QDir::currentPath();
                         QDir::setCurrent(dir);
                         QDir(dir).mkpath("saved");
                         PropSetFile source(QDir(dir).filePath("Source.vps"));
                         bool ok = source.create(propOf(g));
                         for (int k = 1; ok && k < 12; ++k)
                             ok = source.append(propOf(g + k));
                         QString active = QStringLiteral("Source.vps");
                         SettingsStore settings;
                         test::RecordingChatLog chat;
                         test::ScriptedPrompts prompts;
                         prompts.paths = {QDir(dir).filePath("saved/Copy.vps")};
                         NoThumbs thumbs;
                         AvMacros macros = blankAvMacros();
                         PropMatrix sets(active, settings, chat);
                         PropSetCommands commands(sets, macros, settings, prompts, chat, thumbs);
                         if (ok) {
                             sets.open();
                             commands.saveSetAs();
                         }
                         QDir::setCurrent(cwd);
                         return ok && active == QStringLiteral("Copy.vps");
                     },
                     [](const QString &path) { return PropSetFile(path).count() == 12; }});
    // The uninstaller, a copy of the running program placed in AppDir.
    kinds.push_back({"removeqo", files::Access::Program,
                     [](const QString &dir) { return shell::uninstallerPath(dir); },
                     [](const QString &dir, int g) {
                         QDir(dir).mkpath("program");
                         const QString program = QDir(dir).filePath("program/qo");
                         return files::writeAtomically(program, QByteArray(3 << 20, mark(g)))
                                && shell::copyUninstaller(program, dir, nullptr);
                     },
                     [](const QString &path) { return QFileInfo(path).isExecutable(); }});
    // The AV editor's picture export (and its backup BMP, written the same way).
    kinds.push_back({"Crash.PNG", files::Access::Normal, in("Crash.PNG"),
                     [](const QString &dir, int g) {
                         QString path = QDir(dir).filePath("Crash.PNG");
                         QImage img(224, 224, QImage::Format_ARGB32);
                         img.fill(qRgba(g, 255 - g, 7 * g, 255));
                         PropRec rec;
                         return savePropPicture(path, PropSaveEntry::Png, img, rec, {}, "x",
                                                [](const QString &) { return true; }, nullptr) == SaveResult::Saved;
                     },
                     [](const QString &path) { return !QImage(path).isNull(); }});
    // The AV editor's backup of its picture, written at every tool change.
    kinds.push_back({"PropEditorSave.bmp", files::Access::Normal, in("PropEditorSave.bmp"),
                     [](const QString &dir, int g) {
                         test::RecordingEditorHost host;
                         test::FakePictureChooser chooser;
                         AvEditor editor(host, chooser, dir);
                         editor.images.fullSize.fill(qRgba(g, 2 * g, 3 * g, 255));
                         editor.chooseTool(ToolMode::Draw);
                         return QFileInfo::exists(QDir(dir).filePath("PropEditorSave.bmp"));
                     },
                     [](const QString &path) { return QImage(path).size() == QSize(224, 224); }});
    // A log started over at every start-up.
    kinds.push_back({"QoStartUpLog.txt", files::Access::Normal, in("QoStartUpLog.txt"),
                     [](const QString &dir, int g) {
                         QList<QByteArray> lines(20000, QByteArray(100, mark(g)));
                         return shell::rewriteLog(QDir(dir).filePath("QoStartUpLog.txt"), lines);
                     },
                     [](const QString &path) {
                         QList<QByteArray> lines;
                         return files::readLines(path, &lines) && lines.size() == 20000;
                     }});
    // A download: the body written in the pieces the network gives, committed when complete.
    kinds.push_back({"Media/picture.jpg", files::Access::Normal,
                     [](const QString &dir) { return dir + "/Media/picture.jpg"; },
                     [](const QString &dir, int g) {
                         QDir(dir).mkpath("Media");
                         files::AtomicWriter file(dir + "/Media/picture.jpg");
                         if (!file.open())
                             return false;
                         for (int piece = 0; piece < 48; ++piece)
                             if (!file.write(QByteArray(64 << 10, mark(g + piece))))
                                 return false;
                         return file.commit();
                     },
                     [](const QString &path) { return QFileInfo(path).size() == 48 * (64 << 10); }});
    return kinds;
}

// The child's run: write and end, never returning into the test.
[[noreturn]] void writeAndExit(const WholeKind &kind, const QString &dir, int g)
{
    ::_exit(kind.write(dir, g) ? 0 : 1);
}

// How long a child takes to write a new version over an old one and end; the kills spread over it.
std::chrono::steady_clock::duration timeOneWrite(const WholeKind &kind)
{
    QTemporaryDir scratch;
    if (!kind.write(scratch.path(), 0))
        return {};
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0)
        writeAndExit(kind, scratch.path(), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    return std::chrono::steady_clock::now() - started;
}

} // namespace

TEST(CrashSafeFiles, EveryKindIsItsOldOrItsNewWholeSelfAfterAKill)
{
    for (const WholeKind &kind : wholeKinds()) {
        SCOPED_TRACE(kind.name);
        test::TempAppDir home;
        QTemporaryDir reference; // each generation as the writer leaves it when not killed
        const QString path = kind.file(home.path());
        const QString refPath = kind.file(reference.path());
        ASSERT_TRUE(kind.write(home.path(), 0));
        ASSERT_TRUE(kind.write(reference.path(), 0));
        QByteArray onDisk = readWhole(path);
        ASSERT_EQ(onDisk, readWhole(refPath));
        const auto whole = timeOneWrite(kind);
        int current = 0, oldSeen = 0, newSeen = 0;
        for (int round = 0; round < kRounds; ++round) {
            const int next = current + 1;
            ASSERT_TRUE(kind.write(reference.path(), next));
            const QByteArray expectNew = readWhole(refPath);
            ASSERT_NE(expectNew, onDisk);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0)
                writeAndExit(kind, home.path(), next);
            // The delays spread from at once to a little past a whole write; the last round lets
            // the write end, so both outcomes are seen.
            int status = 0;
            if (round + 1 < kRounds) {
                std::this_thread::sleep_for(whole * 12 * round / (10 * kRounds));
                ::kill(child, SIGKILL);
            }
            ASSERT_EQ(::waitpid(child, &status, 0), child);

            const QByteArray now = readWhole(path);
            const bool isOld = now == onDisk, isNew = now == expectNew;
            ASSERT_TRUE(isOld || isNew) << "round " << round << ": " << now.size() << " bytes";
            EXPECT_TRUE(kind.reads(path)) << "round " << round;
            if (kind.access != files::Access::Normal) {
                EXPECT_EQ(modeOf(path), kind.access == files::Access::Secret ? 0600u : 0700u) << "round " << round;
            }
            QStringList left = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System);
            left.removeOne(QFileInfo(path).fileName());
            EXPECT_LE(left.size(), 1) << "round " << round << ": temporaries pile up: "
                                      << qPrintable(left.join(QLatin1String(", ")));
            if (isNew) {
                ++newSeen;
                current = next;
                onDisk = now;
            } else {
                ++oldSeen;
                // The reference steps back to the generation still on disk.
                ASSERT_TRUE(kind.write(reference.path(), current));
            }
        }
        ASSERT_TRUE(kind.write(home.path(), current + 1));
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QFileInfo(path).fileName()});
        std::printf("[ figures  ] %-22s %d kills: old file kept %d times, new file %d times\n", kind.name, kRounds - 1,
                    oldSeen, newSeen);
        EXPECT_GT(oldSeen, 0);
        EXPECT_GT(newSeen, 0);
    }
}

namespace {

// Lines "line <n>" appended one at a time by the client's log writer, from `first` on, until killed.
[[noreturn]] void appendLinesUntilKilled(const QString &path, int first)
{
    for (int n = first;; ++n)
        if (!shell::appendLogLine(path, QByteArray("line ") + QByteArray::number(n)))
            ::_exit(1);
}

// Props propOf(n) appended to the set one at a time, from `first` on, 30 of them unless killed.
[[noreturn]] void appendPropsUntilKilled(const QString &path, int first)
{
    avatars::PropSetFile set(path);
    for (int n = first; n < first + 30; ++n)
        if (!set.append(propOf(n)))
            ::_exit(1);
    ::_exit(0);
}

pid_t runFor(std::chrono::milliseconds ms, const std::function<void()> &child)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        child();
        ::_exit(0);
    }
    std::this_thread::sleep_for(ms);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

} // namespace

TEST(CrashSafeFiles, AKilledAppendKeepsEveryEarlierLineAndRecordWhole)
{
    test::TempAppDir home;
    const QString log = home.file("QoDebugLog.txt");
    const QString set = home.file("Appended.vps");
    ASSERT_TRUE(shell::appendLogLine(log, "line 0"));
    ASSERT_TRUE(avatars::PropSetFile(set).create(propOf(0)));
    int lines = 1, records = 1;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const auto ms = std::chrono::milliseconds(5 + 7 * round);
        runFor(ms, [&] { appendLinesUntilKilled(log, lines); });
        // Every line before the cut is whole and in order; the cut leaves no part of a line.
        QList<QByteArray> now;
        ASSERT_TRUE(files::readLines(log, &now));
        ASSERT_GE(now.size(), lines);
        for (qsizetype n = 0; n < now.size(); ++n)
            ASSERT_EQ(now[n], QByteArray("line ") + QByteArray::number(n));
        EXPECT_TRUE(readWhole(log).endsWith("\r\n"));
        lines = int(now.size());

        runFor(std::chrono::milliseconds(1 + round), [&] { appendPropsUntilKilled(set, records); });
        // Whole records read back as they were appended; a cut record's part is not counted, and
        // the next append writes over it.
        avatars::PropSetFile props(set);
        ASSERT_GE(props.count(), records);
        for (int n = 0; n < props.count(); ++n) {
            const auto rec = props.read(n);
            ASSERT_TRUE(rec.has_value());
            ASSERT_EQ(rec->bytes(), propOf(n).bytes()) << "record " << n;
        }
        records = props.count();
    }
    std::printf("[ figures  ] appends: %d log lines and %d prop records kept whole over 12 kills each\n", lines,
                records);
    EXPECT_GT(lines, 0);
    EXPECT_GT(records, 1);
}
