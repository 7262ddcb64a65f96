// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/link_dispatcher.h"

#include "common/settings_store.h"
#include "connection/client_context.h"
#include "connection/tick_requests.h"
#include "connection/room_change.h"
#include "connection/room_reset.h"
#include "support/fakes/manual_timers.h"
#include "support/fakes/recording_scripts.h"
#include "support/fakes/recording_sender.h"
#include "support/temp_app_dir.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qo::room;
using namespace qo::connection;

namespace {

// Room media, view and scripts that note what they are asked into one ordered list.
struct Noting {
    explicit Noting(QList<QByteArray> *e) : events(e) {}
    QList<QByteArray> *events;
    void note(const QByteArray &e) const { events->append(e); }
};
struct NotingMedia : Noting, RoomMedia {
    using Noting::Noting;
    void stopRoomMedia() override { note("media off"); }
    void chime(const QByteArray &) override {}
    void playWav(const QString &) override {}
    void playMidi(const QString &) override {}
    void stopMidi() override {}
    void requestMedia(const QByteArray &, MediaKind) override {}
};
struct NotingView : Noting, RoomView {
    using Noting::Noting;
    void requestRedraw() override {}
    void setFrameReady() override {}
    void clearViewImages() override { note("reset"); }
    void clearAvWorkImage() override {}
    void hidePropsPanel() override {}
    void setDimming(int) override {}
    void setSpotStateLocally(int, int) override {}
};
struct NotingScripts : qo::test::RecordingScripts {
    QList<QByteArray> *events;
    explicit NotingScripts(QList<QByteArray> *e) : events(e) {}
    void runRoomScript(int e, const QByteArray &a, const QByteArray &b, const QByteArray &) override
    {
        events->append("event " + QByteArray::number(e) + " " + a + " " + b);
    }
};

struct Fixture {
    qo::test::RecordingChatLog chat;
    qo::test::RecordingSender sender;
    SessionState session;
    RoomUsers users;
    RoomRec room;
    RoomLocalState local;
    QList<QByteArray> events; // what the hooks saw, in order
    qo::SettingsStore settings;
    qo::test::ManualTimers timers;
    NotingMedia media{&events};
    NotingView view{&events};
    NotingScripts scripts{&events};
    TickRequests tickRequests;
    ClientContext ctx{session, users, local, room, sender, chat, scripts, settings, timers, tickRequests};
    RoomChange change{ctx, media, view};
    bool answer = true;
    std::optional<QString> defPath;
    std::unique_ptr<LinkDispatcher> links;

    Fixture()
    {
        session.myName = "Me";
        room.setName("Old Hall");
        LinkHooks h;
        h.chat = &chat;
        h.sender = &sender;
        h.session = &session;
        h.users = &users;
        h.room = &room;
        auto note = [this](QByteArray e) { events.append(e); };
        h.videoCountdown = [note](bool start, int t) { note((start ? "start " : "stop ") + QByteArray::number(t)); };
        h.webLink = [note](int n, const QByteArray &a) { note("web" + QByteArray::number(n) + " " + a); };
        h.openExternal = [note](const QByteArray &u) { note("open " + u); };
        h.openToolWindow = [note](char c) { note(QByteArray("window ") + c); };
        h.setSpotState = [note](int n, int s) { note("spotl " + QByteArray::number(n) + "," + QByteArray::number(s)); };
        h.serverChange = [note](QByteArrayView l) { note("server " + l.toByteArray()); };
        h.askYesNo = [this](const QString &q) { events.append("ask " + q.toLatin1()); return answer; };
        h.askRoomDefPath = [this](const QString &p) { events.append("save " + p.toLatin1()); return defPath; };
        links = std::make_unique<LinkDispatcher>(h, change);
    }
};

TEST(LinkDispatcher, TableOfLinks)
{
    struct Case {
        const char *link;
        QList<QByteArray> events;
        QList<QByteArray> sent;
        QList<QByteArray> chat;
    };
    const QList<Case> cases = {
        {"  HTTP://Example.COM/Page  ", {"open http://example.com/page"}, {}, {}},
        {"mailto:a@b.c", {"open mailto:a@b.c"}, {}, {}},
        {"web2:HTTP://x.org/<NSRI>", {"web2 http://x.org/<nsri>"}, {}, {}},
        {"wo:u", {"window u"}, {"[LIST USERS]"}, {}},
        {"wo:r", {"window r"}, {"[LIST ROOMS]"}, {}},
        {"wo:z", {}, {}, {}},
        {"wo:", {}, {}, {}},
        {"spot:99,300", {}, {"[SPOT STATE]64,200"}, {}},
        {"spot:x,y", {}, {"[SPOT STATE]0,0"}, {}},
        {"spotl:3,4", {"spotl 3,4"}, {}, {}},
        {"spotl:0,4", {}, {}, {}},
        {"prop:ABC123.prp", {}, {"[RMAVFRAME#]1,abc123"}, {}},
        {"prop:.prp", {}, {}, {}},
        {"log:Hello There", {}, {}, {"hello there"}},
        {"stopvid:", {}, {}, {}}, // no movie in the room
        {"qoc://Host:1:2", {"server qoc://Host:1:2"}, {}, {}},
        {"KEL://host", {"server KEL://host"}, {}, {}},
        {"ftp://x", {}, {}, {"URL format error[ftp://x]"}},
        {"   ", {}, {}, {"URL format error - Empty URL"}},
        {"rm#12", {"media off", "reset", "media off"}, {"[LEFT ROOM ]", "[ENTER ROOM]12"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        Fixture f;
        f.links->dispatchUrl(c.link);
        EXPECT_EQ(f.events, c.events);
        EXPECT_EQ(f.sender.lines, c.sent);
        EXPECT_EQ(f.chat.lines, c.chat);
    }
}

TEST(LinkDispatcher, FullRoomChangeKeepsTheLinksCaseAndOrder)
{
    Fixture f;
    f.session.roomScriptReady = true;
    f.session.signOnPending = true;
    f.users.setLastUserIndex(3);
    f.links->dispatchUrl(" RM:Blue Room ");
    // The reset stops the media once more after it cleared the view.
    EXPECT_EQ(f.events, (QList<QByteArray>{"media off", "event 6 Old Hall Me", "reset", "media off"}));
    EXPECT_EQ(f.session.lastRoomName, "Old Hall");
    EXPECT_EQ(f.sender.lines, (QList<QByteArray>{"[LEFT ROOM ]", "[GOTORMNAME]Blue Room"}));
    EXPECT_FALSE(f.session.roomScriptReady);
    EXPECT_FALSE(f.session.signOnPending);
    EXPECT_EQ(f.users.lastUserIndex(), 0);
}

TEST(LinkDispatcher, ShortRoomChangeLeavesSessionFlags)
{
    Fixture f;
    f.session.roomScriptReady = true;
    f.session.signOnPending = true;
    f.links->shortRoomChange("7");
    EXPECT_TRUE(f.session.roomScriptReady);
    EXPECT_TRUE(f.session.signOnPending);
    EXPECT_EQ(f.sender.lines, (QList<QByteArray>{"[LEFT ROOM ]", "[ENTER ROOM]7"}));
}

TEST(LinkDispatcher, UnsentLeaveStopsTheChange)
{
    Fixture f;
    f.sender.connected = false;
    f.links->dispatchUrl("rm:Hall");
    EXPECT_FALSE(f.events.contains("reset"));
    EXPECT_TRUE(f.sender.lines.isEmpty());
}

TEST(LinkDispatcher, VideoOnlyWithAMovie)
{
    Fixture f;
    f.room.setMovie("intro.avi");
    f.links->dispatchUrl("stopvid:");
    f.links->dispatchUrl("STARTVID:");
    f.links->stopVideo();
    EXPECT_EQ(f.events, (QList<QByteArray>{"stop 10", "start 10", "stop 0"}));
}

TEST(LinkDispatcher, FileRequestAsksAndKeepsCase)
{
    Fixture f;
    f.links->dispatchUrl("file:  My Song.MP3 ");
    EXPECT_EQ(f.events, QList<QByteArray>{"ask Do you want to download My Song.MP3?"});
    EXPECT_EQ(f.sender.lines, QList<QByteArray>{"[DL A FILE ]My Song.MP3"});
    EXPECT_EQ(f.chat.lines, QList<QByteArray>{"Requesting File[My Song.MP3]"});

    Fixture no;
    no.answer = false;
    no.links->dispatchUrl("file:x");
    EXPECT_TRUE(no.sender.lines.isEmpty());

    Fixture moved; // the room changed while the question was open
    moved.links->hooks().askYesNo = [&moved](const QString &) { moved.room.setUid("other"); return true; };
    moved.links->dispatchUrl("file:x");
    EXPECT_TRUE(moved.sender.lines.isEmpty());
}

TEST(LinkDispatcher, RoomDefinitionSave)
{
    qo::test::TempAppDir dir;
    Fixture f;
    f.room.setUserPassword("pw");
    f.defPath = dir.file("out.vrm");
    f.links->dispatchUrl("rmdef: Hall.vrm");
    EXPECT_EQ(f.events, QList<QByteArray>{"save hall.vrm"});
    QFileInfo info(*f.defPath);
    ASSERT_TRUE(info.exists());
    EXPECT_EQ(info.size(), RoomRec::kSize);
    EXPECT_EQ(info.permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}

TEST(LinkDispatcher, GotoUrlNumber)
{
    Fixture f;
    f.room.setUrl(5, "log:five");
    f.links->gotoUrlNumber(5);
    f.links->gotoUrlNumber(0);
    f.links->gotoUrlNumber(65);
    EXPECT_EQ(f.chat.lines, QList<QByteArray>{"five"});
}

} // namespace
