// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/list_tags.h"

#include "connection/field_length.h"
#include "connection/room_reset.h"
#include "list_sink_fake.h"
#include "connection/room_change.h"
#include "support/fakes/context_fixture.h"
#include "support/temp_app_dir.h"
#include "test_server.h"

#include <gtest/gtest.h>

using namespace qo::connection;
using qo::SettingsStore;
using qo::test::FakeListSink;
using qo::test::RecordingChatLog;
using qo::test::RecordingSender;
using qo::test::TestServer;

namespace {

// Drives the list handlers the way the server would: framed begin, add and end lines go through a
// real dispatcher with ListTags installed, and the effects are read from a fake sink, the chat
// log, the recorded sender and a temporary directory. A begin line prepares a list, add lines fill
// it and the end line trims, sorts or publishes it, so the order of the lines in each test
// matters. Tours and moderated users are gathered first and take effect at their end line.
struct Fixture {
    qo::test::TempAppDir dir;
    qo::test::ContextFixture c;
    FakeListSink sink;
    RoomChange change{c.ctx, c.media, c.view};
    LineDispatcher dispatcher{c.ctx};
    // Declared after the context, sink and room change because it is built from them, and members
    // are constructed in the order of declaration.
    ListTags tags{c.ctx, sink, change, dir.file("modusers.dat")};
    SessionState &session = c.session;
    RecordingChatLog &chat = c.chat;
    RecordingSender &sender = c.sender;
    qo::test::RecordingRoomMedia &media = c.media;
    qo::test::RecordingRoomView &view = c.view;

    Fixture()
    {
        session.myName = "Me";
        // Until this call the dispatcher has no list handlers, and the lines sent by the tests
        // would have no effect on the sink.
        tags.install(dispatcher);
    }
    // The default sender is a blank, as in a line that comes from no user; the user list passes a
    // name instead.
    void line(const QByteArray &tag, const QByteArray &payload, const QByteArray &from = " ")
    {
        dispatcher.processServerLine(TestServer::frame(from, tag, payload));
    }
};

} // namespace

TEST(ListTags, RoomListRowsAndCaptions)
{
    Fixture f;
    f.line("[CLEARROOMS]", {});
    // Two rows after a clear: the caption row and a spare one that the next room fills.
    EXPECT_EQ(f.sink.rowCount(ListGrid::RoomList), 2);
    EXPECT_EQ(f.sink.texts["RoomListForm"], "Room List");
    // The number before the bar goes to column 0, the one before the comma to column 2 and the
    // name to column 1.
    f.line("[ADD A ROOM]", "12|3,Main Hall");
    f.line("[ADD A ROOM]", "|5,Lobby"); // separator first: ignored
    // The name starts after the first comma and may contain more of them, so it must not be split
    // again.
    f.line("[ADD A ROOM]", "4|7,Garden, East");
    // Two, not three: the ignored line does not count here.
    EXPECT_EQ(f.sink.texts["RoomListForm"], "Room List - 2");
    f.line("[END ROOMS ]", {});
    // Row 0 is the caption row; the spare row is gone.
    EXPECT_EQ(f.sink.rowCount(ListGrid::RoomList), 3);
    EXPECT_EQ(f.sink.cell(ListGrid::RoomList, 1, 0), "12");
    EXPECT_EQ(f.sink.cell(ListGrid::RoomList, 1, 1), "Main Hall");
    EXPECT_EQ(f.sink.cell(ListGrid::RoomList, 1, 2), "3");
    EXPECT_EQ(f.sink.cell(ListGrid::RoomList, 2, 1), "Garden, East");
    EXPECT_EQ(f.sink.texts["RoomListFind"], "*");
    EXPECT_TRUE(f.sink.actions.contains("FilterRoomList"));
    EXPECT_TRUE(f.sink.visible["RoomSearchList"]);
}

TEST(ListTags, UserListTakesTheSender)
{
    Fixture f;
    f.line("[CLEARUSERS]", {});
    f.line("[ADD A USER]", "7,Lobby", "Alice");
    // With nothing before the comma the line is dropped, so Bob appears neither in the grid nor in
    // the count.
    f.line("[ADD A USER]", ",Nowhere", "Bob");
    f.line("[END USERS ]", {});
    EXPECT_EQ(f.sink.rowCount(ListGrid::UserList), 2);
    EXPECT_EQ(f.sink.cell(ListGrid::UserList, 1, 0), "Alice");
    EXPECT_EQ(f.sink.cell(ListGrid::UserList, 1, 1), "Lobby");
    EXPECT_EQ(f.sink.cell(ListGrid::UserList, 1, 2), "7");
    EXPECT_EQ(f.sink.texts["UserListForm"], "Users List - 1");
}

TEST(ListTags, EndLinesNeverGoBelowTheFixedRows)
{
    Fixture f;
    // Begins with the caption row alone, as if no spare row were left. An end line takes one row
    // away, and two in a row must not take the caption.
    f.sink.setRowCount(ListGrid::RoomList, 1);
    f.line("[END ROOMS ]", {});
    f.line("[END ROOMS ]", {});
    EXPECT_EQ(f.sink.rowCount(ListGrid::RoomList), 1);
    f.line("[END SOUNDS]", {});
    // This grid has no caption row, so its lower limit is 0.
    EXPECT_EQ(f.sink.rowCount(ListGrid::SoundsList), 0);
}

TEST(ListTags, SoundsAndMidis)
{
    Fixture f;
    f.line("[BEG SOUNDS]", {});
    EXPECT_EQ(f.sink.lefts["WavsPanel"], 0);
    // The two panels share one window and are switched by position: the one in use is at 0, the
    // other far off to the left.
    EXPECT_EQ(f.sink.lefts["MidisPanel"], -1800);
    f.line("[ADDA SOUND]", "zap.wav|zoo");
    f.line("[ADDA SOUND]", "bell.wav|apple");
    f.line("[ADDA SOUND]", "|bad");
    EXPECT_EQ(f.sink.texts["SoundsForm"], "Wavs List - 3"); // the count before the test of the line
    f.line("[END SOUNDS]", {});
    EXPECT_EQ(f.sink.column(ListGrid::SoundsList, 0), (QList<QByteArray>{"bell.wav", "zap.wav"})); // by column 1
    EXPECT_TRUE(f.sink.actions.contains("FilterSoundsList"));

    f.line("[BEG MIDIS ]", {});
    EXPECT_TRUE(f.sink.actions.contains("ShowMidisPanel"));
    f.line("[ADD A MIDI]", "tune.mid|1");
    f.line("[ADD A MIDI]", "Alpha.mid|2");
    f.line("[END MIDIS ]", {});
    // The first letter is raised, so tune.mid is listed as Tune.mid. The order follows the file
    // name; the second fields, 1 and 2, would have put it first.
    EXPECT_EQ(f.sink.column(ListGrid::MidisList, 0), (QList<QByteArray>{"Alpha.mid", "Tune.mid"}));
    EXPECT_EQ(f.sink.texts["SoundsForm"], "Midis List - 2");
}

TEST(ListTags, MediaListSkipsPropPicturesInAnyCase)
{
    Fixture f;
    f.line("[BEGINMEDIA]", {});
    f.line("[ADDA MEDIA]", "[prop]123.png|4096");
    f.line("[ADDA MEDIA]", "room.jpg|100");
    f.line("[END MEDIA ]", {});
    EXPECT_EQ(f.sink.column(ListGrid::MediaFilesGrid, 0), QList<QByteArray>{"room.jpg"});
    // The label says 2 while the grid keeps one row, so it is not the number of files listed.
    EXPECT_EQ(f.sink.texts["MediaLabel3"], "2");
}

TEST(ListTags, StaffColumnsAndMaskedPassword)
{
    Fixture f;
    struct Case {
        QByteArray payload;
        ListTags::StaffEntry e;
    };
    // Fields sit at fixed offsets: password from 0, name from 16, level from 53 and notes from 59.
    // X and Y fill the single columns 52 and 58, which belong to no field and must not show up in
    // a result.
    const QByteArray full = QByteArray("secret").leftJustified(16, ' ') + QByteArray("Grand Admin").leftJustified(36, ' ')
                            + "X" + QByteArray("10").leftJustified(5, ' ') + "Y" + "  keeps the keys  ";
    const Case cases[] = {
        {full, {"secret", "Grand Admin", "10", "keeps the keys"}},
        {"pw              Bob", {"pw", "Bob", "", ""}},
        {"", {"", "", "", ""}},
    };
    // The shorter cases end before some columns begin; those fields come back empty, and padding
    // is trimmed from the ones present.
    for (const Case &c : cases) {
        const auto e = ListTags::parseStaffLine(c.payload);
        EXPECT_EQ(e.password, c.e.password);
        EXPECT_EQ(e.name, c.e.name);
        EXPECT_EQ(e.level, c.e.level);
        EXPECT_EQ(e.notes, c.e.notes);
    }
    f.line("[BEGINSTAFF]", {});
    // Saving is blocked while the list is arriving and allowed again by its end line.
    EXPECT_FALSE(f.sink.enabled["SRSaveSpeedButton"]);
    f.line("[ADD STAFF ]", full);
    f.line("[END STAFF ]", {});
    EXPECT_EQ(f.sink.rowCount(ListGrid::SUUsersEditGrid), 1);
    EXPECT_EQ(f.sink.cell(ListGrid::SUUsersEditGrid, 0, 1), "secret");
    // The extra parentheses keep the macro from taking the comma inside the braces as the start of
    // a second argument.
    EXPECT_TRUE((f.sink.grids["SUUsersEditGrid"].secret[{0, 1}]));
    EXPECT_EQ(f.sink.texts["SUPassword"], "secret");
    EXPECT_TRUE(f.sink.secretTexts["SUPassword"]);
    EXPECT_EQ(f.sink.texts["SUName"], "Grand Admin");
    EXPECT_TRUE(f.sink.enabled["SRSaveSpeedButton"]);
    // The password may reach the grid and its edit box, flagged secret in both, but never the
    // chat.
    for (const QByteArray &l : f.chat.lines)
        EXPECT_FALSE(l.contains("secret"));
}

TEST(ListTags, TourStartsAtItsFirstRoomInOrder)
{
    Fixture f;
    f.session.roomScriptReady = true;
    // The leave and go-to lines are sent only while connected, so the flag has to be set before
    // the tour starts.
    f.session.connected = true;
    f.line("[BEGIN TOUR]", {});
    f.line("[ADD TOURRM]", "Lobby");
    f.line("[ADD TOURRM]", "Garden");
    f.line("[END TOURRM]", {});
    EXPECT_TRUE(f.tags.tourActive());
    EXPECT_EQ(f.sink.tops["TourToolBand"], 17);
    // Media stopped before the leave and again by the reset; the view cleared.
    EXPECT_EQ(f.media.calls, (QStringList{"stop room media", "stop room media"}));
    EXPECT_TRUE(f.view.calls.contains("clear view"));
    EXPECT_TRUE(f.session.lastRoomName.isEmpty());
    // The leave event names the room, then me.
    EXPECT_EQ(f.c.scripts.calls, QList<QByteArray>{"room 6  Me"});
    EXPECT_FALSE(f.session.roomScriptReady);
    // The leave has to precede the request for the next room.
    EXPECT_EQ(f.sender.lines, (QList<QByteArray>{"[LEFT ROOM ]", "[GOTORMNAME]Lobby"}));
    EXPECT_EQ(f.chat.lines.back(), "Room 1 of 2");

    // A tour without rooms does nothing.
    Fixture g;
    g.line("[BEGIN TOUR]", {});
    g.line("[END TOURRM]", {});
    // The end line starts a tour only if rooms were gathered.
    EXPECT_FALSE(g.tags.tourActive());
    EXPECT_TRUE(g.sender.lines.isEmpty());
}

// The band steps through the rooms: past either end the index stays and the exact line says so;
// a step sends the leave and the next room's name, and logs where the tour is. Offline the view
// still resets and the line is logged, but nothing is sent.
TEST(ListTags, TourStepsForwardAndBackWithinItsRooms)
{
    Fixture f;
    f.session.connected = true;
    f.line("[BEGIN TOUR]", {});
    for (const char *room : {"Lobby", "Garden", "Attic"})
        f.line("[ADD TOURRM]", room);
    f.line("[END TOURRM]", {});
    // Drops what starting the tour sent, so the next check sees the step's lines alone.
    f.sender.lines.clear();
    f.tags.stepTour(false);
    EXPECT_EQ(f.chat.lines.back(), "You are already in the first room in the tour!");
    // The index counts from 1, so 1 is the first room and 3 the last of these three.
    EXPECT_EQ(f.tags.tourIndex(), 1);
    f.tags.stepTour(true);
    EXPECT_EQ(f.sender.lines, (QList<QByteArray>{"[LEFT ROOM ]", "[GOTORMNAME]Garden"}));
    EXPECT_EQ(f.chat.lines.back(), "Room 2 of 3");
    f.tags.stepTour(true);
    f.sender.lines.clear();
    f.tags.stepTour(true);
    EXPECT_EQ(f.chat.lines.back(), "You are already in the last room in the tour!");
    EXPECT_EQ(f.tags.tourIndex(), 3);
    EXPECT_TRUE(f.sender.lines.isEmpty());

    f.session.connected = false;
    // Emptied so that the clear view found below must come from the offline step.
    f.view.calls.clear();
    f.tags.stepTour(false);
    EXPECT_TRUE(f.sender.lines.isEmpty());
    EXPECT_TRUE(f.view.calls.contains("clear view"));
    // The index moves from 3 to 2 even though nothing was sent.
    EXPECT_EQ(f.chat.lines.back(), "Room 2 of 3");
}

TEST(ListTags, ModUsersFileIsWrittenWholeAtTheEnd)
{
    Fixture f;
    // 677 bytes is the size of one record, so the old file is as long as a list with a single
    // user.
    f.dir.write("modusers.dat", QByteArray(677, 'x'));
    f.line("[BEGINMUSRS]", {});
    f.line("[ADD MUSERS]", "BJ           12," + *lengthCodedField("Bobby") + "[a|b|c]rude");
    f.line("[ADD MUSERS]", "U            3," + *lengthCodedField("Cy") + "[||]");
    // Cut off here: the old file stands.
    EXPECT_EQ(f.dir.read("modusers.dat"), QByteArray(677, 'x'));
    f.line("[END MUSERS]", {});
    const QByteArray bytes = f.dir.read("modusers.dat");
    ASSERT_EQ(bytes.size(), 2 * 677);
    EXPECT_EQ(ModUserRec::fromBytes(bytes).name, "Bobby");
    // The second record starts at byte 677. Its empty part between the bracket and the first bar
    // is stored as one blank, not as an empty string.
    EXPECT_EQ(ModUserRec::fromBytes(bytes.mid(677)).hash1, " ");
    EXPECT_TRUE(f.sink.actions.contains("ReloadModeratedUsers"));
    EXPECT_TRUE(f.sink.enabled["SRMURefreshSpeedButton"]);

    // A list that a lost connection cut off is dropped; a later end line writes nothing.
    f.line("[BEGINMUSRS]", {});
    f.line("[ADD MUSERS]", "B            1,1z");
    // Forgets the list begun above. If it were kept, the end line would replace the two records on
    // disk with a single one.
    f.tags.dropPartialLists();
    f.line("[END MUSERS]", {});
    EXPECT_EQ(f.dir.read("modusers.dat").size(), 2 * 677);
}

TEST(ListTags, RulesNewsAndRequests)
{
    Fixture f;
    f.line("[BEGINRULES]", {});
    f.line("[ADDTORULES]", "Be kind");
    f.line("[END RULES ]", {});
    f.line("[BEGIN NEWS]", {});
    f.line("[END NEWS  ]", {});
    // Rule lines are indented by two blanks between their headings, and a news list without
    // entries still prints both of its headings.
    EXPECT_EQ(f.chat.lines, (QList<QByteArray>{"_Server Rules_", "  Be kind", "_End Of Server Rules_", "_Server News_",
                                               "_End Of Server News_"}));
    EXPECT_TRUE(f.tags.sendListRooms());
    // With the sender refusing, the request returns false and leaves an error in the chat, so the
    // caller need not report it again.
    f.sender.connected = false;
    EXPECT_FALSE(f.tags.sendListUsers());
    EXPECT_EQ(f.chat.lines.back(), "Error requesting user list.");
}

TEST(ListTags, EveryListRowIsInstalled)
{
    Fixture f;
    for (const char *tag :
         {"[BEGINRULES]", "[ADDTORULES]", "[END RULES ]", "[BEGIN NEWS]", "[ADD TONEWS]", "[END NEWS  ]", "[CLEARROOMS]",
          "[ADD A ROOM]", "[END ROOMS ]", "[CLEARUSERS]", "[ADD A USER]", "[END USERS ]", "[BEG SOUNDS]", "[ADDA SOUND]",
          "[END SOUNDS]", "[BEG MIDIS ]", "[ADD A MIDI]", "[END MIDIS ]", "[BEG TOURS ]", "[ADD TOURS ]", "[END TOURS ]",
          "[BEGIN TOUR]", "[ADD TOURRM]", "[END TOURRM]", "[BEGINSTAFF]", "[ADD STAFF ]", "[END STAFF ]", "[BEGINMUSRS]",
          "[ADD MUSERS]", "[END MUSERS]", "[BEGIN LOG ]", "[ADD TO LOG]", "[END LOG   ]", "[BEGINSLOGS]", "[ADDA SLOGS]",
          "[END SLOGS ]", "[BEGINMEDIA]", "[ADDA MEDIA]", "[END MEDIA ]"}) {
        // Must stop the test on failure: for an unknown tag tagRow returns kNoRow, which is no row
        // that hasHandler could be asked about.
        ASSERT_NE(tagRow(tag), kNoRow) << tag;
        EXPECT_TRUE(f.dispatcher.hasHandler(tagRow(tag))) << tag;
    }
}
