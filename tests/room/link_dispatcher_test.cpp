// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/link_dispatcher.h"

#include "room_family.h"
#include "support/fakes/recording_frame_host.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qo::room;
using namespace qo::connection;

namespace {

// Room media, view, scripts and windows that note what they are asked into one ordered list.
struct Noting {
    // The list is borrowed and must outlive the fake. Fixture declares events ahead of its fakes,
    // so the list is built first and destroyed last.
    explicit Noting(QList<QByteArray> *e) : events(e) {}
    QList<QByteArray> *events;
    // This can be const because only the pointer belongs to the object, not the list it points to.
    void note(const QByteArray &e) const { events->append(e); }
};
// Stopping the room media is the one media call that leaves a trace. The other calls do nothing,
// so an expected event list has no entry for a chime or a media request.
struct NotingMedia : Noting, RoomMedia {
    using Noting::Noting;
    void stopRoomMedia() override { note("media off"); }
    void chime(const QByteArray &) override {}
    void playWav(const QString &) override {}
    void playMidi(const QString &) override {}
    void stopMidi() override {}
    void requestMedia(const QByteArray &, MediaKind) override {}
};
// Clearing the view images is noted as "reset" and marks the point where a room change wipes the
// view. Redraws and the other view calls are dropped, which keeps the expected lists free of them.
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
// It keeps its own pointer to the shared list instead of deriving from Noting, so script events
// still fall in order with the media and view entries.
struct NotingScripts : qo::test::RecordingScripts {
    QList<QByteArray> *events;
    explicit NotingScripts(QList<QByteArray> *e) : events(e) {}
    void runRoomScript(int e, const QByteArray &a, const QByteArray &b, const QByteArray &) override
    {
        // The fourth argument is left out of the note. Event 6 with "Old Hall" and "Me" therefore
        // reads "event 6 Old Hall Me".
        events->append("event " + QByteArray::number(e) + " " + a + " " + b);
    }
};
// These three calls go to the shared list. A window call that is not overridden here keeps the
// behaviour of RecordingRoomWindows and adds nothing to events.
struct NotingWindows : Noting, qo::test::RecordingRoomWindows {
    using Noting::Noting;
    void openExternal(const QByteArray &url) override { note("open " + url); }
    // The window is written as its enumerator's number, so the tests build the expected text from
    // the enumerator too and do not depend on the order of the enum.
    void openToolWindow(ToolWindow w) override { note("window " + QByteArray::number(static_cast<int>(w))); }
    void changeServer(QByteArrayView link) override { note("server " + link.toByteArray()); }
};
// The question is asked and noted; `during` runs while it is open (a nested event loop).
struct NotingPrompts : Noting, qo::test::ScriptedPrompts {
    using Noting::Noting;
    bool askYesNo(const QString &q) override
    {
        // The note comes first and the answer last, so whatever `during` changes has already
        // happened when the caller gets its yes or no.
        note("ask " + q.toLatin1());
        if (during)
            during();
        return answer;
    }
    std::optional<QString> askSavePath(const QString &caption, const QString &folder, const QString &file,
                                       const QString &filter) override
    {
        // The folder differs from run to run, so it is compared with the current directory, and
        // only a match adds " in AppDir" to the note.
        note("save " + caption.toLatin1() + " " + file.toLatin1() + " " + filter.toLatin1()
             + (folder == QDir::currentPath() ? " in AppDir" : ""));
        return path;
    }
    bool answer = true;
    // Left empty, it plays a save dialog that was cancelled.
    std::optional<QString> path;
    std::function<void()> during;
};

// Members are built in the order they are declared, and many take references to earlier ones: ctx
// needs the state objects, change needs ctx, and links needs change, spots and webSpots. Keep that
// order when adding a member.
struct Fixture {
    qo::test::TempAppDir dir;
    qo::test::RecordingChatLog chat;
    qo::test::RecordingSender sender;
    SessionState session;
    RoomUsers users;
    RoomRec room;
    RoomLocalState local;
    QList<QByteArray> events; // what the fakes saw, in order
    qo::SettingsStore settings;
    qo::test::ManualTimers timers;
    NotingMedia media{&events};
    NotingView view{&events};
    NotingScripts scripts{&events};
    NotingWindows windows{&events};
    NotingPrompts prompts{&events};
    TickRequests tick;
    ClientContext ctx{session, users, local, room, sender, chat, scripts, settings, timers, tick};
    RoomChange change{ctx, media, view};
    qo::test::RecordingMedia output;
    qo::test::RecordingWebView webView;
    qo::test::FakeResolver resolver;
    WebAddressCheck check{resolver};
    // SpotStates needs a link target, while the dispatcher below is itself built from spots. This
    // stand-alone target drops each url it gets, so a spot's own link cannot add entries to a
    // dispatcher test.
    struct NoLinks : LinkTarget {
        void dispatchUrl(QByteArrayView) override {}
    } noLinks;
    qo::test::RecordingSpotTarget animation{room};
    qo::test::RecordingFrameHost frameHost;
    qo::test::TestRoomEditor editor;
    FrameComposer frame{users, room, local, timers, chat, frameHost, editor, animation};
    RoomMediaState mediaState;
    RoomMediaPlayer player{ctx, mediaState, output, windows};
    WebSpots webSpots{ctx, webView, check, windows};
    SpotStates spots{ctx, view, player, frame.animator(), noLinks, windows};
    LinkDispatcher links{change, spots, webSpots, prompts, windows};

    Fixture()
    {
        session.myName = "Me";
        room.setName("Old Hall");
        settings.setChecked(qo::Setting::EnableWebSpots, true);
        // The web spot test needs x.org to resolve. The table answers for it, so the result does
        // not depend on a real name lookup.
        resolver.table = {{"x.org", {QHostAddress("93.184.216.34")}}};
    }
};

// Each row sends one link through a new Fixture and compares everything noted, sent and logged. An
// empty list in a row is therefore a check that nothing of that sort happened.
TEST(LinkDispatcher, TableOfLinks)
{
    const QByteArray window = "window ";
    // The three lists are compared whole and in order, so an extra entry fails a row just as a
    // missing one does.
    struct Case {
        const char *link;
        QList<QByteArray> events;
        QList<QByteArray> sent;
        QList<QByteArray> chat;
    };
    // Some rows show limits. "spot:99,300" is cut to spot 64 and state 200, and "spot:x,y" reads
    // both parts as 0. An unknown or absent window letter does nothing, while an unknown scheme
    // logs an error. "wo:u" and "wo:r" also ask the server for their list, but "WO:C" only opens
    // its window. The log text comes out in lower case because the link is lowered before it is
    // used.
    const QList<Case> cases = {
        {"  HTTP://Example.COM/Page  ", {"open http://example.com/page"}, {}, {}},
        {"mailto:a@b.c", {"open mailto:a@b.c"}, {}, {}},
        {"wo:u", {window + QByteArray::number(int(ToolWindow::UserList))}, {"[LIST USERS]"}, {}},
        {"wo:r", {window + QByteArray::number(int(ToolWindow::RoomList))}, {"[LIST ROOMS]"}, {}},
        {"WO:C", {window + QByteArray::number(int(ToolWindow::Connect))}, {}, {}},
        {"wo:z", {}, {}, {}},
        {"wo:", {}, {}, {}},
        {"spot:99,300", {}, {"[SPOT STATE]64,200"}, {}},
        {"spot:x,y", {}, {"[SPOT STATE]0,0"}, {}},
        {"spotl:0,4", {}, {}, {}},
        {"prop:ABC123.prp", {}, {"[RMAVFRAME#]1,abc123"}, {}},
        {"prop:.prp", {}, {}, {}},
        {"log:Hello There", {}, {}, {"hello there"}},
        {"stopvid:", {}, {}, {}}, // no movie in the room
        // The server change gets the working text: lower case, trimmed, "kel" made "qoc".
        {" qoc://Host:1:2", {"server qoc://host:1:2"}, {}, {}},
        {"KEL://host", {"server qoc://host"}, {}, {}},
        {"ftp://x", {}, {}, {"URL format error[ftp://x]"}},
        {"   ", {}, {}, {"URL format error - Empty URL"}},
        {"rm#12", {"media off", "reset", "media off"}, {"[LEFT ROOM ]", "[ENTER ROOM]12"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        // Sent lines, chat and room state pile up in a fixture, so sharing one between rows would
        // carry results from one link into the next.
        Fixture f;
        f.links.dispatchUrl(c.link);
        EXPECT_EQ(f.events, c.events);
        EXPECT_EQ(f.sender.lines, c.sent);
        EXPECT_EQ(f.chat.lines, c.chat);
        // No row holds a web spot link, so the web view must stay untouched throughout.
        EXPECT_TRUE(f.webView.log.isEmpty());
    }
}

TEST(LinkDispatcher, EveryToolWindowLetter)
{
    // Letter and window are paired by position: 'c' at index 0 is Connect and 'r' at index 8 is
    // RoomList. A new letter needs its window at the same index, and the loop bound of 9 raised.
    const char *letters = "csiaoplur";
    const ToolWindow windows[] = {ToolWindow::Connect, ToolWindow::ScriptEditor, ToolWindow::AvImporter,
                                  ToolWindow::AvEditor, ToolWindow::Settings,    ToolWindow::Props,
                                  ToolWindow::Log,     ToolWindow::UserList,     ToolWindow::RoomList};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(toolWindowOfLetter(letters[i]), windows[i]) << letters[i];
    // An unknown letter and a NUL both give an empty result rather than a default window.
    EXPECT_FALSE(toolWindowOfLetter('x'));
    EXPECT_FALSE(toolWindowOfLetter('\0'));
}

TEST(LinkDispatcher, SpotAndWebLinksReachTheirSpots)
{
    Fixture f;
    f.links.dispatchUrl("spotl:3,4");
    // The view fake ignores setSpotStateLocally, so the 4 read here reached the room record by
    // another way than the view.
    EXPECT_EQ(f.room.spotByte(3, SpotByte::State), 4);
    EXPECT_TRUE(f.sender.lines.isEmpty()); // local only
    f.links.dispatchUrl("web2:HTTP://x.org/<NSRI>");
    EXPECT_EQ(f.webView.log, QByteArrayList{"go 2 http://x.org/?N=Me&S=&R=Old%20Hall&I="});
}

// A room name must reach the server as it was typed, so this link skips the lowering seen in the
// table: " RM:Blue Room " is trimmed and matched without regard to case, yet sends "Blue Room".
// The leave event runs before the reset and still names the old room.
TEST(LinkDispatcher, FullRoomChangeKeepsTheLinksCaseAndOrder)
{
    Fixture f;
    f.session.roomScriptReady = true;
    f.session.signOnPending = true;
    // Starting from 3 makes the return to 0 below a visible effect of the change.
    f.users.setLastUserIndex(3);
    f.links.dispatchUrl(" RM:Blue Room ");
    // The reset stops the media once more after it cleared the view.
    EXPECT_EQ(f.events, (QList<QByteArray>{"media off", "event 6 Old Hall Me", "reset", "media off"}));
    EXPECT_EQ(f.session.lastRoomName, "Old Hall");
    EXPECT_EQ(f.sender.lines, (QList<QByteArray>{"[LEFT ROOM ]", "[GOTORMNAME]Blue Room"}));
    EXPECT_FALSE(f.session.roomScriptReady);
    EXPECT_FALSE(f.session.signOnPending);
    EXPECT_EQ(f.users.lastUserIndex(), 0);
}

// The short change sends its leave and enter lines like a full one but keeps both session flags,
// which the full change in the test above clears. Callers that need them cleared cannot rely on
// this method.
TEST(LinkDispatcher, ShortRoomChangeLeavesSessionFlags)
{
    Fixture f;
    f.session.roomScriptReady = true;
    f.session.signOnPending = true;
    f.links.shortRoomChange("7");
    EXPECT_TRUE(f.session.roomScriptReady);
    EXPECT_TRUE(f.session.signOnPending);
    EXPECT_EQ(f.sender.lines, (QList<QByteArray>{"[LEFT ROOM ]", "[ENTER ROOM]7"}));
}

TEST(LinkDispatcher, UnsentLeaveStopsTheChange)
{
    Fixture f;
    f.sender.connected = false;
    f.links.dispatchUrl("rm:Hall");
    // If the leave line cannot go out, the user is still in the old room and its view must stay.
    // Only the reset is ruled out; whether the media had been stopped by then is left open.
    EXPECT_FALSE(f.events.contains("reset"));
    EXPECT_TRUE(f.sender.lines.isEmpty());
}

TEST(LinkDispatcher, VideoOnlyWithAMovie)
{
    Fixture f;
    f.links.dispatchUrl("startvid:");
    // Here -1 means that no countdown is running. Without a movie the link must leave it at that.
    EXPECT_EQ(f.tick.videoStartCountdown, -1);
    f.room.setMovie("intro.avi");
    f.links.dispatchUrl("stopvid:");
    EXPECT_EQ(f.tick.videoStopCountdown, 10);
    // Stop and start have separate countdowns, and asking for one does not set the other.
    EXPECT_EQ(f.tick.videoStartCountdown, -1);
    f.links.dispatchUrl("STARTVID:");
    EXPECT_EQ(f.tick.videoStartCountdown, 10);
    // The direct call sets the stop countdown to 0, where the "stopvid:" link sets 10.
    f.links.stopVideo();
    EXPECT_EQ(f.tick.videoStopCountdown, 0);
}

TEST(LinkDispatcher, FileRequestAsksAndKeepsCase)
{
    Fixture f;
    // The spaces around the name go, but its case stays, in the question, the request and the chat
    // line alike.
    f.links.dispatchUrl("file:  My Song.MP3 ");
    EXPECT_EQ(f.events, QList<QByteArray>{"ask Do you want to download My Song.MP3?"});
    EXPECT_EQ(f.sender.lines, QList<QByteArray>{"[DL A FILE ]My Song.MP3"});
    EXPECT_EQ(f.chat.lines, QList<QByteArray>{"Requesting File[My Song.MP3]"});

    Fixture no;
    // A refusal must leave the server without a request.
    no.prompts.answer = false;
    no.links.dispatchUrl("file:x");
    EXPECT_TRUE(no.sender.lines.isEmpty());

    Fixture moved; // the room changed while the question was open
    // The answer is still yes here. The request is held back only because the room's uid is no
    // longer the one the question was asked for, so the uid has to be compared after the dialog
    // returns.
    moved.prompts.during = [&moved] { moved.room.setUid("other"); };
    moved.links.dispatchUrl("file:x");
    EXPECT_TRUE(moved.sender.lines.isEmpty());
}

TEST(LinkDispatcher, RoomDefinitionSave)
{
    Fixture f;
    // The saved record now holds a password, which is why the permissions of the file matter
    // below.
    f.room.setUserPassword("pw");
    f.prompts.path = f.dir.file("out.vrm");
    f.links.dispatchUrl("rmdef: Hall.vrm");
    // Unlike a "file:" link, this one offers the lowered name: "Hall.vrm" is proposed as
    // "hall.vrm".
    EXPECT_EQ(f.events,
              QList<QByteArray>{"save Save Room Definition hall.vrm Room Defintions (*.vrm) in AppDir"});
    QFileInfo info(*f.prompts.path);
    ASSERT_TRUE(info.exists());
    // The file is exactly one room record long, with no header or trailer.
    EXPECT_EQ(info.size(), RoomRec::kSize);
    // Neither the group nor other users may read the file.
    EXPECT_EQ(info.permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    Fixture cancelled;
    // No path was set, so the dialog counts as cancelled and no definition may appear in the
    // folder.
    cancelled.links.dispatchUrl("rmdef:x.vrm");
    EXPECT_TRUE(QDir(cancelled.dir.path()).entryList({"*.vrm"}).isEmpty());
}

TEST(LinkDispatcher, GotoUrlNumber)
{
    Fixture f;
    f.room.setUrl(5, "log:five");
    // Number 5 runs the stored link as if it had been dispatched. Numbers 0 and 65 are out of
    // range and are ignored without an error line, so "five" stays alone in the chat.
    f.links.gotoUrlNumber(5);
    f.links.gotoUrlNumber(0);
    f.links.gotoUrlNumber(65);
    EXPECT_EQ(f.chat.lines, QList<QByteArray>{"five"});
}

} // namespace
