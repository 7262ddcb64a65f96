// SPDX-License-Identifier: GPL-3.0-or-later
// The show sequence: name prompt, lock, cache check, radio stations, command-line link, branches.
#include "shell/main_creation.h"
#include "shell/password_lock.h"
#include "shell/show_sequence.h"
#include "support/fakes/recording_sender.h"
#include "support/temp_app_dir.h"

#include <QDir>
#include <QFile>
#include <deque>
#include <gtest/gtest.h>

using namespace qo;
using namespace qo::shell;

namespace {

// Runs the whole show sequence against a fake host and a temporary folder, then checks the
// prompts, files, log lines, chat lines and host calls it leaves behind. Fixture prepares state,
// store and log, and its run builds a new ShowSequence over them, so a second run in the same test
// continues from the state of the first. Prompt replies wait in a queue in FakeShowHost; they must
// be filled in before run, the user name first and the lock passwords after it.
struct NullSettingsHooks : SettingsHooks {
    int taskUpdates = 0;
    void updateTaskButtons() override { ++taskUpdates; }
    void applyColorScheme() override {}
    void setTimerInterval(int) override {}
    void setVoiceVolume(int) override {}
    void setVoiceRate(int) override {}
    void setBalloonFontSizes(int, int) override {}
    void lockValueUnreadable() override {}
};

struct NullCaptions : CaptionTarget {
    void setCaption(const QByteArray &, const QByteArray &) override {}
    void setHint(const QByteArray &, const QByteArray &) override {}
    int taskButtonTask(int) const override { return 1; }
};

struct FakeShowHost : ShowHost {
    // One entry answers one prompt. An entry of nullopt means that no answer was given, which is
    // not the same as an empty text.
    std::deque<std::optional<QByteArray>> answers;
    QList<QByteArray> asked; // caption | prompt
    QList<QByteArray> urls;
    QList<QByteArray> hidden;
    QList<QPair<QByteArray, QByteArray>> radio;
    QByteArray connectName;
    bool trusted = false;
    QByteArray password;
    int taskUpdates = 0;
    int shortcutRuns = 0;
    NullSettingsHooks hooks;
    bool unlocked = false;
    bool lockedDown = false;
    NullCaptions captions;
    QString program = QStringLiteral("/opt/qo/qo");
    // The handler starts in the same folder as program, so no conflict is reported unless a test
    // changes one of the two.
    QString handler = QStringLiteral("\"/opt/qo/qo\" %u");

    void showLogWindow() override {}
    void makeLogWindowNormal() override {}
    void registerUrlScheme(const QByteArray &, const QByteArray &, const QString &) override {}
    void setPropsWindowHeight(int) override {}
    void placeChatPanels(int, int) override {}
    void loadMp3Dirs() override {}
    void runClientScript(const QByteArray &) override {}
    void drawAvMacroStrip(int, const std::optional<qo::avatars::PropRec> &) override {}
    void unlockMainWindow() override { unlocked = true; }
    void lockDown() override { lockedDown = true; }
    QByteArray hardwareId() const override { return "CAFEF00D"; }
    std::optional<QByteArray> askText(const QByteArray &caption, const QByteArray &prompt, bool) override
    {
        // The prompt is noted before a reply is looked for, so prompts that find the queue empty
        // are counted as well.
        asked << caption + "|" + prompt;
        if (answers.empty())
            return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    void fillConnectWindow(const QByteArray &name, bool t, const QByteArray &pw, const QByteArray &, int,
                           int) override
    {
        connectName = name;
        trusted = t;
        password = pw;
    }
    void placeLogWindow(int, int) override {}
    void setMainWindowSize(int, int) override {}
    void addShortcut() override { ++shortcutRuns; }
    void hideWindows(const QList<QByteArray> &names) override { hidden << names; }
    void setRadioStations(const QList<QPair<QByteArray, QByteArray>> &s) override { radio = s; }
    void dispatchUrl(const QByteArray &url) override { urls << url; }
    void updateTaskButtons() override { ++taskUpdates; }
    SettingsHooks &settingsHooks() override { return hooks; }
    CaptionTarget &captionTarget() override { return captions; }
    QString programPath() const override { return program; }
    QString qocHandler() const override { return handler; }
};

struct Fixture {
    qo::test::TempAppDir dir;
    ShellState state;
    SettingsStore store;
    StartupLog log{QStringLiteral("QoStartUpLog.txt")};
    qo::test::RecordingChatLog chat;
    FakeShowHost host;

    Fixture()
    {
        state.appDir = dir.path() + QLatin1Char('/');
        FavouritesFile favourites(state.appDir);
        // The folder is empty at this point, so the record has the default name "New User", which
        // makes the sequence ask for a name. Loading also leaves one record in the favourites
        // file, which the first test counts.
        state.configRec = *favourites.loadConfig();
        QDir().mkpath(dir.file(QStringLiteral("Cache")));
        log.writeHeader({"head"});
    }
    void run(const QStringList &params = {})
    {
        // The sequence object lives for one show only. What has to outlast it, such as
        // showSequenceDone, is kept in state.
        ShowSequence(state, store, log, chat, host).run(params);
    }
    QByteArray logText() const { return dir.read("QoStartUpLog.txt"); }
};

} // namespace

TEST(ShowSequence, NewUserNameGoesIntoEveryRecord)
{
    Fixture f;
    FavouritesFile favourites(f.state.appDir);
    ServerFavorite second = ServerFavorite::defaults();
    ASSERT_TRUE(favourites.add(second));
    ASSERT_TRUE(favourites.add(second));
    // Fifty letters are typed and forty are kept, in the connect window as well as in the records.
    f.host.answers = {QByteArray(50, 'G')};
    f.run();
    EXPECT_EQ(f.host.asked.front(), "New User Name Entry|Please enter a name to use:");
    const auto all = favourites.list();
    // The three records are the one left by the fixture's loadConfig and the two added above; the
    // new name must reach all of them.
    ASSERT_TRUE(all && all->size() == 3);
    for (const ServerFavorite &fav : *all)
        EXPECT_EQ(fav.userName(), QByteArray(40, 'G'));
    EXPECT_EQ(f.host.connectName, QByteArray(40, 'G'));
}

TEST(ShowSequence, EmptyNameChangesNothing)
{
    Fixture f;
    // The queue holds an empty text, so the prompt is answered, yet the old name stays.
    f.host.answers = {QByteArray()};
    f.run();
    EXPECT_EQ(f.state.configRec.userName(), "New User");
}

TEST(ShowSequence, FirstRunWithoutIniRegistersAndUpdatesTaskButtons)
{
    Fixture f;
    // No Qo.ini exists and no reply is queued. The unanswered name prompt does not stop the
    // sequence, which goes on through the first-run steps to the end.
    f.run();
    EXPECT_EQ(f.host.shortcutRuns, 1);
    EXPECT_EQ(f.host.taskUpdates, 1);
    EXPECT_TRUE(f.logText().contains(" Qo.ini not found, creating desktop icon and qoc protocol..."));
    EXPECT_TRUE(f.host.unlocked);
    EXPECT_TRUE(f.state.showSequenceDone);
    // The folder has no radiolist.txt either, so the built-in stations are used.
    EXPECT_EQ(f.host.radio, builtInRadioStations());
    EXPECT_EQ(f.host.radio.size(), 5);
}

TEST(ShowSequence, ParentalLock)
{
    const QByteArray hash = hashPassword("open sesame", 1000);
    {
        Fixture f;
        f.dir.write("Qo.ini", "HARDWARE=" + hash + "\r\n");
        // The first reply goes to the name prompt and the other three to the lock: a wrong
        // password, no answer, then the right one. The third try still opens the lock, which makes
        // four prompts in all.
        f.host.answers = {QByteArray("New"), QByteArray("wrong"), std::nullopt, QByteArray("open sesame")};
        f.run();
        EXPECT_TRUE(f.host.unlocked);
        EXPECT_FALSE(f.host.lockedDown);
        // The accepted password is put into the store as plain text for the session. After three
        // wrong tries, in the next block, it stays empty.
        EXPECT_EQ(f.store.text(Setting::ClientPassword), "open sesame");
        ASSERT_EQ(f.host.asked.size(), 4);
        EXPECT_EQ(f.host.asked[1], "Parental Lock|Please enter the password:");
        EXPECT_EQ(f.host.asked[2], "Parental Lock - Incorrect Password|Please enter the correct password:");
    }
    {
        Fixture f;
        f.dir.write("Qo.ini", "HARDWARE=" + hash + "\r\n");
        // "Name" is used up by the name prompt, so a, b and c are the three failed tries that end
        // in lockDown.
        f.host.answers = {QByteArray("Name"), QByteArray("a"), QByteArray("b"), QByteArray("c")};
        f.run();
        EXPECT_FALSE(f.host.unlocked);
        EXPECT_TRUE(f.host.lockedDown);
        EXPECT_TRUE(f.logText().contains(" Parental Lock Password Invalid 3 Times..."));
        EXPECT_TRUE(f.store.text(Setting::ClientPassword).isEmpty());
        // Locked: nothing after the lock runs, the start link included.
        EXPECT_FALSE(f.state.showSequenceDone);
        EXPECT_FALSE(f.logText().contains("Verifing Cache"));
    }
}

TEST(ShowSequence, VerifyCacheDeletesWrongSizes)
{
    Fixture f;
    f.host.answers = {QByteArray("Me")};
    // A .prp file of 200802 bytes passes the size check, while the one of 100 bytes is deleted.
    // Its upper-case ending shows that the case of the extension does not matter.
    f.dir.write("Cache/good.prp", QByteArray(200802, 'x'));
    f.dir.write("Cache/short.PRP", QByteArray(100, 'x'));
    f.dir.write("Cache/a.png", "png");
    f.dir.write("Cache/b.blb", QByteArray(16417, 'b'));
    f.run();
    EXPECT_TRUE(QFile::exists(f.dir.file("Cache/good.prp")));
    EXPECT_FALSE(QFile::exists(f.dir.file("Cache/short.PRP")));
    EXPECT_FALSE(QFile::exists(f.dir.file("Cache/a.png")));
    const QList<QByteArray> &c = f.chat.lines;
    const qsizetype start = c.indexOf("Verifying Cache...");
    ASSERT_GE(start, 0);
    // Two files disappear but one is reported, since a.png does not count as a prop.
    EXPECT_EQ(c[start + 1], "   Props Verified - Deleted 1 props.");
    // The total of 2 includes short.PRP, which has just been deleted: it counts the props looked
    // at, not those left.
    EXPECT_EQ(c[start + 2], "   2 Props, 1 Blobs, 0 QORs Verified.");
    const QByteArray log = f.logText();
    EXPECT_TRUE(log.contains(" Verifing Cache..."));
    EXPECT_TRUE(log.contains("18 Props Verified..."));
    EXPECT_TRUE(log.contains("2 QORs Verified..."));
}

TEST(ShowSequence, CommandLineLinkLosesOneTrailingSlashOnly)
{
    Fixture f;
    f.host.answers = {QByteArray("Me")};
    // The same link appears in three forms. The host gets it with its capitals and one slash less,
    // the chat shows that form in lower case, and the startup log has it in lower case with both
    // slashes.
    f.run({QStringLiteral("QOC://Host:9998:9999//")});
    ASSERT_EQ(f.host.urls.size(), 1);
    EXPECT_EQ(f.host.urls[0], "QOC://Host:9998:9999/");
    EXPECT_TRUE(f.chat.lines.contains("Going to URL: qoc://host:9998:9999/ please be patient, setting up resources."));
    EXPECT_TRUE(f.logText().contains(" Command Line Paramater found[QOC://Host:9998:9999//] ..."));
    EXPECT_TRUE(f.logText().contains(" Going to qoc://host:9998:9999// ..."));

    // A later show takes the short branch: no prompts, the link again, the other windows hidden.
    f.host.asked.clear();
    f.run({QStringLiteral("qoc://h:1:2")});
    EXPECT_TRUE(f.host.asked.isEmpty());
    EXPECT_EQ(f.host.urls.last(), "qoc://h:1:2");
    EXPECT_TRUE(f.host.hidden.contains("SystemAdminForm"));

    Fixture g;
    g.host.answers = {QByteArray("Me")};
    // A parameter that is not a qoc link must not be passed on as an address.
    g.run({QStringLiteral("remove-me")});
    EXPECT_TRUE(g.host.urls.isEmpty());
}

TEST(ShowSequence, RadioListAndHandlerConflict)
{
    Fixture f;
    f.host.answers = {QByteArray("Me")};
    // The folders of program and handler are compared, /opt/qo/ against /usr/bin/, and the chat
    // line names both.
    f.host.handler = QStringLiteral("/usr/bin/qo %u");
    // The file holds pairs of lines, a name and then its address. "Odd" has no address after it
    // and is dropped, which leaves two stations.
    f.dir.write("radiolist.txt", "One\r\nhttp://one.example/\r\nTwo\r\nhttp://two.example/\r\nOdd\r\n");
    f.run();
    ASSERT_EQ(f.host.radio.size(), 2);
    EXPECT_EQ(f.host.radio[1].first, "Two");
    EXPECT_TRUE(f.chat.lines.contains("Qo Dir/qoc: conflict Dir=[/opt/qo/] qoc=[/usr/bin/]"));
}
