// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/quick_blobs.h"

#include "avatars/blob_record.h"
#include "support/fakes/recording_sender.h"
#include "support/temp_app_dir.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace qo::room;
using qo::test::RecordingChatLog;
using qo::test::TempAppDir;

namespace {

// An opaque black blob except for two pixels: the sample under test at (0, 0) and its odd
// neighbour, whose colour must not turn up in a thumbnail.
QByteArray blobWith(qo::avatars::PlanePixel at00)
{
    qo::avatars::BlobRec b;
    b.fillPlanes({0, 0, 0, 255});
    b.setPixel(0, 0, at00);
    b.setPixel(1, 0, {200, 200, 200, 0}); // not sampled: only even pixels are
    return b.bytes();
}

} // namespace

TEST(QuickBlobs, ThumbnailSamplesEvenPixelsAndShowsTransparencyGreyBlue)
{
    const QImage opaque = QuickBlobs::thumbnailOf(blobWith({10, 20, 30, 255}));
    EXPECT_EQ(opaque.pixel(0, 0), qRgb(10, 20, 30));
    // Thumbnail pixel 1 comes from blob pixel 2, which is opaque black. Sampling the transparent
    // pixel 1 would give the grey-blue.
    EXPECT_EQ(opaque.pixel(1, 0), qRgb(0, 0, 0)); // opaque black stays black
    const QImage clear = QuickBlobs::thumbnailOf(blobWith({10, 20, 30, 0}));
    EXPECT_EQ(clear.pixel(0, 0), kTransparentThumbColour);
}

TEST(QuickBlobs, ListsSortedAnyCaseAndStopsAtAShortFile)
{
    TempAppDir app;
    // The path is relative, so it relies on TempAppDir having made its folder the current one.
    QDir().mkpath("blobs");
    // Two padded digits make the sorted order the numeric one, so bNN has index NN.
    for (int i = 0; i < 20; ++i)
        app.write(QStringLiteral("blobs/b%1.BLB").arg(i, 2, 10, QLatin1Char('0')), blobWith({1, 2, 3, 255}));
    app.write("blobs/b05.BLB", "short");
    app.write("blobs/notes.txt", "x");
    QuickBlobs q(app.file("blobs"));
    RecordingChatLog chat;
    q.refresh(&chat);
    // The short file stays in the list, while the text file is left out.
    EXPECT_EQ(q.files().size(), 20);
    EXPECT_EQ(q.files().first(), "b00.BLB");
    // Twelve thumbnails show at once, slots 0 to 11, so 20 files leave 8 steps.
    EXPECT_EQ(q.scrollMaximum(), 8);
    ASSERT_EQ(chat.lines.size(), 1);
    EXPECT_TRUE(chat.lines[0].contains("b05.BLB"));
    EXPECT_EQ(q.thumbnail(4).pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(q.thumbnail(5).pixel(0, 0), kEmptyThumbColour);
    // b06 is a good file, but loading stopped at b05, so its slot stays empty as well.
    EXPECT_EQ(q.thumbnail(6).pixel(0, 0), kEmptyThumbColour);

    q.setTop(8, &chat);
    // Slot 11 with top 8 is file 19. The text has a leading space and no extension. The short file
    // is above this range, so the slot is filled.
    EXPECT_EQ(q.appendedText(11), " b19");
    EXPECT_EQ(q.thumbnail(11).pixel(0, 0), qRgb(1, 2, 3));
}

TEST(QuickBlobs, EmptyFolderGivesDarkBlueAndNoText)
{
    TempAppDir app;
    QuickBlobs q(app.file("blobs"));
    q.refresh(nullptr);
    // The maximum is 1, not 0, even with nothing to scroll.
    EXPECT_EQ(q.scrollMaximum(), 1);
    EXPECT_EQ(q.thumbnail(0).pixel(5, 5), kEmptyThumbColour);
    EXPECT_TRUE(q.appendedText(0).isEmpty());
}

TEST(QuickBlobs, DeleteRoomImageUsesTheValidatorAndAnyCase)
{
    TempAppDir app;
    QDir().mkpath("Media/srv");
    app.write("Media/srv/Room.JPG", "x");
    RecordingChatLog chat;
    EXPECT_TRUE(deleteRoomImage(app.file("Media/srv"), "room.jpg", chat));
    EXPECT_FALSE(QFile::exists(app.file("Media/srv/Room.JPG")));
    // A file that is already gone counts as success and writes no line; the single line below
    // comes from the refused name.
    EXPECT_TRUE(deleteRoomImage(app.file("Media/srv"), "gone.jpg", chat));
    EXPECT_FALSE(deleteRoomImage(app.file("Media/srv"), "../Qo.ini", chat));
    ASSERT_EQ(chat.lines.size(), 1);
    EXPECT_TRUE(chat.lines[0].startsWith("Error deleting Room Image: "));
}

#include "room/ui/quick_blobs_panel.h"
#include "support/fakes/recording_input_windows.h"
#include "support/fakes/recording_sender.h"

#include <QScrollBar>

TEST(QuickBlobsPanel, LeftClickAppendsAndHidesOtherButtonsKeepItOpen)
{
    TempAppDir app;
    QDir().mkpath("blobs");
    app.write("blobs/Star.blb", blobWith({1, 2, 3, 255}));
    QuickBlobs model(app.file("blobs"));
    qo::test::RecordingChatLog chat;
    qo::test::RecordingInputWindows chatLine;
    chatLine.chatLine = "hi";
    QWidget window;
    // The panel is declared after its parent window so that it is destroyed first; otherwise the
    // window would delete a child that lives on the stack.
    QuickBlobsPanel panel(model, chat, chatLine, &window);
    window.show();
    panel.toggle(648);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.scrollBar()->maximum(), 1);
    panel.thumbnailReleased(0, Qt::RightButton);
    EXPECT_TRUE(panel.isVisible());
    panel.thumbnailReleased(1, Qt::LeftButton); // no file there: nothing appended, still hides
    EXPECT_FALSE(panel.isVisible());
    // The text came from the right click on slot 0, which appends like the left one but leaves the
    // panel open.
    EXPECT_EQ(chatLine.chatLine, "hi Star");
}
