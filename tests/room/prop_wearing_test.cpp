// SPDX-License-Identifier: GPL-3.0-or-later
// The props window's operations on my AV and the sets, on a fake clock: the lines of wearing,
// adding and taking off and their order, the seventeenth prop, pinned refusals, waiting for a
// pending wear, the cache copy, storing, exchanging, inserting and deleting with two views of one
// file; and named AVs saved and worn.
#include "room/prop_wearing.h"

#include "avatars/prop_matrix.h"
#include "avatars/prop_set_file.h"
#include "avatars/record_file.h"
#include "connection/room_reset.h"
#include "connection/staff_tags.h"
#include "room/own_av.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/scripted_prompts.h"
#include "support/temp_app_dir.h"

#include <QDir>
#include <gtest/gtest.h>

namespace qo::room {
namespace {

// The fixed date lets a test tell an untouched record from one that was dated again when it was
// copied to the cache.
avatars::PropRec prop(const QByteArray &id, std::uint8_t red = 1)
{
    avatars::PropRec p;
    p.setId(id);
    p.setPixel(1, 1, {red, 0, 0, 255});
    p.setDate("010101");
    return p;
}

// Reads the ids in file order. The result of read() is dereferenced unchecked, so every record up
// to count() must be readable.
QByteArrayList idsOf(const avatars::PropSetFile &set)
{
    QByteArrayList out;
    for (int i = 0; i < set.count(); ++i)
        out << set.read(i)->id();
    return out;
}

// Members are built in the order they are declared, and the later ones are handed the earlier
// ones: own needs staff, macros and setFile, sets needs setFile, and wearing needs own, sets and
// prompts. Keep that order when adding a member. The set member opens the same file name as
// setFile, so tests can check on disk what the operations wrote.
struct Fixture {
    qo::test::TempAppDir dir;
    qo::test::ContextFixture c;
    connection::StaffState staff;
    avatars::AvMacros macros = avatars::blankAvMacros();
    QString setFile = QStringLiteral("set.vps");
    OwnAv own{c.ctx, staff, macros, setFile, c.view};
    avatars::PropMatrix sets{setFile, c.settings, c.chat};
    qo::test::ScriptedPrompts prompts;
    PropWearing wearing{c.ctx, staff, own, sets, c.view, prompts};
    avatars::PropSetFile set{dir.file("set.vps")};

    // Writes records S0 to S(records - 1), so an id's number is also its index until a test
    // reorders the set. S0 is created in any case, so the set has at least one record.
    explicit Fixture(int records = 20)
    {
        QDir().mkpath(dir.file("Cache"));
        connection::prepareBlankAv(c.users.blankAv);
        c.users.setLastUserIndex(0);
        c.users.setMyUserIndex(0);
        c.users[0].av = c.users.blankAv;
        c.session.connected = true;
        EXPECT_TRUE(set.create(prop("S0")));
        for (int i = 1; i < records; ++i)
            EXPECT_TRUE(set.append(prop("S" + QByteArray::number(i))));
        avatars::PropSetFile(dir.file("Default Prop Set.vps")).create(prop("D0"));
        // The set files have to be on disk before open(). firstProp() then puts the view at the
        // start, so that cell numbers equal record indexes.
        sets.open();
        sets.firstProp();
    }
    connection::RoomUserRec &me() { return c.users[0]; }
    // Cells lie 57 pixels apart, ten to a row, and the 5 moves the point inside the cell. Cell 18
    // is column 8, row 1, at (461, 62). The cell counts from the first one shown, not from the
    // start of the set.
    void select(int cell)
    {
        sets.pointAt({(cell % 10) * 57 + 5, (cell / 10) * 57 + 5});
    }
    // Changes only the AV record. own.myPropCount stays as it was, so a test that depends on it
    // sets it itself, and slots past the new frame count keep their old props.
    void wear(const QList<QByteArray> &ids)
    {
        me().av.frameCount = int(ids.size());
        for (int i = 0; i < ids.size(); ++i)
            me().av.props[std::size_t(i)] = prop(ids[i]);
    }
};

TEST(PropWearing, WearingSendsTheNakedLineThenAfterTwoPausesMyAvWithThatPropAlone)
{
    Fixture f;
    f.wear({"A", "B", "C", "D", "E"});
    // The count runs one ahead of the props worn, five here, as it names the slot for the next
    // prop.
    f.own.myPropCount = 6;
    f.select(3);
    f.wearing.wearSelected();
    // The line and the emptied AV come at once, before any timer has run.
    EXPECT_EQ(f.c.sender.taken(), QList<QByteArray>{"[NAKED PROP]"});
    EXPECT_EQ(f.me().av.frameCount, 0);
    EXPECT_TRUE(f.own.localAvChanged);
    // The first pause puts the prop on locally and writes the cache copy but sends nothing; the
    // announcement belongs to the second.
    f.c.timers.advance(333);
    EXPECT_TRUE(f.c.sender.taken().isEmpty());
    EXPECT_EQ(f.me().av.frameCount, 1);
    EXPECT_EQ(f.me().av.props[0].id(), QByteArray("S3"));
    // The cache copy is dated today; my slot keeps the record's date until the announcement.
    EXPECT_EQ(avatars::readPropFile(f.dir.file("Cache/S3.prp"), nullptr)->date(), QByteArray("020126"));
    EXPECT_EQ(f.me().av.props[0].date(), QByteArray("010101"));
    f.c.timers.advance(333);
    EXPECT_EQ(f.c.sender.taken(), QList<QByteArray>{"[MYAVFRAMES]N000S3|"});
    EXPECT_EQ(f.own.myPropCount, 2);
    EXPECT_FALSE(f.wearing.wearPending());

    // Disconnected: no naked line, the AV still changes.
    f.c.session.connected = false;
    f.wearing.wearSelected();
    f.c.timers.runAll();
    EXPECT_FALSE(f.c.sender.taken().contains("[NAKED PROP]"));
    EXPECT_EQ(f.me().av.props[0].id(), QByteArray("S3"));
}

TEST(PropWearing, AddingFillsSixteenSlotsThenTheSeventeenthReplacesTheLast)
{
    Fixture f;
    f.wear({});
    for (int i = 0; i < 17; ++i) {
        f.select(i);
        f.wearing.addSelected();
        // Each add has to finish before the next one, so that its prop is in place and announced.
        f.c.timers.runAll();
    }
    // The count stops at 16 instead of moving on to 17. S15 therefore went into index 15, and S16
    // took the same slot and replaced it.
    EXPECT_EQ(f.own.myPropCount, 16);
    EXPECT_EQ(f.me().av.frameCount, 16);
    EXPECT_EQ(f.me().av.props[15].id(), QByteArray("S16"));
    EXPECT_EQ(f.me().av.props[14].id(), QByteArray("S14"));
    const QList<QByteArray> lines = f.c.sender.taken();
    ASSERT_EQ(lines.size(), 17); // only announcements
    EXPECT_TRUE(lines.last().endsWith("S14|S16|"));
    // The limit message guards a count the routine never reaches.
    f.own.myPropCount = 17;
    f.wearing.addSelected();
    EXPECT_EQ(f.c.chat.lines.last(), QByteArray("You are already wearing 17 props."));
}

TEST(PropWearing, PinnedRefusesWearAddAndNakedButNotTheSetOperations)
{
    Fixture f;
    f.staff.iAmPinned = true;
    f.wear({"A"});
    f.select(2);
    f.wearing.wearSelected();
    f.wearing.addSelected();
    f.wearing.getNaked();
    // Running the timers shows that the refused calls left no delayed line behind either.
    f.c.timers.runAll();
    EXPECT_TRUE(f.c.sender.taken().isEmpty());
    EXPECT_EQ(f.c.chat.lines,
              (QList<QByteArray>{"You Are Pinned - Unable To Change Props.", "You Are Pinned - Unable To Change Props.",
                                 "You Are Pinned - Unable To Remove Props."}));
    // Cell 2 is still selected, so S2 changes places with S1 even while pinned.
    f.wearing.swapLeft();
    EXPECT_EQ(idsOf(f.set).mid(0, 3), (QByteArrayList{"S0", "S2", "S1"}));
}

TEST(PropWearing, NakedSendsOnlyItsLineAndWaitsForAPendingWear)
{
    Fixture f;
    f.wear({"A", "B"});
    f.wearing.getNaked();
    EXPECT_EQ(f.c.sender.taken(), QList<QByteArray>{"[NAKED     ]"});
    EXPECT_EQ(f.me().av.frameCount, 0);
    EXPECT_EQ(f.own.myPropCount, 1);

    f.select(1);
    f.wearing.wearSelected();
    // If it ran at once, the pending wear would still put S1 on afterwards and undo it.
    f.wearing.getNaked(); // asked for during the wear: runs after its announcement
    f.c.timers.runAll();
    EXPECT_EQ(f.c.sender.taken(), (QList<QByteArray>{"[NAKED PROP]", "[MYAVFRAMES]N000S1|", "[NAKED     ]"}));
}

TEST(PropWearing, APropIdRefusedAsAFileNameSkipsTheCacheWithAChatLine)
{
    Fixture f;
    ASSERT_TRUE(f.set.append(prop("../evil")));
    f.sets.lastProp();
    // The selected cell is relative to the top of the view, so the index of the last record is
    // reduced by top.
    f.sets.selCell = f.sets.last - f.sets.top;
    f.wearing.addSelected();
    f.c.timers.runAll();
    EXPECT_TRUE(f.c.chat.lines.contains("Prop ID refused as a file name: ../evil"));
    // Joined to the Cache folder, the id would have led to this file one level up.
    EXPECT_FALSE(QFileInfo::exists(f.dir.file("evil.prp")));
    // Only the cache copy is refused; the prop is worn all the same.
    EXPECT_EQ(f.me().av.props[0].id(), QByteArray("../evil"));
}

TEST(PropWearing, StoringExchangingAndInsertingKeepTheOrderAndBothViewsCounts)
{
    Fixture f(12);
    ASSERT_TRUE(f.sets.loadSet2(QStringLiteral("set.vps"))); // both views of one file
    // Naked: nothing written, the matrix still at the end.
    f.wear({});
    f.sets.firstProp();
    EXPECT_FALSE(f.wearing.putProp());
    EXPECT_EQ(f.set.count(), 12);
    f.wear({"P1", "P2", "P3"});
    EXPECT_TRUE(f.wearing.putProp());
    // last is the index of the last record: 12 + 3 records give 14. Both views show the same file,
    // so both have to move.
    EXPECT_EQ(f.sets.last, 14);
    EXPECT_EQ(f.sets.last2, 14);
    EXPECT_EQ(idsOf(f.set).mid(12), (QByteArrayList{"P1", "P2", "P3"}));

    f.sets.firstProp();
    f.select(0);
    f.wearing.swapLeft(); // the first prop: nothing
    f.select(5);
    // S5 changes places with S4. The selection stays on cell 5, which now holds S4, so the
    // swapRight() that follows moves S4 past S6 and does not bring S5 back.
    f.wearing.swapLeft();
    EXPECT_EQ(idsOf(f.set).mid(3, 4), (QByteArrayList{"S3", "S5", "S4", "S6"}));
    f.wearing.swapRight();
    EXPECT_EQ(idsOf(f.set).mid(3, 4), (QByteArrayList{"S3", "S5", "S6", "S4"}));

    f.select(10);
    // The worn props go in front of the selected record in the order they are worn, and S10 moves
    // from index 10 to 13.
    f.wearing.insertProps();
    EXPECT_EQ(idsOf(f.set).mid(9, 5), (QByteArrayList{"S9", "P1", "P2", "P3", "S10"}));
    EXPECT_EQ(f.sets.last, 17);
    EXPECT_EQ(f.sets.last2, 17);
    // The first empty cell appends.
    f.select(18);
    f.wearing.insertProps();
    EXPECT_EQ(f.set.count(), 21);
    EXPECT_EQ(idsOf(f.set).last(), QByteArray("P3"));
}

TEST(PropWearing, DeletingAsksAndLowersTheOtherViewOnlyAfterARealDelete)
{
    Fixture f(3);
    ASSERT_TRUE(f.sets.loadSet2(QStringLiteral("set.vps")));
    f.select(1);
    // The answer is no, so neither the file nor either view's count may change.
    f.prompts.yesNo = {false};
    f.wearing.deleteProp();
    EXPECT_EQ(f.prompts.asked, QStringList{"Are you sure you want to delete the prop?"});
    EXPECT_EQ(f.set.count(), 3);
    EXPECT_EQ(f.sets.last2, 2);
    // Cell 1 is still selected, so this removes S1.
    f.prompts.yesNo = {true};
    f.wearing.deleteProp();
    EXPECT_EQ(idsOf(f.set), (QByteArrayList{"S0", "S2"}));
    EXPECT_EQ(f.sets.last, 1);
    EXPECT_EQ(f.sets.last2, 1);
    // The last record stays, with the information message.
    f.select(0);
    // The first call leaves one record. The second finds just that one and gives the message
    // instead of deleting it.
    f.prompts.yesNo = {true, true};
    f.wearing.deleteProp();
    f.wearing.deleteProp();
    EXPECT_EQ(f.set.count(), 1);
    EXPECT_EQ(f.prompts.messages, QStringList{"There is only one Prop in this Prop Set, it can not be deleted."});
    EXPECT_EQ(f.sets.last2, 0);
}

TEST(PropWearing, TheStripWearsAddsAndItsIconsCopyDeleteAndMove)
{
    Fixture f(3);
    avatars::PropSetFile second(f.dir.file("Two.vps"));
    ASSERT_TRUE(second.create(prop("T0")));
    for (int i = 1; i < 20; ++i)
        ASSERT_TRUE(second.append(prop("T" + QByteArray::number(i))));
    ASSERT_TRUE(f.sets.loadSet2(QStringLiteral("Two.vps")));
    // Images are numbered from 1, so 4 is record T3 and 2 is T1. The flag chooses between wearing
    // alone (true) and adding to what is worn (false).
    f.wearing.stripPressed(4, true);
    f.c.timers.runAll();
    EXPECT_EQ(f.c.sender.taken(), (QList<QByteArray>{"[NAKED PROP]", "[MYAVFRAMES]N000T3|"}));
    f.wearing.stripPressed(2, false);
    f.c.timers.runAll();
    EXPECT_EQ(f.c.sender.taken(), (QList<QByteArray>{"[MYAVFRAMES]N000T3|T1|"}));

    // The position divided by 15 gives an icon number, and each image has three icons. The number
    // divided by 3 gives the image, and the remainder the action: 0 copies, 1 deletes, 2 moves
    // right. So 530 is icon 35, image index 11, remainder 2.
    f.wearing.stripIconReleased(0); // copy T0 to the active set
    EXPECT_EQ(idsOf(f.set).last(), QByteArray("T0"));
    EXPECT_EQ(f.sets.last, 3);
    f.wearing.stripIconReleased(530); // number 35: the twelfth image's prop moves right
    EXPECT_EQ(idsOf(second).mid(11, 2), (QByteArrayList{"T12", "T11"}));
    f.prompts.yesNo = {true};
    f.wearing.stripIconReleased(22 * 15); // number 22: the eighth image's (record 7) delete
    EXPECT_EQ(second.count(), 19);
    EXPECT_EQ(idsOf(second)[7], QByteArray("T8"));
    // After the deletion the strip starts one record before the deleted place.
    EXPECT_EQ(f.sets.top2, 6);
}

TEST(OwnAvNamedMacros, SavedThenWornRoundTripsAndAPropFoundNowhereIsTheBlankOne)
{
    Fixture f;
    // S4 is in the active set and GONE is nowhere, so wearing the saved AV takes both outcomes of
    // the search.
    f.wear({"S4", "GONE"});
    ASSERT_TRUE(f.own.saveNamedAvMacro(QStringLiteral("party")));
    EXPECT_EQ(QFileInfo(f.dir.file("avdefs/party.avd")).size(), 532);
    // A different AV in between proves that what is worn next came from the file.
    f.wear({"X"});
    f.c.settings.setChecked(Setting::RunInDebugMode, true);
    f.own.wearNamedAvMacro(QStringLiteral("party"));
    EXPECT_EQ(f.me().av.frameCount, 2);
    EXPECT_EQ(f.me().av.props[0].id(), QByteArray("S4"));
    // The blank prop keeps the lost one's slot: the frame count stays 2 and the blank id is
    // announced too.
    EXPECT_EQ(f.me().av.props[1].id(), QByteArray("0000000000000000"));
    // The search goes to the cache first and then to the active set; debug mode reports each step.
    EXPECT_EQ(f.c.chat.lines, (QList<QByteArray>{"Not Found in cache", "set.vps Found.", "Found in prop set",
                                                 "Not Found in cache", "set.vps Found.",
                                                 "Prop GONE.prp not in cache or active prop set."}));
    EXPECT_EQ(f.c.sender.taken(), (QList<QByteArray>{"[MYAVFRAMES]N000S4|0000000000000000|"}));
    // A prop found in the set is also copied to the cache.
    EXPECT_TRUE(QFileInfo::exists(f.dir.file("Cache/S4.prp")));

    f.c.chat.lines.clear();
    f.own.wearNamedAvMacro(QStringLiteral("nosuch"));
    EXPECT_EQ(f.c.chat.lines, QList<QByteArray>{"Can not find av def: nosuch.avd"});
    f.c.chat.lines.clear();
    EXPECT_FALSE(f.own.saveNamedAvMacro(QStringLiteral("../up")));
    EXPECT_EQ(f.c.chat.lines.size(), 1);
    EXPECT_TRUE(f.c.chat.lines[0].startsWith("Error saving named AV: "));
    f.staff.iAmPinned = true;
    f.own.wearNamedAvMacro(QStringLiteral("party"));
    EXPECT_EQ(f.c.chat.lines.last(), QByteArray("You Are Pinned - Unable To Change Props."));
}

} // namespace
} // namespace qo::room
