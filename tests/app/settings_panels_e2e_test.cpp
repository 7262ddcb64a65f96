// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window's profile, friends, speech and text macro panels as a user reaches them in
// the running client: from the log window's menus, over the scripted server.
#include "running_client.h"

#include "app/chat_log_control.h"
#include "app/presence_control.h"
#include "app/script_client_view.h"
#include "shell/text_macro_player.h"
#include "tools/profile_record.h"
#include "tools/ui/setup_form.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qo;

namespace {

using test::RunningClient;
using test::sent;

tools::ui::SetupForm *setupOf(RunningClient &c)
{
    return qobject_cast<tools::ui::SetupForm *>(c.windows->setupForm());
}

void clickLog(RunningClient &c, const char *name)
{
    QToolButton *b = c.client->logWindow()->button(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

template <typename W>
W *setupChild(RunningClient &c, const char *name)
{
    return setupOf(c)->findChild<W *>(QString::fromLatin1(name));
}

// The line the server got last that holds `part`.
QByteArray lastSent(RunningClient &c, const QByteArray &part)
{
    QByteArray found;
    for (const auto &r : c.server.received())
        if (r.line.contains(part))
            found = r.line;
    return found;
}

} // namespace

// "Edit Profile" opens the settings window on its profile panel; SAVE writes profile.dat, and the
// profile the server asks for is the one saved.
TEST(SettingsPanelsE2e, EditProfileSavesTheRecordTheServerIsSent)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_NO_FATAL_FAILURE(clickLog(c, "EditProfileSpeedButton"));
    tools::ui::SetupForm *setup = setupOf(c);
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->isVisible());
    EXPECT_EQ(setup->currentPanel(), "aaEditProfilePanel");
    EXPECT_EQ(c.dir.read("profile.dat").size(), 892); // made at creation

    setupChild<QLineEdit>(c, "SetupProfileName")->setText("Ann");
    setupChild<QLineEdit>(c, "SetupProfileEdit2")->setText("about two");
    setupChild<QCheckBox>(c, "SetupEnableProfileCheckBox")->click();
    setupChild<QToolButton>(c, "SpeedButton3")->click();
    const QByteArray bytes = c.dir.read("profile.dat");
    ASSERT_EQ(bytes.size(), 892);
    const auto saved = tools::ProfileRecord::fromBytes(bytes);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, "Ann");
    EXPECT_TRUE(saved->enabled);
    EXPECT_EQ(QFile::permissions(c.dir.file("profile.dat")) & (QFile::ReadOther | QFile::ReadGroup), 0);

    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    const QByteArray profile = lastSent(c, "[MY PROFILE]");
    EXPECT_TRUE(profile.contains("| |Ann| | | |about two| | | |0,0,0|||")) << profile.constData();
}

// "Friends Colors" opens the friends panel; a friend added there colours the chat log's lines,
// and the buddies file read at creation answers IsABuddy and takes Add To Buddies.
TEST(SettingsPanelsE2e, FriendsColorsAndBuddiesReachTheirReaders)
{
    RunningClient c;
    c.dir.write("QoBuddies.dat", "Ann\nID-A\n");
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_NO_FATAL_FAILURE(clickLog(c, "FriendsListSpeedButton"));
    EXPECT_EQ(setupOf(c)->currentPanel(), "aaSetupFriendsPanel");
    setupChild<QLineEdit>(c, "FriendNameEdit")->setText("Zed");
    setupChild<QLabel>(c, "FriendColorLabelR")->setText("200");
    setupChild<QToolButton>(c, "AddFriend")->click();
    setupChild<QToolButton>(c, "SaveFriends")->click();
    EXPECT_TRUE(c.dir.read("friends.dat").contains("Zed\r\n200\r\n0\r\n0\r\n"));
    const QList<shell::FriendColour> friends = c.client->parts().chatLogControl.friendColours();
    EXPECT_TRUE(std::any_of(friends.begin(), friends.end(), [](const auto &f) { return f.name == "Zed"; }));

    EXPECT_EQ(c.client->parts().scriptClientView->buddyIds(), QByteArrayList{"ID-A"});
    QString error;
    ASSERT_TRUE(setupOf(c)->saveBuddiesSettings(&error));
    EXPECT_EQ(c.dir.read("QoBuddies.dat").count("\r\n"), 24);
}

// The TTS panel's first opening loads the aliases, which the speech of talk then uses.
TEST(SettingsPanelsE2e, SpeechAliasesComeFromTheTtsPanel)
{
    RunningClient c;
    c.dir.write("TTSAliases.txt", "Ann\nAnnie\n");
    ASSERT_NO_FATAL_FAILURE(c.start());
    c.windows->setupForm()->show();
    setupChild<QToolButton>(c, "TTSSpeedButton")->click();
    EXPECT_EQ(setupOf(c)->currentPanel(), "aaTTSPanel");
    EXPECT_TRUE(c.client->parts().shell.ttsAliasesLoaded);
    EXPECT_EQ(c.client->parts().presenceControl->spokenName("Ann"), "Annie");
    EXPECT_EQ(c.client->parts().presenceControl->spokenName("Bob"), "Bob");
}

// "Text Macros" opens the macro panel; a double click plays the file into the room a second a
// line, and the player the text commands use plays by name.
TEST(SettingsPanelsE2e, ATextMacroPlaysItsLinesIntoTheRoom)
{
    RunningClient c;
    c.dir.write("hello.lst", "macro one\n\nmacro three\n");
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_NO_FATAL_FAILURE(clickLog(c, "TextMacrosSpeedButton"));
    EXPECT_EQ(setupOf(c)->currentPanel(), "aaSetupMacrosPanel");
    auto *list = setupChild<QListWidget>(c, "MacroFileListBox");
    ASSERT_NE(list, nullptr);
    const auto items = list->findItems(QStringLiteral("hello.lst"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    list->setCurrentItem(items[0]);
    QElapsedTimer clock;
    clock.start();
    emit list->itemDoubleClicked(items[0]);
    ASSERT_TRUE(sent(c.server, "[ROOMSPEACH]macro one"));
    ASSERT_TRUE(sent(c.server, "[ROOMSPEACH]macro three"));
    EXPECT_GE(clock.elapsed(), 1900); // two pauses, the empty line's kept
    EXPECT_EQ(c.client->parts().textMacros->playing(), 0);

    ASSERT_TRUE(c.client->parts().textMacros->play("hello"));
    EXPECT_TRUE(sent(c.server, "[ROOMSPEACH]macro three"));
}

// Purge Cache Over counts days from the client's clock.
TEST(SettingsPanelsE2e, PurgeCacheOverDeletesByTheClock)
{
    RunningClient c;
    c.adjustOptions = [](app::ClientOptions &o) { o.clock = [] { return QDateTime::currentDateTime().addDays(16); }; };
    ASSERT_NO_FATAL_FAILURE(c.start());
    QDir().mkpath(c.dir.file("Cache"));
    c.dir.write("Cache/old.prp", "x");
    ASSERT_NO_FATAL_FAILURE(clickLog(c, "TextMacrosSpeedButton"));
    setupChild<QToolButton>(c, "SpeedButton1")->click();
    EXPECT_FALSE(QFile::exists(c.dir.file("Cache/old.prp")));
    EXPECT_TRUE(c.logged("Deleting Files Older Than: 15"));
}

// "Enable qoc:// URLs" writes the scheme's entry and puts the program's copy in AppDir as the
// uninstaller relay, owner-only.
TEST(SettingsPanelsE2e, EnableQocUrlsCopiesTheUninstaller)
{
    RunningClient c;
    const QString program = c.dir.file(QStringLiteral("qo-program"));
    c.dir.write(QStringLiteral("qo-program"), "program bytes");
    c.adjustOptions = [program](app::ClientOptions &o) { o.programPath = program; };
    ASSERT_NO_FATAL_FAILURE(c.start());
    auto *button = setupChild<QToolButton>(c, "RegisterQoProtocol");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Enable qoc:// URLs"));
    button->click();
    EXPECT_EQ(c.dir.read(QStringLiteral("removeqo")), "program bytes");
    EXPECT_EQ(QFile::permissions(c.dir.file(QStringLiteral("removeqo"))) & (QFile::ReadOther | QFile::ExeOther), 0);
    EXPECT_TRUE(QFileInfo::exists(c.xdg.filePath(QStringLiteral("data/applications/qo.desktop"))));
}
