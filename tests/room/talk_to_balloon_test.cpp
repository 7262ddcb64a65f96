// SPDX-License-Identifier: GPL-3.0-or-later
// From the wire to the picture: a user enters and speaks in lines framed as the test server sends
// them, the dispatcher queues the balloon, the frame draws it where the layout puts it; when the
// speaker leaves and I leave the room, the view is clear again.
#include "frame_room_view.h"
#include "connection/presence_tags.h"
#include "connection/room_change.h"
#include "connection/room_reset.h"
#include "connection/session_state.h"
#include "room/frame_composer.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/recording_frame_host.h"
#include "support/fakes/recording_presence.h"
#include "support/fakes/recording_spot_target.h"
#include "support/temp_app_dir.h"
#include "test_server.h"

#include <QDir>

#include <gtest/gtest.h>

namespace qo::room {
namespace {

using namespace connection;

// Runs the whole way of a spoken line, from framed bytes through the dispatcher and the tag
// handlers to the pixels of the composed frame. The handlers and the composer work on the same
// user table, room and local state, so what a line changes is seen by the next frame. Nothing is
// drawn until a frame is run, which is why one follows each stage. The tags must be installed
// before the first line is sent.
TEST(TalkToBalloon, ASpeakerIsDrawnWhereComputedAndLeavingClearsTheView)
{
    qo::test::TempAppDir dir;
    QDir().mkpath(dir.file("Cache"));
    qo::test::ContextFixture f;
    f.session.myName = "Me";
    f.session.connected = true;
    RoomUsers &users = f.users;
    users.myName = "Me";
    RoomLocalState &local = f.local;
    RoomRec &room = f.room;
    qo::test::RecordingFrameHost host;
    qo::test::TestRoomEditor editor;
    qo::test::RecordingSpotTarget spots(room);
    FrameComposer frame(users, room, local, f.timers, f.chat, host, editor, spots);
    FrameSettings settings;
    settings.showNames = false;

    LineDispatcher dispatcher{f.ctx};
    qo::test::FrameRoomView view(frame);
    qo::test::PresenceFakes fakes(f.sender);
    RoomChange change(f.ctx, f.media, view);
    PresenceTags tags(f.ctx, view, f.media, change, fakes.own, fakes.staff, fakes.speech, fakes.capture,
                      fakes.services, fakes.prompts);
    tags.install(dispatcher);
    // Wraps sender, tag and payload in the test server's own framing, so the dispatcher parses
    // them as it would a received line.
    const auto line = [&](const QByteArray &from, const QByteArray &tag, const QByteArray &payload) {
        dispatcher.processServerLine(qo::test::TestServer::frame(from, tag, payload));
    };

    line("Alice", "[USERINROOM]", "1,id-Alice");
    const int alice = findUserByName(users, "Alice");
    // The index is used right below, and -1 means that no such user was found.
    ASSERT_GE(alice, 0);
    users[alice].x = 300;
    users[alice].y = 250;
    frame.runFrame(settings);
    line("Alice", "[ROOMSPEACH]", "Hello from the test server");
    // The balloon is queued as soon as the line is processed; the frame after it does the drawing.
    ASSERT_EQ(users[alice].balloonCount, 1);
    frame.runFrame(settings);

    // Asks for the layout with the same users, text and view size, so the test needs no fixed
    // coordinates that would change with the font.
    const auto layout = frame.balloons().talkLayout(users, false, settings.balloons, alice,
                                                    "Hello from the test server", 0, QSize(kViewWidth, kViewHeight));
    ASSERT_TRUE(layout);
    const QPoint anchor(300 + users[alice].av.props[0].anchor(avatars::Anchor::TalkX),
                        250 + users[alice].av.props[0].anchor(avatars::Anchor::TalkY));
    // The balloon's first corner points at the speaker: her position plus the talk anchor of her
    // avatar's first prop.
    EXPECT_EQ(layout->shape[0], anchor);
    const QImage &shown = frame.mainImage();
    // Three samples in one column, 4 to the right of the left edge: the black outline at the top,
    // the white inside 2 below it, and the black view 2 above it.
    EXPECT_EQ(shown.pixel(layout->left + 4, layout->top) | 0xFF000000u, qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(layout->left + 4, layout->top + 2) | 0xFF000000u, qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(layout->left + 4, layout->top - 2) | 0xFF000000u, qRgb(0, 0, 0));

    line("Alice", "[LEFT ROOM ]", "10:15");
    EXPECT_EQ(findUserByName(users, "Alice"), -1);
    // The speaker is already out of the table; the reset clears the room's view as on leaving, and
    // the frame after it redraws the picture.
    resetRoomView(users, local, room, view, f.media);
    frame.runFrame(settings);
    // Counts the pixels that are not black. The alpha byte is masked off, since it may be set in a
    // black pixel as well.
    int lit = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            lit += (frame.mainImage().pixel(x, y) & 0x00FFFFFFu) != 0;
    EXPECT_EQ(lit, 0);
}

} // namespace
} // namespace qo::room
