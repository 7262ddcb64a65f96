// SPDX-License-Identifier: GPL-3.0-or-later
// From the wire to the picture: a user enters and speaks in lines framed as the test server sends
// them, the dispatcher queues the balloon, the frame draws it where the layout puts it; when the
// speaker leaves and I leave the room, the view is clear again.
#include "frame_room_view.h"
#include "common/settings_store.h"
#include "connection/client_context.h"
#include "connection/tick_requests.h"
#include "connection/room_change.h"
#include "support/fakes/manual_timers.h"
#include "support/fakes/recording_room_media.h"
#include "connection/presence_tags.h"
#include "connection/room_reset.h"
#include "room/frame_composer.h"

#include "support/fakes/recording_sender.h"
#include "support/temp_app_dir.h"
#include "test_server.h"

#include <QDir>
#include "support/fakes/manual_timers.h"
#include "support/fakes/recording_frame_host.h"

#include <gtest/gtest.h>

namespace qo::room {
namespace {

using namespace connection;

class NoScripts : public ScriptHost {
public:
    void runClientScript(const QByteArray &, const QByteArray &, const QByteArray &, const QByteArray &) override {}
    void runRoomScript(int, const QByteArray &, const QByteArray &, const QByteArray &) override {}
    void startCompileRoomScript(const QByteArray &, std::function<void(bool)>) override {}
    void clearNamedGlobals() override {}
    bool runClientScriptFile(const QByteArray &, const QByteArray &, const QByteArray &, const QByteArray &) override { return false; }
};

TEST(TalkToBalloon, ASpeakerIsDrawnWhereComputedAndLeavingClearsTheView)
{
    qo::test::TempAppDir dir;
    QDir().mkpath(dir.file("Cache"));
    SessionState session;
    session.myName = "Me";
    session.connected = true;
    qo::test::RecordingChatLog chat;
    qo::test::RecordingSender sender;
    NoScripts scripts;
    RoomUsers users;
    users.myName = "Me";
    RoomLocalState local;
    RoomRec room;
    qo::test::ManualTimers timers;
    qo::test::RecordingFrameHost host;
    qo::test::TestRoomEditor editor;
    FrameComposer frame(users, room, local, timers, chat, host, editor);
    FrameSettings settings;
    settings.showNames = false;

    LineDispatcher dispatcher{LineDispatcher::Hooks{
        &chat, {}, [&](QByteArrayView n) { return findUserByName(users, n); }, {}}};
    PresenceHooks h;
    h.chat = &chat;
    h.sender = &sender;
    h.users = &users;
    h.local = &local;
    h.room = &room;
    h.scripts = &scripts;
    h.cacheFolder = dir.file("Cache");
    h.after = [](int, std::function<void()> fn) { fn(); };
    h.requestRedraw = [&] { frame.requestRedraw(); };
    qo::test::FrameRoomView view(frame);
    qo::test::RecordingRoomMedia media;
    qo::SettingsStore settingsStore;
    qo::connection::TickRequests tickRequests;
    ClientContext ctx{session, users, local, room, sender, chat, scripts, settingsStore, timers, tickRequests};
    RoomChange change(ctx, media, view);
    PresenceTags tags(session, h, change);
    tags.install(dispatcher);
    const auto line = [&](const QByteArray &from, const QByteArray &tag, const QByteArray &payload) {
        dispatcher.processServerLine(qo::test::TestServer::frame(from, tag, payload));
    };

    line("Alice", "[USERINROOM]", "1,id-Alice");
    const int alice = findUserByName(users, "Alice");
    ASSERT_GE(alice, 0);
    users[alice].x = 300;
    users[alice].y = 250;
    frame.runFrame(settings);
    line("Alice", "[ROOMSPEACH]", "Hello from the test server");
    ASSERT_EQ(users[alice].balloonCount, 1);
    frame.runFrame(settings);

    const auto layout = frame.balloons().talkLayout(users, false, settings.balloons, alice,
                                                    "Hello from the test server", 0, QSize(kViewWidth, kViewHeight));
    ASSERT_TRUE(layout);
    const QPoint anchor(300 + users[alice].av.props[0].anchor(avatars::Anchor::TalkX),
                        250 + users[alice].av.props[0].anchor(avatars::Anchor::TalkY));
    EXPECT_EQ(layout->shape[0], anchor);
    const QImage &shown = frame.mainImage();
    EXPECT_EQ(shown.pixel(layout->left + 4, layout->top) | 0xFF000000u, qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(layout->left + 4, layout->top + 2) | 0xFF000000u, qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(layout->left + 4, layout->top - 2) | 0xFF000000u, qRgb(0, 0, 0));

    line("Alice", "[LEFT ROOM ]", "10:15");
    EXPECT_EQ(findUserByName(users, "Alice"), -1);
    resetRoomView(users, local, room, view, media);
    frame.runFrame(settings);
    int lit = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            lit += (frame.mainImage().pixel(x, y) & 0x00FFFFFFu) != 0;
    EXPECT_EQ(lit, 0);
}

} // namespace
} // namespace qo::room
