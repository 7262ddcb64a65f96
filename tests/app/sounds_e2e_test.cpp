// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds window in the running client: the server's sound and MIDI lists are searched as
// they arrive and a row played sends its line; the MP3 list is built from the listed folders on a
// worker and a row played is announced to the room.
#include "running_client.h"

#include "shell/ui/client_windows.h"
#include "shell/ui/sounds_form.h"
#include "tools/ui/sounds_binding.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qo;

namespace {

using test::gridColumn;

using test::RunningClient;
using test::sent;

// Gives this file's waits a default limit of 20 seconds. The call inside has to stay qualified,
// since an unqualified one would find this function again and recurse.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    return test::waitUntil(done, timeoutMs);
}

} // namespace

// Each injected entry is "file|name". The name after the bar is what column 1 shows, what the list
// is sorted by and what a played row sends, so "zap.wav|zoo" goes out as "[PLAY SOUND]zoo".
TEST(SoundsE2e, ArrivingListsAreSearchedAndAPlayedRowSendsItsLine)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    shell::ui::SoundsForm *sounds = c.windows->soundsForm();
    c.server.inject(" ", "[BEG SOUNDS]", "");
    c.server.inject(" ", "[ADDA SOUND]", "zap.wav|zoo");
    c.server.inject(" ", "[ADDA SOUND]", "bell.wav|apple");
    c.server.inject(" ", "[END SOUNDS]", "");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_TRUE(sounds->isVisible());
    // Read without a wait, so the round trip must have let the client handle the injected lines
    // first. "zoo" arrived before "apple", and the grid shows them sorted.
    EXPECT_EQ(gridColumn(sounds->soundsSearchList(), 1), (QStringList{"apple", "zoo"}));

    // "ZO" matches "zoo" although the case differs, and drops "apple". The grid keeps one blank
    // row after the matches.
    sounds->soundsListFind()->setText(QStringLiteral("ZO"));
    test::typeLine(sounds->soundsListFind(), QString());
    EXPECT_EQ(gridColumn(sounds->soundsSearchList(), 1), (QStringList{"zoo", ""}));
    EXPECT_EQ(sounds->soundsListFind()->text(), QStringLiteral("ZO")); // the Enter is swallowed
    // The blank row is tried first because playing a real row hides the window, which would spoil
    // the visibility check.
    emit sounds->soundsSearchList()->cellDoubleClicked(1, 0); // the spare row: nothing
    EXPECT_TRUE(sounds->isVisible());
    // Row 0 was "apple" before the search and is "zoo" now, so the line sent also shows that a row
    // is looked up among the matches.
    emit sounds->soundsSearchList()->cellDoubleClicked(0, 0);
    ASSERT_TRUE(sent(c.server, "[PLAY SOUND]zoo"));
    EXPECT_FALSE(sounds->isVisible());

    c.server.inject(" ", "[BEG MIDIS ]", "");
    c.server.inject(" ", "[ADD A MIDI]", "waltz.mid|waltz");
    c.server.inject(" ", "[ADD A MIDI]", "march.mid|march");
    c.server.inject(" ", "[END MIDIS ]", "");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    // Playing "zoo" hid the window, and a panel counts as visible only while its window is shown,
    // so the arriving MIDI list must have reopened it.
    EXPECT_TRUE(sounds->midisPanel()->isVisible());
    EXPECT_EQ(gridColumn(sounds->midisSearchList(), 1), (QStringList{"march", "waltz"}));
    // Row 1 is "waltz" only in sorted order; in order of arrival it would be "march".
    emit sounds->midisSearchList()->cellDoubleClicked(1, 0);
    ASSERT_TRUE(sent(c.server, "[PLAY MIDI ]waltz"));
    EXPECT_FALSE(c.logged(QStringLiteral("Not available yet: the sounds list's find box")));
}

TEST(SoundsE2e, ListedMp3PlayedIsAnnouncedToTheRoom)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    // One byte of text is enough for a listed song, so the name decides and not the content. The
    // .txt file beside it must be left out, which makes one row below.
    c.dir.write(QStringLiteral("songs/summer breeze.mp3"), "x");
    c.dir.write(QStringLiteral("songs/notes.txt"), "x");
    c.dir.write(QStringLiteral("MP3Dirs.txt"), (c.dir.file("songs") + "/\r\n").toUtf8());
    c.client->settings().setChecked(Setting::PlayMP3S, true);
    shell::ui::SoundsForm *sounds = c.windows->soundsForm();
    auto *binding = sounds->findChild<tools::ui::SoundsBinding *>();
    ASSERT_NE(binding, nullptr);
    sounds->loadMp3DirsButton()->click();
    sounds->listMp3sButton()->click();
    // Checked before the event loop turns again: the button is off from the click until the
    // worker's rows are in.
    EXPECT_FALSE(sounds->listMp3sButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !binding->mp3Rows().isEmpty(); }));
    EXPECT_TRUE(sounds->listMp3sButton()->isEnabled());
    ASSERT_EQ(binding->mp3Rows().size(), 1);
    EXPECT_EQ(sounds->mp3Count()->text(), QStringLiteral("1"));
    EXPECT_TRUE(c.logged(QStringLiteral("Mp3s/wmas/wavs loaded and sorted....")));
    ASSERT_EQ(c.client->chatLog().mp3List().entries().size(), 1);

    sounds->showMode(shell::ui::SoundsForm::Mode::Mp3s);
    QTableView *all = sounds->mp3sInFolderGrid();
    emit all->doubleClicked(all->model()->index(0, 0));
    // The file is "summer breeze.mp3" on disk; the announcement capitalizes each word of the name.
    // The request remembered below is the same text without the "[ROOMSPEACH]" tag.
    ASSERT_TRUE(sent(c.server, "[ROOMSPEACH];PLAYMP3 Summer Breeze.mp3"));
    EXPECT_EQ(c.client->chatLog().lastMp3Request(), ";PLAYMP3 Summer Breeze.mp3");
    EXPECT_FALSE(sounds->isVisible());
}
