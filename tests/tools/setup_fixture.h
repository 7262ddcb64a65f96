// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary home for the installer and uninstaller tests: HOME, the XDG folders and QO_HOME all
// point inside one temporary folder, with a fake desk and a fake xdg-mime.
#pragma once

#include "platform/desktop_entry.h"
#include "tools/setup_desk.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

namespace qo::tools::test {

// Answers boxes from a queue (default No), keeps timers to be run by the test, records the rest.
class FakeDesk : public SetupDesk {
public:
    explicit FakeDesk(QString trash) : m_trash(std::move(trash)) {}

    QSize screenSize() const override { return screen; }
    BoxAnswer ask(BoxStyle, BoxButtons, const QString &text) override
    {
        // Only the text is kept, so a test cannot check a box's style or buttons. Answers are used
        // up from the front and must be queued in the order the boxes appear. Once they run out,
        // the answer is No.
        boxes << text;
        if (answers.empty())
            return BoxAnswer::No;
        const BoxAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    void open(const QUrl &url) override { opened << url; }
    bool start(const QString &program, const QStringList &arguments, const QString &folder,
               const QString &qoHome) override
    {
        // One flat list per start: program, folder and qoHome at indexes 0 to 2, the arguments
        // from index 3 on.
        started << (QStringList{program, folder, qoHome} + arguments);
        return true;
    }
    bool moveToTrash(const QString &path, QString *) override
    {
        // Recorded before the move, so a path whose move fails is listed as well and uses up a
        // number. That number prefixes the name in the trash, so two files called a.txt become
        // 1-a.txt and 2-a.txt and do not collide.
        trashed << path;
        QDir().mkpath(m_trash);
        return QFile::rename(path, m_trash + QLatin1Char('/') + QString::number(trashed.size()) +
                                       QLatin1Char('-') + QFileInfo(path).fileName());
    }
    // Nothing runs here and no time passes. The callback waits until the test calls runTimers().
    void after(int ms, std::function<void()> then) override { timers.push_back({ms, std::move(then)}); }
    // Only counts. Unlike a real exit it returns, so the caller's following lines still run.
    void endProcess() override { ++ends; }

    // Runs the timers in the order they were set, those they set included.
    QList<int> runTimers()
    {
        QList<int> delays;
        // Goes by the order of setting, not by delay: a 500 ms timer set before a 100 ms one runs
        // first. The loop ends only when the queue is empty, so a callback that sets itself again
        // every time would never let it finish.
        while (!timers.empty()) {
            // The entry is moved out and removed before its callback runs, because the callback
            // may add timers to the same queue.
            auto t = std::move(timers.front());
            timers.pop_front();
            delays << t.first;
            t.second();
        }
        return delays;
    }

    QSize screen{1280, 1024};
    std::deque<BoxAnswer> answers;
    QStringList boxes;
    QList<QUrl> opened;
    QList<QStringList> started;
    QStringList trashed;
    std::deque<std::pair<int, std::function<void()>>> timers;
    int ends = 0;

private:
    QString m_trash;
};

// xdg-mime as far as "default" goes: adds the default to the config home's mimeapps.list.
class FakeXdgMime : public platform::ProcessRunner {
public:
    explicit FakeXdgMime(QString configHome) : m_configHome(std::move(configHome)) {}
    int run(const QString &program, const QStringList &arguments) override
    {
        // Recorded before the check, so refused calls can be examined too.
        calls << (QStringList{program} + arguments);
        if (arguments.size() != 3 || arguments[0] != QStringLiteral("default"))
            return 1;
        QDir().mkpath(m_configHome);
        QFile f(m_configHome + QStringLiteral("/mimeapps.list"));
        QByteArray text;
        if (f.open(QIODevice::ReadOnly))
            text = f.readAll();
        f.close();
        // Covers both a new file and one that lacks the section. The insertion below needs the
        // heading to be there.
        if (!text.contains("[Default Applications]"))
            text += "[Default Applications]\n";
        const QByteArray line = arguments[2].toUtf8() + '=' + arguments[1].toUtf8() + ";\n";
        // The new line goes directly under the heading, above the older ones: "default a.desktop
        // text/b" puts "text/b=a.desktop;" first. An earlier line for the same type is not removed
        // and stays below it.
        text.replace("[Default Applications]\n", "[Default Applications]\n" + line);
        // Opening for writing empties the file first, so the text written must be the whole file
        // and not just the new line.
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
        return 0;
    }
    QList<QStringList> calls;

private:
    QString m_configHome;
};

// Each test gets its own folder tree and environment. SetUp() saves the process's variables and
// working folder before changing them, and TearDown() puts them back, since both are shared by all
// tests in the process. The path helpers all start from the temporary root, so code that follows
// the environment stays inside it.
class SetupHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // Saved in the order of kVars, because TearDown() pairs the values with their names by
        // index.
        for (const char *name : kVars)
            m_saved << qgetenv(name);
        m_oldCwd = QDir::currentPath();
        QDir().mkpath(home());
        QDir().mkpath(config());
        QDir().mkpath(desktop());
        QDir().mkpath(appDir());
        qputenv("HOME", home().toLocal8Bit());
        qputenv("XDG_DATA_HOME", data().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", config().toLocal8Bit());
        qputenv("XDG_DESKTOP_DIR", desktop().toLocal8Bit());
        // This folder is never created, so no desktop entries or defaults of the machine itself
        // can be found through the system-wide paths.
        qputenv("XDG_DATA_DIRS", (m_root.path() + QStringLiteral("/none")).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", (m_root.path() + QStringLiteral("/none")).toLocal8Bit());
        qunsetenv("XDG_CURRENT_DESKTOP");
        // The installer's own process runs in the default AppDir.
        qunsetenv("QO_HOME");
        QFile dirs(config() + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        // $HOME is written out literally. Whoever reads the file has to expand it, and with HOME
        // set as above it then names the same folder as desktop().
        dirs.write("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
        dirs.close();
        // The folder must already exist for this to work, so it comes after the mkpath calls.
        QDir::setCurrent(appDir());
    }
    void TearDown() override
    {
        // Leaves the temporary tree before it is deleted along with m_root.
        QDir::setCurrent(m_oldCwd);
        for (int i = 0; i < int(std::size(kVars)); ++i) {
            // Null means the variable was not set, while an empty value is not null. Testing for
            // empty would remove variables that had been set to nothing.
            if (m_saved[i].isNull())
                qunsetenv(kVars[i]);
            else
                qputenv(kVars[i], m_saved[i]);
        }
    }

    QString root() const { return m_root.path(); }
    QString home() const { return m_root.path() + QStringLiteral("/home"); }
    QString data() const { return home() + QStringLiteral("/.local/share"); }
    QString config() const { return home() + QStringLiteral("/.config"); }
    QString desktop() const { return home() + QStringLiteral("/Desktop"); }
    QString appDir() const { return data() + QStringLiteral("/Qo"); }
    // Lies beside home() and not in it, so a snapshot of the home folder shows trashed files as
    // gone.
    QString trash() const { return m_root.path() + QStringLiteral("/trash"); }
    QString applications() const { return data() + QStringLiteral("/applications"); }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // A failure ends only this helper. The test itself carries on without the file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        // A missing file and an empty one both give an empty result, so existence has to be
        // checked separately.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Every entry below `folder`: relative path -> contents (folders as "<dir>").
    static QMap<QString, QByteArray> snapshot(const QString &folder)
    {
        // The map sorts by path, so two snapshots compare equal whatever order the folders were
        // listed in.
        QMap<QString, QByteArray> out;
        const QDir base(folder);
        std::function<void(const QString &)> walk = [&](const QString &dir) {
            for (const QFileInfo &info :
                 QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
                const QString rel = base.relativeFilePath(info.filePath());
                // Links to folders are not entered, which keeps a link that points upwards from
                // recursing without end. Such a link is listed with empty contents; a link to a
                // file gets the contents of its target.
                if (info.isDir() && !info.isSymLink()) {
                    out[rel] = "<dir>";
                    walk(info.filePath());
                } else {
                    out[rel] = read(info.filePath());
                }
            }
        };
        walk(folder);
        return out;
    }

private:
    static constexpr const char *kVars[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DESKTOP_DIR",
                                            "XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP", "QO_HOME"};
    QTemporaryDir m_root;
    QList<QByteArray> m_saved;
    QString m_oldCwd;
};

} // namespace qo::tools::test
