// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/room_def_tags.h"

#include "connection/paced_schedule.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/scripted_prompts.h"
#include "support/fakes/table_arrivals.h"
#include "support/temp_app_dir.h"
#include "test_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qo::connection;
using qo::test::RecordingChatLog;
using qo::test::RecordingSender;
using qo::test::TestServer;

namespace {

// What the tags set off, noted.
struct Actions : RoomDefActions {
    void loadRoom() override { ++loads; }
    void setSpotStateFromServer(int s, int v) override { serverStates.append({s, v}); }
    // The list is copied with toByteArray because a view does not own its bytes and may not
    // outlive the line it came from.
    void setSpotsLocally(QByteArrayView list) override { lists.append("spots " + list.toByteArray()); }
    void setSpotDelaysLocally(QByteArrayView list) override { lists.append("delays " + list.toByteArray()); }
    void clearUserSprite(int n, QByteArrayView user) override
    {
        lists.append("clear " + QByteArray::number(n) + " " + user.toByteArray());
    }
    void clearUserSprites(QByteArrayView user) override { lists.append("clear all " + user.toByteArray()); }
    void fillRoomEditor(const RoomEditFields &f) override { edit = f; }
    void placeLockIcons(LockIconPlaces p) override { icons.push_back(p); }

    int loads = 0;
    QList<std::pair<int, int>> serverStates;
    // Spot lists, delays and sprite clearing share this one list, so a test can check their order
    // relative to each other.
    QByteArrayList lists;
    RoomEditFields edit;
    std::vector<LockIconPlaces> icons;
};

// Keeps the status texts and ignores the gauge, which these tests do not look at.
struct Transfers : TransferDisplay {
    void setGauge(int, bool) override {}
    void setGaugeMaximum(int) override {}
    void setStatus(const QByteArray &text) override { status.append(text); }
    QList<QByteArray> status;
};

// The room media's calls as the tests read them: "wav <file>", "mid <file>", "wav|mid <requested>".
struct Fixture {
    // Members are built in the order written and destroyed in reverse, so the directory is there
    // before the objects below it and outlasts them.
    qo::test::TempAppDir dir;
    qo::test::ContextFixture c;
    qo::test::ScriptedPrompts prompts;
    Actions actions;
    Transfers transfers;
    RoomMediaState media;
    // The references are short names for parts of c, actions and transfers. They have to stay
    // below those members, since initialisation follows declaration order.
    SessionState &session = c.session;
    RoomUsers &users = c.users;
    RoomLocalState &local = c.local;
    RoomRec &room = c.room;
    qo::test::RecordingSender &sender = c.sender;
    qo::test::RecordingChatLog &chat = c.chat;
    qo::SettingsStore &settings = c.settings;
    qo::test::ManualTimers &timers = c.timers;
    int &loads = actions.loads;
    QList<std::pair<int, int>> &serverStates = actions.serverStates;
    std::vector<LockIconPlaces> &icons = actions.icons;
    QList<QByteArray> &status = transfers.status;
    LineDispatcher dispatcher{c.ctx};
    RoomDefTags tags{c.ctx, media, c.media, c.view, prompts, transfers, actions};
    qo::test::TableArrivals arrivals{users};

    Fixture()
    {
        // The space and the "#" matter: the sound tests expect the media folder to be named
        // My_Server__1.
        session.serverName = "My Server #1";
        // Without this call the dispatcher would not know these handlers, and the lines sent by
        // the tests would not reach them.
        tags.install(dispatcher);
    }
    int redraws() const { return c.view.redraws; }
    // What was played: "wav <file>" and "mid <file>".
    QStringList played() const
    {
        QStringList out;
        for (const QString &call : c.media.calls)
            if (call.startsWith("wav ") || call.startsWith("mid "))
                out.append(call);
        return out;
    }
    // The prefix "request " is 8 characters long, so mid(8) leaves the file name alone.
    QStringList requested() const
    {
        QStringList out;
        for (const QString &call : c.media.calls)
            if (call.startsWith("request "))
                out.append(call.mid(8));
        return out;
    }
    void line(const QByteArray &from, const QByteArray &tag, const QByteArray &payload = {})
    {
        dispatcher.processServerLine(TestServer::frame(from, tag, payload));
    }
    // The payload gives the user the ID "id-" plus the name, for example "id-Ann", which the
    // ignore list is matched against later.
    void enter(const QByteArray &name) { arrivals.add(EntryTag::UserInRoom, name, "1,id-" + name); }
};

// UID|Image|Number|Movie|MovieX|MovieY|LandingX|LandingY|LandingZ|Access|Max| then the web groups.
QByteArray headPayload(bool withWeb)
{
    QByteArray p = "room7|back.jpg|7|intro.avi|10|20|300|-1|2|5|24|";
    if (withWeb) {
        // Each web group has five fields, and its second is ten times the group's number, so a
        // value read from the wrong group shows: group 2 must give 20.
        for (int w = 1; w <= 4; ++w)
            p += "http://example.org/" + QByteArray::number(w) + "|" + QByteArray::number(w * 10) + "|1|2|3|";
    }
    // Twelve flags run straight into the script name.
    return p + "YNNNNNNNYNNYroom.pas|Owner|opw|upw|enter.wav|The | Room";
}

// The web groups sit between the occupant limit and the flags. Reading one form as the other would
// shift the flags and all that follows them, so both forms are checked against the same expected
// fields.
TEST(RoomDefHead, FieldsOfEveryForm)
{
    for (bool withWeb : {true, false}) {
        RoomRec r;
        RoomDefTags::storeHead(r, headPayload(withWeb), withWeb);
        SCOPED_TRACE(withWeb);
        EXPECT_EQ(r.uid(), "room7");
        EXPECT_EQ(r.image(), "back.jpg");
        EXPECT_EQ(r.number(), 7);
        EXPECT_EQ(r.movie(), "intro.avi");
        EXPECT_EQ(r.movieY(), 20);
        // Landing coordinates carry a sign, so -1 must come through unchanged.
        EXPECT_EQ(r.landingY(), -1);
        EXPECT_EQ(r.landingZ(), 2);
        EXPECT_EQ(r.accessLevel(), 5);
        EXPECT_EQ(r.maxOccupants(), 24);
        // The flag run is YNNNNNNNYNNY: its first, ninth and twelfth letters are the ones set.
        EXPECT_TRUE(r.flag(RoomFlag::Gate));
        EXPECT_FALSE(r.flag(RoomFlag::Jail));
        EXPECT_TRUE(r.flag(RoomFlag::Lockable));
        EXPECT_TRUE(r.flag(RoomFlag::Unlisted));
        EXPECT_EQ(r.script(), "room.pas");
        EXPECT_EQ(r.owner(), "Owner");
        EXPECT_EQ(r.ownerPassword(), "opw");
        EXPECT_EQ(r.userPassword(), "upw");
        EXPECT_EQ(r.enterSound(), "enter.wav");
        EXPECT_EQ(r.name(), "The | Room"); // the rest of the line
        EXPECT_EQ(r.webUrl(3), withWeb ? QByteArray("http://example.org/3") : QByteArray());
        EXPECT_EQ(r.webCoord(2, WebCoord::X), withWeb ? 20 : 0);
    }
}

TEST(RoomDefHead, ShortAndOverlongLinesAreSafe)
{
    RoomRec r;
    // With a single field the UID is still stored, and the missing flags read as not set.
    RoomDefTags::storeHead(r, "only", true);
    EXPECT_EQ(r.uid(), "only");
    EXPECT_FALSE(r.flag(RoomFlag::Gate));
    // After the number come eight empty fields, which brings the reader to the flags. The run has
    // just two letters, so the second sets Jail and nothing is left for the script name.
    RoomDefTags::storeHead(r, "u|" + QByteArray(500, 'x') + "|1|||||||||YY", false);
    EXPECT_EQ(r.image().size(), 35); // cut to the field's width
    EXPECT_TRUE(r.flag(RoomFlag::Jail));
    EXPECT_EQ(r.script(), "");
}

TEST(RoomDefHead, UncachedSendsExactlyOneRequestByTag)
{
    struct Case {
        const char *tag;
        const char *request;
        bool keepsUsers;
    };
    // A room update differs from an entry in that the people present stay listed and the chat says
    // so. The start tag without web groups also asks with a request tag of its own.
    for (const Case &c : {Case{"[RMUL START]", "[REQUESTRMD]room7", false},
                          Case{"[UPDATEROOM]", "[REQUESTRMD]room7", true},
                          Case{"[ROOM-START]", "[REQUEST RD]room7", false}}) {
        SCOPED_TRACE(c.tag);
        Fixture f;
        // One user is present beforehand, so that clearing the list and keeping it give different
        // counts.
        f.enter("Ann");
        f.room.setSpotByte(3, SpotByte::State, 9); // the last room's state must go
        f.line(" ", c.tag, headPayload(QByteArrayView(c.tag) != "[ROOM-START]"));
        EXPECT_EQ(f.sender.taken(), QList<QByteArray>{c.request});
        EXPECT_EQ(f.users.count(), c.keepsUsers ? 1 : 0);
        EXPECT_EQ(f.status, QList<QByteArray>{"Requesting Room Def"});
        // The head alone does not build the room; loading waits until the definition has arrived.
        EXPECT_EQ(f.loads, 0);
        EXPECT_EQ(f.room.spotByte(3, SpotByte::State), 0);
        EXPECT_EQ(f.room.name(), "The | Room");
        EXPECT_EQ(f.chat.lines.contains("Room Is Updating.."), c.keepsUsers);
    }
}

TEST(RoomDefHead, CachedLoadsWithoutRequest)
{
    Fixture f;
    RoomRec cached;
    cached.setUid("room7");
    // This name differs from the one in the head line, which shows below that the record came from
    // the file and was not merely filled from the head.
    cached.setName("From cache");
    ASSERT_TRUE(writeRoomCache(cached, nullptr, f.dir.file("Cache")));
    f.line(" ", "[RMUL START]", headPayload(true));
    EXPECT_TRUE(f.sender.taken().isEmpty());
    EXPECT_EQ(f.loads, 1);
    EXPECT_EQ(f.room.name(), "From cache");
}

// A file that is there but does not read back as a room record counts as missing: the definition
// is requested and the room is not loaded from it.
TEST(RoomDefHead, DamagedCacheIsRequestedAgain)
{
    Fixture f;
    f.dir.write("Cache/room7.qor", QByteArray(1000, 'x'));
    f.line(" ", "[RMUL START]", headPayload(true));
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[REQUESTRMD]room7"});
    EXPECT_EQ(f.loads, 0);
}

TEST(RoomDefParts, TablesAndCounts)
{
    RoomRec r;
    // Builds 16 x 16 = 256 prop names after the UID, each naming its own AV and place, so a name
    // stored one position off is noticed.
    QByteArray avs = "u1|";
    for (int av = 1; av <= 16; ++av)
        for (int p = 1; p <= 16; ++p)
            avs += "P" + QByteArray::number(av) + "_" + QByteArray::number(p) + "|";
    RoomDefTags::storePart(r, 1, avs + "12");
    EXPECT_EQ(r.uid(), "u1");
    EXPECT_EQ(r.roomAvPropId(16, 16), "P16_16");
    EXPECT_EQ(r.roomAvPropId(2, 1), "P2_1");
    EXPECT_EQ(r.avCount(), 12);
    // The same text as part 2 fills the upper AVs, so the list's AV 1 lands on 17. The number at
    // the end is the arrival AV here, where part 1 has the AV count.
    RoomDefTags::storePart(r, 2, avs + "7");
    EXPECT_EQ(r.roomAvPropId(17, 3), "P1_3");
    EXPECT_EQ(r.arrivalAv(), 7);

    // The last field counts even without a closing bar, and entries beyond the end of the line
    // read as empty.
    RoomDefTags::storePart(r, 3, "u2|a.htm|rm:Hall"); // no last "|"
    EXPECT_EQ(r.uid(), "u2");
    EXPECT_EQ(r.url(2), "rm:Hall");
    EXPECT_EQ(r.url(3), "");
    // A label takes eleven fields: text, visible, URL, X, Y, Z, size and four colour bytes, the
    // last being A. "Second" therefore starts label 2, and the line may end in the middle of it.
    RoomDefTags::storePart(r, 4, "u2|Hello|Y|3|100|-5|7|14|1|2|3|4|Second|N|");
    EXPECT_EQ(r.labelText(1), "Hello");
    EXPECT_EQ(r.labelByte(1, LabelByte::Visible), 1);
    EXPECT_EQ(r.labelByte(1, LabelByte::Url), 3);
    EXPECT_EQ(r.labelX(1), 100);
    EXPECT_EQ(r.labelY(1), -5);
    EXPECT_EQ(r.labelByte(1, LabelByte::Z), 7);
    EXPECT_EQ(r.labelByte(1, LabelByte::Size), 14);
    EXPECT_EQ(r.labelByte(1, LabelByte::A), 4);
    EXPECT_EQ(r.labelText(2), "Second");
    EXPECT_EQ(r.labelByte(2, LabelByte::Visible), 0);
    RoomDefTags::storePart(r, 5, "u2|one.png|two.png|");
    // Empty entries keep their place: two empty names come first, so the file is number 3.
    RoomDefTags::storePart(r, 6, "u2|||ding.wav|");
    EXPECT_EQ(r.imageName(2), "two.png");
    EXPECT_EQ(r.mediaName(3), "ding.wav");
}

// A spot line has the UID, fifteen fields for the spot, then 201 states (0 to 200) of ten values
// each. The caller's value goes into the very last field, so finding it there shows that the
// reader stayed in step through all 2010 state values.
QByteArray spotLine(int last)
{
    QByteArray p = "u9|Y|1|2|30|40|1|2|3|124|5|6|7|8|9|1000|";
    for (int s = 0; s <= 200; ++s)
        p += "11|1|2|0|3|4|5|-6|7|" + QByteArray::number(s == 200 ? last : 8) + "|";
    return p;
}

// The spot number is the tag's digits minus ten: 011 gives 1 and 074 gives 64. 010 and 075 would
// give 0 and 65, outside 1 to 64, and "0x1" is not taken as a number, so these three lines are
// ignored.
TEST(RoomDefParts, SpotTagDigitsAreSpotPlusTen)
{
    struct Case {
        const char *tag;
        int spot; // 0: ignored
    };
    for (const Case &c : {Case{"[RMULBIT011]", 1}, Case{"[RMULBIT074]", 64}, Case{"[RMULBIT010]", 0},
                          Case{"[RMULBIT075]", 0}, Case{"[RMULBIT0x1]", 0}}) {
        SCOPED_TRACE(c.tag);
        Fixture f;
        f.line(" ", c.tag, spotLine(99));
        // All 64 spots are looked at, so a spot written under the wrong number would fail the test
        // as well.
        for (int s = 1; s <= 64; ++s)
            EXPECT_EQ(f.room.spotRect(s).w, s == c.spot ? 30 : 0);
        if (c.spot) {
            const RoomRec &r = f.room;
            EXPECT_EQ(r.uid(), "u9");
            EXPECT_EQ(r.spotByte(c.spot, SpotByte::DontMove), 1);
            EXPECT_EQ(r.spotByte(c.spot, SpotByte::Kind), 124);
            EXPECT_EQ(r.spotByte(c.spot, SpotByte::UrlTarget), 9);
            EXPECT_EQ(r.spotWord(c.spot), 1000);
            EXPECT_EQ(r.stateWord(c.spot, 0, StateWord::Target), 11);
            EXPECT_EQ(r.stateCoord(c.spot, 5, StateCoord::ImageX), -6);
            EXPECT_EQ(r.stateCoord(c.spot, 200, StateCoord::ImageZ), 99);
            EXPECT_GE(f.redraws(), 1);
        }
    }
}

// Digits below 011 belong to the parts of the room itself. Taking ten from 001 would give a
// negative spot, so the spot records must stay all zero.
TEST(RoomDefParts, SixPartTagsDoNotFillASpot)
{
    Fixture f;
    f.line(" ", "[RMULBIT001]", "u|X|");
    for (int s = 1; s <= 64; ++s)
        EXPECT_EQ(f.room.spotBytes(s), QByteArray(kSpotRecSize, '\0'));
}

TEST(RoomDefEnd, WritesWholeRecordLoadsAndHoldsTheNextLine)
{
    Fixture f;
    f.line(" ", "[RMUL START]", headPayload(true));
    f.line(" ", "[RMULBIT003]", "room7|http://a/|");
    // A weak pointer watches the token without keeping it alive. Once the block ends, it expires
    // as soon as the last holder inside the program lets go.
    std::weak_ptr<void> held;
    {
        auto token = std::make_shared<int>(0);
        held = token;
        // The token travels with the end line; as long as something holds it, the next line has to
        // wait.
        f.dispatcher.processServerLine(TestServer::frame(" ", "[RMULBITEND]", "room7"), token);
    }
    const QString path = f.dir.file("Cache/room7.qor");
    QFileInfo info(path);
    ASSERT_TRUE(info.exists());
    EXPECT_EQ(info.size(), RoomRec::kSize);
    // The record contains the room's passwords as they were sent, so group and others get no
    // access to the file.
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    EXPECT_EQ(f.loads, 1);
    ASSERT_EQ(f.timers.pending(), 1u);
    // The hold lasts 200 ms: the token is still alive at 199 and released one millisecond later.
    f.timers.advance(199);
    EXPECT_FALSE(held.expired());
    f.timers.advance(1);
    EXPECT_TRUE(held.expired());
    auto back = readRoomCache("room7", nullptr, f.dir.file("Cache"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->userPassword(), "upw"); // kept as sent: the room editor uploads it back
    EXPECT_EQ(back->url(1), "http://a/");
    // The passwords are kept in the file but must not show up in the chat.
    for (const QByteArray &l : f.chat.lines)
        EXPECT_FALSE(l.contains("opw") || l.contains("upw"));

    // A second visit is served from the cache: no request.
    f.sender.taken();
    f.line(" ", "[RMUL START]", headPayload(true));
    EXPECT_TRUE(f.sender.taken().isEmpty());
    // The first load came from the end line, the second from the cache.
    EXPECT_EQ(f.loads, 2);
}

// The UID comes from the server and becomes a file name. "../evil" would lead out of the Cache
// folder, so nothing is written there or beside it, yet the room is still requested and loaded.
TEST(RoomDefEnd, RefusedUidWritesNothingButLoads)
{
    Fixture f;
    f.line(" ", "[RMUL START]", "../evil|x|1");
    EXPECT_EQ(f.sender.taken().size(), 1);
    // This end tag is sent with an empty payload, so the UID in question is the one stored from
    // the head.
    f.line(" ", "[RM-PARTEND]", "");
    EXPECT_FALSE(QFileInfo::exists(f.dir.file("evil.qor")));
    EXPECT_TRUE(QDir(f.dir.file("Cache")).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(f.loads, 1);
    EXPECT_FALSE(f.chat.lines.isEmpty());
}

// A cache that cannot be written (here a file where the folder should be) is reported and the room
// is built all the same; the next visit asks for the definition again.
TEST(RoomDefEnd, UnwritableCacheIsReportedAndTheRoomStillLoads)
{
    Fixture f;
    f.dir.write("Cache", "not a folder");
    f.line(" ", "[RMUL START]", headPayload(true));
    f.line(" ", "[RMULBITEND]", "room7");
    EXPECT_EQ(f.loads, 1);
    EXPECT_TRUE(std::any_of(f.chat.lines.begin(), f.chat.lines.end(),
                            [](const QByteArray &l) { return l.startsWith("Room def not cached: "); }));
    f.sender.taken();
    f.line(" ", "[RMUL START]", headPayload(true));
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[REQUESTRMD]room7"});
}

TEST(RoomDefState, SpotStateRange)
{
    struct Case {
        const char *payload;
        bool applied;
    };
    // The payload is spot, then state. Spots 1 to 52 and states 0 to 200 are accepted, a tighter
    // limit than the 64 spots a room record holds; text, a minus sign or a missing state drops the
    // line.
    for (const Case &c : {Case{"52,200", true}, Case{"1,0", true}, Case{"53,1", false}, Case{"52,201", false},
                          Case{"0,1", false}, Case{"5,x", false}, Case{"5,-1", false}, Case{"5", false}}) {
        SCOPED_TRACE(c.payload);
        Fixture f;
        f.line(" ", "[SPOT STATE]", c.payload);
        EXPECT_EQ(f.serverStates.size(), c.applied ? 1 : 0);
        // The view is redrawn once even when the values were refused.
        EXPECT_EQ(f.redraws(), 1);
    }
}

TEST(RoomDefState, Labels)
{
    Fixture f;
    // The order is label, R, G, B, A, Z, size.
    f.line(" ", "[LABELRGBAS]", "3,255,128,64,200,5,12");
    EXPECT_EQ(f.room.labelByte(3, LabelByte::R), 255);
    EXPECT_EQ(f.room.labelByte(3, LabelByte::G), 128);
    EXPECT_EQ(f.room.labelByte(3, LabelByte::B), 64);
    EXPECT_EQ(f.room.labelByte(3, LabelByte::A), 200);
    EXPECT_EQ(f.room.labelByte(3, LabelByte::Z), 5);
    EXPECT_EQ(f.room.labelByte(3, LabelByte::Size), 12);
    f.line(" ", "[LABELTEXT=]", "4|" + QByteArray(100, 'a'));
    // Text of 100 letters is cut to the 80 the label field holds.
    EXPECT_EQ(f.room.labelText(4).size(), 80);
    f.line(" ", "[LABEL XYZ=]", "4|10,-20,3");
    EXPECT_EQ(f.room.labelX(4), 10);
    EXPECT_EQ(f.room.labelY(4), -20);
    EXPECT_EQ(f.room.labelByte(4, LabelByte::Z), 3);
    // The form without Z moves the label and leaves the Z set by the line before.
    f.line(" ", "[LABEL XY =]", "4|7,8");
    EXPECT_EQ(f.room.labelX(4), 7);
    EXPECT_EQ(f.room.labelByte(4, LabelByte::Z), 3);
    f.line(" ", "[SHOW LABEL]", "4");
    EXPECT_EQ(f.room.labelByte(4, LabelByte::Visible), 1);
    f.line(" ", "[HIDE LABEL]", "4");
    EXPECT_EQ(f.room.labelByte(4, LabelByte::Visible), 0);
    f.line(" ", "[LABEL URL=]", "4|9");
    EXPECT_EQ(f.room.labelByte(4, LabelByte::Url), 9);
    // Comparing the whole record with this copy proves that a bad label number changes nothing at
    // all, not just that the label in question was spared. Labels run from 1 to 64.
    const RoomRec before = f.room;
    for (const char *p : {"65|x", "0|x", "x|y", "-1|x"})
        f.line(" ", "[LABELTEXT=]", p);
    f.line(" ", "[SHOW LABEL]", "65");
    EXPECT_TRUE(f.room == before);
}

TEST(RoomDefState, UserSprites)
{
    Fixture f;
    f.enter("Ann");
    // The sprite number is limited to 32, so 40 lands on index 31, since the arrays count from 0.
    // The missing Z becomes 0, and the count grows to the highest sprite set.
    f.line("Ann", "[SET BLOB# ]", "40,3@10,20");
    RoomUserRec &u = f.users[0];
    EXPECT_EQ(u.spriteX[31], 10);
    EXPECT_EQ(u.spriteY[31], 20);
    EXPECT_EQ(u.spriteZ[31], 0);
    EXPECT_EQ(u.spriteBlob[31], 3);
    EXPECT_EQ(u.spriteCount, 32);
    // In the list form an entry is number, picture, X, Y, Z. Picture 9 is lowered to 8 and 0
    // raised to 1.
    f.line("Ann", "[SETSPRITES]", "1,9,5,6,7|2,0,1,1,1||3,1,1,1,1|");
    EXPECT_EQ(u.spriteBlob[0], 8); // picture limited to 1..8
    EXPECT_EQ(u.spriteZ[0], 7);
    EXPECT_EQ(u.spriteBlob[1], 1);
    EXPECT_EQ(u.spriteBlob[2], 0); // the list ended at the empty entry
    f.line("Nobody", "[SETSPRITE#]", "1,1@1,1,1"); // not in the room: nothing to write

    // Ignoring goes by ID, not by name: this is the ID enter() gave Ann, so her next sprite line
    // has no effect.
    f.local.ignoreList.add("id-Ann", "", "");
    f.line("Ann", "[SET BLOB# ]", "5,2@1,1");
    EXPECT_EQ(u.spriteBlob[4], 0);
}

TEST(RoomDefState, RoomSprites)
{
    Fixture f;
    // Both numbers are limited here too: sprite 300 becomes 256 and picture 70 becomes 64. Unlike
    // the users' arrays, the room's entries are indexed by the sprite number itself.
    f.line(" ", "[SETRMSPRT#]", "300,70@1,2,3");
    const RoomSprite &s = f.local.sprites.entries[256];
    EXPECT_EQ(s.inUse, 1);
    EXPECT_EQ(s.blob, 64);
    EXPECT_EQ(s.z, 3);
    EXPECT_EQ(f.local.sprites.count, 256);
    f.line(" ", "[SETRMSPRTS]", "2,1,5,5,0|");
    f.line(" ", "[CLRRMBLOB#]", "2");
    EXPECT_EQ(f.local.sprites.entries[2].inUse, 0);
    // Clearing one sprite also moves it to X -100, besides taking it out of use.
    EXPECT_EQ(f.local.sprites.entries[2].x, -100);
    f.line(" ", "[CLRRMBLOB#]", "999"); // above the count: nothing
    // Clears all room sprites at once and sets the count back to 0, including entry 256 from the
    // first line.
    f.line(" ", "[CLEARRMBLB]");
    EXPECT_EQ(f.local.sprites.count, 0);
    EXPECT_EQ(f.local.sprites.entries[256].inUse, 0);
}

// Every line places the icons; the window hears of a change of place only.
TEST(RoomDefLock, IconsOnEveryLineAndTheLockSound)
{
    Fixture f;
    // With sounds off, the lock line adds just its own message to the chat.
    f.settings.setChecked(qo::Setting::PlayWavs, false);
    f.line("Bob", "[RMISLOCKED]");
    EXPECT_EQ(f.chat.lines, QList<QByteArray>{"Bob has locked the room."});
    ASSERT_EQ(f.icons.size(), 1u);
    // The first place is 387 while the room is locked, the second while it is lockable and open;
    // otherwise a place is -20.
    EXPECT_EQ(f.icons.back(), (LockIconPlaces{387, -20}));
    f.line(" ", "[PING      ]");
    // Any line recomputes the places, but they are unchanged here, so no second call is noted.
    EXPECT_EQ(f.icons.size(), 1u);
    f.line("Bob", "[RMUNLOCKED]");
    EXPECT_EQ(f.icons.back(), (LockIconPlaces{-20, -20})); // not lockable
    f.room.setFlag(RoomFlag::Lockable, true);
    // Setting the flag moves nothing by itself; the next line, whatever its tag, brings the new
    // places.
    f.line(" ", "[PING      ]");
    EXPECT_EQ(f.icons.back(), (LockIconPlaces{-20, 387}));
    EXPECT_EQ(f.icons.size(), 3u);

    f.settings.setChecked(qo::Setting::PlayWavs, true);
    f.dir.write("Sounds/lock.wav", "RIFF");
    f.line("Bob", "[RMISLOCKED]");
    // The lock sound is announced in the chat in the form of a command from the person who locked
    // the room.
    EXPECT_TRUE(f.chat.lines.contains("      Bob: ;PLAYWAV lock.wav"));
    EXPECT_EQ(f.played(), QStringList{"wav lock.wav"});
}

TEST(RoomDefSound, LookupAskAndDownload)
{
    Fixture f;
    f.dir.write("Media/My_Server__1/Ding.WAV", "RIFF");
    f.line(" ", "[PLAY SOUND]", "ding.wav"); // found without regard to case
    EXPECT_EQ(f.played(), QStringList{"wav Ding.WAV"});
    EXPECT_TRUE(f.media.lastWavFile.endsWith("Ding.WAV"));

    // A name that leads out of the media folder is neither looked up nor requested. The count of 1
    // is the sound played before.
    f.line(" ", "[PLAY SOUND]", "../Qo.ini");
    EXPECT_EQ(f.played().size(), 1);
    EXPECT_TRUE(f.requested().isEmpty());
    EXPECT_TRUE(f.chat.lines.back().startsWith("Refused"));

    // Ask and download both ticked: the answer decides.
    f.settings.setChecked(qo::Setting::DLWavs, true);
    // The answers are used in order: no for the first line, yes for the second.
    f.prompts.yesNo = {false, true};
    f.line(" ", "[PLAY SOUND]", "new.wav");
    EXPECT_EQ(f.prompts.asked, QStringList{"Do you want to download new.wav?"});
    EXPECT_TRUE(f.requested().isEmpty());
    f.line(" ", "[PLAY SOUND]", "new.wav");
    EXPECT_EQ(f.requested(), QStringList{"new.wav"});
    // The name is remembered when the request goes out, so the pending file is known while the
    // transfer runs.
    EXPECT_EQ(f.media.pendingWavFile, "new.wav");
    EXPECT_TRUE(f.chat.lines.contains("Requesting sound: new.wav"));

    // Without the question, the download box alone decides.
    f.settings.setChecked(qo::Setting::AskDLMidis, false);
    f.settings.setChecked(qo::Setting::DLMidis, true);
    f.line(" ", "[PLAY MIDI ]", "tune.mid");
    EXPECT_EQ(f.requested().back(), "tune.mid");
    EXPECT_EQ(f.media.pendingMidiFile, "tune.mid");
    f.settings.setChecked(qo::Setting::DLMidis, false);
    // Earlier requests are dropped from the record, so an empty list below speaks for tune2.mid
    // alone.
    f.c.media.calls.clear();
    f.line(" ", "[PLAY MIDI ]", "tune2.mid");
    EXPECT_TRUE(f.requested().isEmpty());
}

// The user changed rooms while the question was open: the answer is dropped.
struct MovingPrompts : qo::test::ScriptedPrompts {
    explicit MovingPrompts(RoomRec &r) : room(r) {}
    bool askYesNo(const QString &) override
    {
        // The room changes from inside the question, just as it could while a dialog is open and
        // lines keep arriving.
        room.setUid("b");
        return true;
    }
    RoomRec &room;
};

TEST(RoomDefSound, QuestionAcrossARoomChangeIsDropped)
{
    Fixture f;
    MovingPrompts prompts(f.room);
    // The fixture's own tags are tied to its scripted prompts, so a second set with a dispatcher
    // of its own is needed to use these.
    RoomDefTags tags(f.c.ctx, f.media, f.c.media, f.c.view, prompts, f.transfers, f.actions);
    LineDispatcher dispatcher{f.c.ctx};
    tags.install(dispatcher);
    // The UID before the question has to differ from the "b" set during it, or no change of room
    // could be noticed.
    f.room.setUid("a");
    dispatcher.processServerLine(TestServer::frame(" ", "[PLAY SOUND]", "x.wav"));
    EXPECT_TRUE(f.requested().isEmpty());
}

TEST(RoomDefSound, MidiStopsTheOneBefore)
{
    Fixture f;
    f.dir.write("Media/My_Server__1/a.mid", "MThd");
    f.line(" ", "[PLAY MIDI ]", "a.mid");
    EXPECT_FALSE(f.c.media.calls.contains("stop mid"));
    // Playing the same file again still stops it first. The exact list of calls checks that the
    // stop comes between the two starts.
    f.line(" ", "[PLAY MIDI ]", "a.mid");
    EXPECT_EQ(f.c.media.calls, (QStringList{"mid a.mid", "stop mid", "mid a.mid"}));
    EXPECT_TRUE(f.media.currentMidiFile.endsWith("a.mid"));
}

TEST(RoomDefMisc, ListsSpritesAndTheRoomEditor)
{
    Fixture f;
    f.enter("Ann");
    f.line(" ", "[SET SPOTS ]", "1,2|3,4|");
    f.line(" ", "[SETSPTDLAS]", "1,50|");
    f.line("Ann", "[CLEARBLOBS]");
    // Spot lists are passed on as received, closing bar included, while the sprite line carries no
    // payload and is applied to its sender.
    EXPECT_EQ(f.actions.lists, (QByteArrayList{"spots 1,2|3,4|", "delays 1,50|", "clear all Ann"}));
    EXPECT_EQ(f.redraws(), 3);
}

TEST(RoomDefMisc, RoomEditFieldsAndMediaFolderName)
{
    Fixture f;
    // The user password comes first and the owner's second, the reverse of the head line. The
    // third, fifth and sixth fields are empty here, and the room name is the seventh.
    f.line(" ", "[ROOM EDIT ]", "up|op||own|||Big Hall");
    const RoomEditFields &got = f.actions.edit;
    EXPECT_EQ(got.userPassword, "up");
    EXPECT_EQ(got.ownerPassword, "op");
    EXPECT_EQ(got.owner, "own");
    EXPECT_EQ(got.roomName, "Big Hall");
    // Each unsuitable character is replaced one for one, so the space and "#" next to each other
    // give two underscores.
    EXPECT_EQ(mediaFolderName("My Server #1"), "My_Server__1");
    EXPECT_EQ(mediaFolderName(""), "");
}

} // namespace
