// SPDX-License-Identifier: GPL-3.0-or-later
// The tool windows in the running client against the scripted server: the log window takes its
// saved size at the end of start-up; its media buttons reach the room's sound and movie output and
// its About button the main window; MP3Dirs.txt fills the main window's folder list, and a
// "PLAYMP3" line from the room plays the song found there.
#include "running_client.h"

#include "connection/room_record.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/main_window.h"
#include "shell/ui/sounds_form.h"
#include "support/fakes/recording_media.h"
#include "tools/ui/log_form.h"

#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qo;

namespace {

using test::RunningClient;
using test::sent;

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    return test::waitUntil(done, timeoutMs);
}

bool played(const test::RecordingMedia &media, const QString &what)
{
    return media.played.contains(what);
}

} // namespace

// LOGW and LOGH give the log window its size once start-up ends; a width below the minimum opens
// at the minimum.
TEST(LogWindowE2e, TakesTheSavedSizeAtTheEndOfStartUp)
{
    RunningClient c;
    c.settings = "LOGW = 100\r\nLOGH = 333\r\n";
    ASSERT_NO_FATAL_FAILURE(c.start());
    tools::ui::LogForm *log = c.client->logWindow();
    EXPECT_TRUE(waitUntil([&] { return log->size() == QSize(440, 333); }))
        << log->width() << "x" << log->height();
    // The size the user gives the window is the one the settings file keeps.
    log->resize(600, 420);
    EXPECT_EQ(c.client->settings().number(Setting::LogWindowWidth), 600);
    EXPECT_EQ(c.client->settings().number(Setting::LogWindowHeight), 420);
}

// Stop WAV, Stop MIDI, Stop VID and Play VID reach the room's output (the movies on the main
// tick's next run); About shows the main window's About box; the lists go to the server.
TEST(LogWindowE2e, MediaAboutAndListButtonsAct)
{
    test::RecordingMedia media;
    RunningClient c;
    c.mediaOutput = &media;
    ASSERT_NO_FATAL_FAILURE(c.start());
    tools::ui::LogForm *log = c.client->logWindow();
    auto click = [log](const char *name) { log->button(QString::fromLatin1(name))->click(); };

    media.played.clear();
    click("WavsOffSpeedButton");
    click("MidisOffSpeedButton");
    EXPECT_EQ(media.played, (QStringList{"stop wav", "stop mid"}));
    EXPECT_TRUE(c.logged(QStringLiteral("Wav Stopped.")));
    EXPECT_TRUE(c.logged(QStringLiteral("Midi Stopped.")));

    click("StopVidSpeedButton");
    EXPECT_TRUE(waitUntil([&] { return played(media, QStringLiteral("stop video")); }));
    c.client->room().setMovie("intro.mpg");
    click("PlayVidSpeedButton");
    EXPECT_TRUE(waitUntil([&] { return played(media, QStringLiteral("video intro.mpg")); })) << media.played.join(", ").toStdString();

    QWidget *about = c.windows->mainWindow()->aboutBox();
    const int left = about->x();
    click("AboutSpeedButton");
    EXPECT_NE(about->x(), left);
    click("AboutSpeedButton");
    EXPECT_EQ(about->x(), left);

    click("UsersListSpeedButton");
    EXPECT_TRUE(sent(c.server, "[LIST USERS]"));
    EXPECT_TRUE(c.windows->window("UserListForm")->isVisible());
    click("WAVsSpeedButton");
    EXPECT_TRUE(sent(c.server, "[LISTSOUNDS]"));
    EXPECT_TRUE(c.windows->soundsForm()->isVisible());
}

// The show sequence loads MP3Dirs.txt into DirsGrid; a room line asking for a song found in one of
// those folders plays it, and one naming a path plays nothing.
TEST(LogWindowE2e, APlayMp3LineFromTheRoomPlaysTheSongFoundInTheMp3Folders)
{
    test::RecordingMedia media;
    RunningClient c;
    c.mediaOutput = &media;
    c.settings = "PLAYMP3S ON\r\n";
    c.dir.write("songs/Tune.mp3", "ID3");
    c.dir.write("MP3Dirs.txt", c.dir.file("songs").toUtf8() + "/\r\n\r\n");
    ASSERT_NO_FATAL_FAILURE(c.start());
    QTableWidget *dirs = c.windows->mainWindow()->dirsGrid();
    ASSERT_EQ(dirs->rowCount(), 1);
    EXPECT_EQ(dirs->item(0, 0)->text(), c.dir.file("songs"));

    c.server.inject("Bob", "[ROOMSPEACH]", ";PLAYMP3 ../songs/Tune.mp3");
    c.server.inject("Bob", "[ROOMSPEACH]", ";PLAYMP3 tune.mp3");
    EXPECT_TRUE(waitUntil([&] { return played(media, QStringLiteral("song Tune.mp3")); }))
        << media.played.join(", ").toStdString();
    EXPECT_EQ(media.played.count(QStringLiteral("song Tune.mp3")), 1);
}
