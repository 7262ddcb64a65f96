// SPDX-License-Identifier: GPL-3.0-or-later
// My own AV: the announcement line, wearing macros, scanning the prop set, the room AV strip.
#include "room/own_av.h"

#include "avatars/prop_set_file.h"
#include "avatars/record_file.h"
#include "connection/room_reset.h"
#include "connection/staff_tags.h"
#include "support/fakes/context_fixture.h"
#include "support/temp_app_dir.h"

#include <QDir>
#include <gtest/gtest.h>

namespace qo::room {
namespace {

avatars::PropRec prop(QByteArrayView id, std::uint8_t red)
{
    avatars::PropRec p;
    p.setId(id);
    p.setPixel(1, 1, {red, 0, 0, 255});
    p.setDate("010101");
    return p;
}

struct Fixture {
    qo::test::TempAppDir dir;
    qo::test::ContextFixture c;
    connection::StaffState staff;
    avatars::AvMacros macros = avatars::blankAvMacros();
    QString setFile = QStringLiteral("set.vps");
    OwnAv av{c.ctx, staff, macros, setFile, c.view};
    connection::RoomUsers &users = c.users;
    connection::RoomRec &room = c.room;
    qo::test::RecordingSender &sender = c.sender;
    qo::test::RecordingChatLog &log = c.chat;

    Fixture()
    {
        QDir().mkpath(dir.file("Cache"));
        connection::prepareBlankAv(users.blankAv);
        users.setLastUserIndex(0);
        users.setMyUserIndex(0);
        users[0].av = users.blankAv;
        users[0].z = 63;
        c.session.connected = true;
    }
    QString cache(const char *id) const { return dir.file(QStringLiteral("Cache/%1.prp").arg(QLatin1String(id))); }
    void cacheProp(const avatars::PropRec &p) { ASSERT_TRUE(avatars::writePropFile(cache(p.id().constData()), p, nullptr)); }
};

// ManualTimers' today, 2 January 2026.
constexpr char kToday[] = "020126";

TEST(OwnAv, FlagLetters)
{
    struct Case {
        bool flip, upside, small;
        char letter;
    };
    const Case cases[] = {{false, false, false, 'N'}, {true, false, false, 'Y'}, {false, true, false, 'U'},
                          {true, true, false, 'T'},   {false, true, true, 'u'},  {true, true, true, 't'},
                          {false, false, true, 'n'},  {true, false, true, 'y'}};
    for (const Case &c : cases) {
        connection::RoomUserRec u;
        u.flip = c.flip;
        u.upsideDown = c.upside;
        u.small = c.small;
        EXPECT_EQ(OwnAv::flagLetter(u), c.letter);
    }
}

TEST(OwnAv, AnnouncementRefreshesTheCacheAndListsEveryId)
{
    Fixture f;
    f.cacheProp(prop("AAA", 10));
    connection::RoomUserRec &me = f.users[0];
    me.av.props[0] = prop("AAA", 99); // the cached copy wins
    me.av.props[1] = avatars::PropRec();
    me.av.props[2] = prop("CCC", 3);
    me.av.frameCount = 3;
    me.z = 5;
    f.av.localAvChanged = true;
    f.av.sendAvChange();
    // The empty ID is no prop: not announced, and no "Cache/.prp" is looked for or written.
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[MYAVFRAMES]N005AAA|CCC|"});
    EXPECT_FALSE(f.av.localAvChanged);
    EXPECT_EQ(me.av.props[0].pixel(1, 1).r, 10);
    EXPECT_EQ(avatars::readPropFile(f.cache("AAA"), nullptr)->date(), QByteArray(kToday));
    EXPECT_EQ(f.av.myPropIds(), QByteArray("AAA|CCC|"));
    EXPECT_FALSE(QFileInfo::exists(f.dir.file("Cache/.prp")));
    me.av.frameCount = 0;
    f.av.sendAvChange();
    EXPECT_TRUE(f.sender.taken().isEmpty());
    EXPECT_EQ(f.av.myPropIds(), QByteArray());
}

// My slot before any room reset: props without an ID. Nothing is announced for them.
TEST(OwnAv, AnAvOfEmptyIdsIsNotAnnounced)
{
    Fixture f;
    connection::RoomUserRec &me = f.users[0];
    me.av.props[0] = avatars::PropRec();
    me.av.frameCount = 1;
    f.av.sendAvChange();
    EXPECT_TRUE(f.sender.taken().isEmpty());
    // A macro naming no prop wears the blank one and writes no file for it.
    f.macros[0].setPropId(1, "");
    f.macros[0].setPropCount(1);
    f.av.wearAvMacroSlot(1);
    EXPECT_EQ(me.av.props[0].id(), QByteArray("0000000000000000"));
    EXPECT_FALSE(QFileInfo::exists(f.dir.file("Cache/.prp")));
    EXPECT_TRUE(f.log.lines.isEmpty());
}

TEST(OwnAv, WearingAMacroReadsCacheThenSetAndAnnouncesOnce)
{
    Fixture f;
    f.cacheProp(prop("CACHED", 1));
    avatars::PropSetFile set(f.dir.file("set.vps"));
    ASSERT_TRUE(set.create(prop("INSET", 2)));
    avatars::AvMacroRec &m = f.macros[2];
    m.setPropId(1, "CACHED");
    m.setPropId(2, "INSET");
    m.setPropId(3, "NOWHERE");
    m.setPropId(4, "0000000000000000");
    m.setPropId(5, "../escape");
    m.setPropCount(5);
    connection::RoomUserRec &me = f.users[0];
    for (int k = 0; k < 5; ++k)
        me.av.props[k] = prop("OLD", 50);
    f.av.wearAvMacroSlot(3);
    EXPECT_EQ(me.av.frameCount, 5);
    EXPECT_EQ(me.av.props[0].pixel(1, 1).r, 1);
    EXPECT_EQ(me.av.props[1].pixel(1, 1).r, 2);
    // Found nowhere: the blank prop, never the old one under the new list.
    EXPECT_EQ(me.av.props[2].id(), QByteArray("0000000000000000"));
    EXPECT_EQ(me.av.props[2].pixel(1, 1).r, 0);
    EXPECT_EQ(me.av.props[4].id(), QByteArray("0000000000000000"));
    EXPECT_TRUE(QFileInfo::exists(f.cache("INSET"))); // written from the set, dated today
    EXPECT_EQ(avatars::readPropFile(f.cache("INSET"), nullptr)->date(), QByteArray(kToday));
    EXPECT_FALSE(QFileInfo::exists(f.dir.file("escape.prp")));
    const QList<QByteArray> lines = f.sender.taken();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("[MYAVFRAMES]N063CACHED|INSET|"));
    EXPECT_TRUE(f.log.lines.contains("Prop NOWHERE.prp not in cache or active prop set."));
    EXPECT_FALSE(f.log.lines.contains("Prop 0000000000000000.prp not in cache or active prop set."));
    EXPECT_TRUE(f.log.lines.contains("Prop ID refused as a file name: ../escape"));
    EXPECT_EQ(f.c.view.redraws, 1);

    f.log.lines.clear();
    f.staff.iAmPinned = true;
    f.av.wearAvMacroSlot(3);
    EXPECT_EQ(f.log.lines, QList<QByteArray>{"You Are Pinned - Unable To Change Props."});
    EXPECT_TRUE(f.sender.taken().isEmpty());
}

TEST(OwnAv, ScanFindsPropsInTheSet)
{
    Fixture f;
    avatars::PropSetFile set(f.dir.file("set.vps"));
    ASSERT_TRUE(set.create(prop("INSET", 7)));
    connection::RoomUserRec &me = f.users[0];
    me.av.props[0] = prop("INSET", 0);
    me.av.props[1] = prop("GONE", 0);
    me.av.frameCount = 2;
    f.av.scanForMissingProps();
    EXPECT_EQ(f.log.lines, (QList<QByteArray>{"Scanning For 2 Props.", "Prop INSET.prp Found in prop set.",
                                               "Prop GONE.prp not in active prop set.", "Done Scanning For Props."}));
    EXPECT_EQ(me.av.props[0].pixel(1, 1).r, 7);
    EXPECT_EQ(f.sender.taken().size(), 1);
}

TEST(OwnAv, RoomAvStripZonesWrapAround)
{
    Fixture f;
    f.room.setAvCount(5);
    for (int av = 1; av <= 5; ++av)
        f.room.setRoomAvPropId(av, 1, "P" + QByteArray::number(av));
    f.room.setRoomAvPropId(5, 3, "P5B");
    f.av.roomAvStripPressed(20); // previous from 0: the last
    EXPECT_EQ(f.av.roomAvIndex, 5);
    EXPECT_EQ(f.sender.taken(), (QList<QByteArray>{"[NAKED     ]", "[RMAVFRAME#]1,P5", "[RMAVFRAME#]3,P5B"}));
    EXPECT_TRUE(f.av.localAvChanged);
    f.av.roomAvStripPressed(50); // next on 5: 1
    EXPECT_EQ(f.av.roomAvIndex, 1);
    f.av.roomAvStripPressed(20); // previous on 1: 5
    EXPECT_EQ(f.av.roomAvIndex, 5);
    f.av.roomAvStripPressed(3);
    EXPECT_EQ(f.av.roomAvIndex, 1);
    f.av.roomAvStripPressed(70);
    EXPECT_EQ(f.av.roomAvIndex, 5);
    f.sender.taken();
    f.room.setAvCount(0); // a room without AVs: nothing sent, not even "[NAKED     ]"
    f.av.roomAvStripPressed(50);
    EXPECT_TRUE(f.sender.taken().isEmpty());

    // Pinned as the staff tags keep it: refused with the message, nothing sent.
    f.room.setAvCount(5);
    f.log.lines.clear();
    f.staff.iAmPinned = true;
    f.av.roomAvStripPressed(50);
    EXPECT_TRUE(f.sender.taken().isEmpty());
    EXPECT_EQ(f.log.lines, QList<QByteArray>{"You Are Pinned - Unable To Change Props."});
}

// The save button appends my worn props to the active set; a set that cannot be written says so
// and is never reported as saved.
TEST(OwnAv, TheSaveButtonPutsMyPropsIntoTheActiveSet)
{
    Fixture f;
    avatars::PropSetFile set(f.dir.file("set.vps"));
    ASSERT_TRUE(set.create(prop("FIRST", 1)));
    connection::RoomUserRec &me = f.users[0];
    me.av.props[0] = prop("MINE1", 4);
    me.av.props[1] = prop("MINE2", 5);
    me.av.frameCount = 2;
    f.room.setAvCount(2);
    f.av.roomAvStripPressed(40);
    EXPECT_TRUE(f.sender.taken().isEmpty()); // saving sends no "[NAKED     ]"
    EXPECT_EQ(f.log.lines, QList<QByteArray>{"AV Saved To Prop Set."});
    ASSERT_TRUE(set.findById("MINE2"));
    EXPECT_EQ(set.findById("MINE2")->first, 2);

    f.log.lines.clear();
    f.setFile = QStringLiteral("no/such/folder/set.vps");
    f.av.roomAvStripPressed(32);
    ASSERT_EQ(f.log.lines.size(), 1);
    EXPECT_TRUE(f.log.lines[0].startsWith("Error saving AV to prop set: "));
}

// Taking every prop off: my slot 1 the blank prop and nothing worn, so what I put on next takes
// slot 1; "[NAKED     ]" while connected; refused while pinned.
TEST(OwnAv, GoingNakedTakesEveryPropOffUnlessPinned)
{
    Fixture f;
    connection::RoomUserRec &me = f.users[0];
    me.av.props[0] = prop("HAT", 9);
    me.av.props[1] = prop("COAT", 9);
    me.av.frameCount = 2;
    me.flip = 1;
    f.av.myPropCount = 3;
    f.staff.iAmPinned = true;
    f.av.goNaked();
    EXPECT_EQ(f.log.lines, QList<QByteArray>{"You Are Pinned - Unable To Remove Props."});
    EXPECT_EQ(me.av.frameCount, 2);
    EXPECT_EQ(f.av.myPropCount, 3);
    EXPECT_TRUE(f.sender.taken().isEmpty());

    f.staff.iAmPinned = false;
    f.av.goNaked();
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[NAKED     ]"});
    EXPECT_TRUE(f.av.localAvChanged);
    EXPECT_EQ(me.av.frameCount, 0);
    EXPECT_EQ(me.flip, 0);
    EXPECT_EQ(f.av.myPropCount, 1) << "the next prop goes into slot 1";
    EXPECT_EQ(me.av.props[0].id(), QByteArray("0000000000000000"));
    EXPECT_EQ(me.av.props[0].pixel(1, 1).a, 0);
    EXPECT_EQ(me.av.props[0].anchor(avatars::Anchor::NameY), 80);
    f.av.sendAvChange(); // nothing worn: nothing to announce
    EXPECT_TRUE(f.sender.taken().isEmpty());

    f.c.session.connected = false; // offline: the record changes, nothing is sent
    me.av.frameCount = 1;
    f.av.goNaked();
    EXPECT_EQ(me.av.frameCount, 0);
    EXPECT_TRUE(f.sender.taken().isEmpty());
}

} // namespace
} // namespace qo::room

#include "room/ui/room_av_strip.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

namespace qo::room {
namespace {

// A press reaches my own AV only while the strip is shown.
TEST(RoomAvStrip, AHiddenStripTakesNoPress)
{
    Fixture f;
    f.room.setAvCount(2);
    f.room.setRoomAvPropId(1, 1, "P1");
    QLabel label;
    RoomAvStrip strip(&label, f.av);
    auto press = [&label](int x) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, 4), label.mapToGlobal(QPointF(x, 4)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&label, &e);
    };
    strip.setShown(false);
    press(3);
    EXPECT_TRUE(f.sender.taken().isEmpty());
    strip.setShown(true);
    press(3);
    EXPECT_EQ(f.sender.taken(), (QList<QByteArray>{"[NAKED     ]", "[RMAVFRAME#]1,P1"}));
}

} // namespace
} // namespace qo::room
