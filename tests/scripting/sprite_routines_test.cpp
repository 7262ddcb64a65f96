// SPDX-License-Identifier: GPL-3.0-or-later
// User and room sprites: the lines sent with their clamps and entry forms, the blob files and the
// name validator, the local room sprite table, the two collision tests on fixture blobs, the
// confirmed save of a room blob with its cap, and the animations on a fake clock and cancelled
// in a wait.
#include "library_fixture.h"

#include "avatars/record_file.h"
#include "scripting/sprite_animations.h"
#include "support/wait_until.h"

#include <QElapsedTimer>
#include <QFile>

#include <cmath>

using namespace qo;
using qo::test::LibraryFixture;

namespace {

// Only the ID is set and the picture keeps its default state, so a test tells these blobs apart by
// ID alone.
avatars::BlobRec blobWithId(const QByteArray &id)
{
    avatars::BlobRec b;
    b.setId(id);
    return b;
}

// A bar ends each entry of a sprite list, so n bars stand for n empty entries that pad a list to
// its full length.
QByteArray bars(int n) { return QByteArray(n, '|'); }

} // namespace

// The disk state each test starts from: star.blb in blobs and BLOB1.blb in Cache carry the same
// ID, so a lookup by name and one by ID both lead to BLOB1. The 100 bytes in short.blb do not read
// as a blob, and GetBlobId answers "not found" for it just as for a file that does not exist.
class SpriteRoutines : public LibraryFixture {
protected:
    SpriteRoutines()
    {
        QString error;
        EXPECT_TRUE(avatars::writeBlobFile(dir.file("blobs/star.blb"), blobWithId("BLOB1"), &error));
        EXPECT_TRUE(avatars::writeBlobFile(dir.file("Cache/BLOB1.blb"), blobWithId("BLOB1"), &error));
        dir.write("blobs/short.blb", QByteArray(100, 'x'));
        // A blob whose stored ID is no file name.
        EXPECT_TRUE(avatars::writeBlobFile(dir.file("blobs/evil.blb"), blobWithId("../up"), &error));
    }
};

// Each body is a whole room script. Numbers outside the range move to its nearest end: sprite 40
// becomes 32 and blob 0 becomes 1 for user sprites, room sprite 300 becomes 256 and blob 70
// becomes 64. SetSprite takes no last value and sends 255 for it.
TEST_F(SpriteRoutines, EachRoutineSendsItsClampedLine)
{
    struct Case {
        const char *body;
        QByteArrayList sent, log;
    };
    // List forms are filled up to a fixed number of entries: '9,9' first gets its closing bar and
    // then 31 more, 32 in all, and an empty room list becomes 256 bars. A blob that is not on disk
    // differs by routine: the user sprite form sends nothing, while the room forms ask the server
    // for the file and say so in the chat.
    const Case cases[] = {
        {"SpriteXYZ(40, 0, 5, 6, 7);", {"[SETSPRITE#]32,1@5,6,7"}, {}},
        {"SetSprite(0, 9, -3, 4);", {"[SETSPRITE#]1,8@-3,4,255"}, {}},
        {"SpritesXYZ('1,2,3,4,5|');", {"[SETSPRITES]1,2,3,4,5|" + bars(31)}, {}},
        {"SetSprites('9,9');", {"[SET BLOBS ]9,9|" + bars(31)}, {}},
        {"ClearSprites;", {"[CLEARBLOBS]"}, {}},
        {"CreateSpriteByID('BLOB1', 0); CreateSpriteByID('NOPE', 3);", {"[OFFER BLOB][BLOB1]1"}, {}},
        {"CreateSpriteByID('../x', 3);", {}, {"Script file name refused: ../x"}},
        {"SendData(GetBlobId('STAR') + '|' + GetBlobId('none') + '|' + GetBlobId('short'));",
         {"[SEND DATA ]BLOB1|not found|not found"}, {}},
        {"SendData(GetBlobId('a/b'));", {"[SEND DATA ]not found"}, {"Script file name refused: a/b"}},
        {"RoomSpriteXYZ(300, 70, -1, 2, 3);", {"[SETRMSPRT#]256,64@-1,2,3"}, {}},
        {"RoomSpritesXYZ('');", {"[SETRMSPRTS]" + bars(256)}, {}},
        {"ClearRoomSprite(0); ClearRoomSprites;", {"[CLRRMBLOB#]1", "[CLEARRMBLB]"}, {}},
        {"CreateRoomSpriteByIDLocal('NOPE', 99);", {"[SENDRMBLOB][64]NOPE.blb"}, {"Requesting room sprite: NOPE.blb"}},
        {"CreateRoomSpriteByID('BLOB1', 2);", {"[OFFERRMBLB][BLOB1]2"}, {}},
        {"CreateRoomSpriteByID('../x', 2);", {}, {"Script file name refused: ../x"}},
        {"CreateRoomSpriteByName('star', 0);", {"[OFFERRMBLB][BLOB1]1"}, {}},
        {"CreateRoomSpriteByName('gone', 5);", {"[SENDRMBLBN][5]gone.blb"}, {"Requesting room sprite: gone.blb"}},
        {"CreateRoomSpriteByName('..', 5);", {}, {"Script file name refused: .."}},
        {"CreateRoomSpriteByName('evil', 5);", {}, {"Script file name refused: ../up"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        room.redraws = 0;
        ASSERT_NO_FATAL_FAILURE(runRoom(c.body));
        // Both lists are compared whole, so an extra line or log entry fails the case just as a
        // missing one does.
        EXPECT_EQ(sender.taken(), c.sent);
        EXPECT_EQ(chatLines(), c.log);
    }
    // The room forms also load the picture into the local table. Slot 1 comes from the call by
    // name with number 0, clamped to 1, and slot 2 from the call by ID.
    EXPECT_EQ(local.sprites.blobs[1].id(), "BLOB1");
    EXPECT_EQ(local.sprites.blobs[2].id(), "BLOB1");
    EXPECT_TRUE(local.sprites.blobs[5].id().isEmpty()) << "a refused stored ID loads nothing";
}

// The first statement already fails, so a single log entry shows that neither of the two calls
// after it ran on to add its own error.
TEST_F(SpriteRoutines, ALineTheWriterRefusesEndsTheRun)
{
    sender.connected = false;
    ASSERT_NO_FATAL_FAILURE(runRoom("RoomSpriteXYZ(1, 1, 1, 1, 1); SpritesXYZ(''); SetTalk(1, 1);"));
    const QByteArrayList log = chatLines();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("[Room Script Runtime Error] : not connected")) << log[0].constData();
}

TEST_F(SpriteRoutines, TheLocalTableKeepsLowBitsAndAnswersClearedOutsideIt)
{
    // The report reads its sprite number from the script variable N, so the same text can be
    // pasted after each assignment to N.
    const QByteArray report = "SendData(IntToStr(GetRoomSpriteX(N)) + ',' + IntToStr(GetRoomSpriteY(N)) + ',' + "
                              "IntToStr(GetRoomSpriteZ(N)) + ',' + IntToStr(GetRoomSpriteBlobNumber(N)));";
    // Positions keep their low 16 bits as a signed number and z its low 8: 70000 - 65536 = 4464,
    // -70000 + 65536 = -4464, 300 - 256 = 44. Blob 99 is clamped to 64. Reading sprite 0 or 257 is
    // not clamped to a neighbour but answers the values of a cleared entry.
    ASSERT_NO_FATAL_FAILURE(runRoom("RoomSpriteXYZLocal(1, 99, 70000, -70000, 300); N := 1;" + report
                                        + "N := 0;" + report + "N := 257;" + report,
                                    "N : Integer"));
    EXPECT_EQ(sender.taken(), (QByteArrayList{"[SEND DATA ]4464,-4464,44,64", "[SEND DATA ]-100,-100,0,0",
                                              "[SEND DATA ]-100,-100,0,0"}));
    EXPECT_EQ(local.sprites.count, 1);
    EXPECT_GT(room.redraws, 0);

    // The table outlives a run, so entry 1 from the script above is still there. In this list blob
    // 0 is raised to 1, the x in entry 3 is no number, and entry 4 has neither a fifth value nor a
    // closing bar.
    ASSERT_NO_FATAL_FAILURE(runRoom("RoomSpritesXYZLocal('2,0,10,20,30|3,x,1,1,1|4,1,5,5');"));
    EXPECT_EQ(local.sprites.entries[2].blob, 1);
    EXPECT_EQ(local.sprites.entries[2].z, 30);
    EXPECT_EQ(local.sprites.entries[3].inUse, 0) << "an entry that does not read is skipped";
    EXPECT_EQ(local.sprites.entries[4].inUse, 0) << "an entry without its bar is not used";
    EXPECT_EQ(local.sprites.count, 2);

    // Unlike reading, clearing clamps its number: -5 becomes 1 and takes away the entry set by the
    // first script.
    ASSERT_NO_FATAL_FAILURE(runRoom("ClearRoomSpriteLocal(-5); ClearRoomSpriteLocal(2);"));
    EXPECT_EQ(local.sprites.entries[1].inUse, 0);
    // A cleared entry is parked at -100, the same position that the getters answer for numbers
    // outside the table.
    EXPECT_EQ(local.sprites.entries[2].x, -100);
    // Clearing single entries does not lower the count, even with both entries gone; only the
    // clearing of the whole table below brings it to 0.
    EXPECT_EQ(local.sprites.count, 2);
    ASSERT_NO_FATAL_FAILURE(runRoom("RoomSpriteXYZLocal(9, 1, 0, 0, 0); ClearRoomSpritesLocal;"));
    EXPECT_EQ(local.sprites.count, 0);
    EXPECT_EQ(local.sprites.entries[9].inUse, 0);
}

// The pictures are 64 by 64. The rectangle test passes when the sprites are less than 64 apart in
// x or in y, while the pixel test needs a spot where both have an opaque pixel.
TEST_F(SpriteRoutines, CollisionsTestOverlappingOpaquePixels)
{
    // Blob 1: one opaque pixel at (63, 63). Blob 2: one at (0, 0). Blob 3: transparent.
    local.sprites.blobs[1].setPixel(63, 63, {1, 1, 1, 255});
    // An alpha of 1 is enough to count as opaque, so the pixel test asks for any value above 0 and
    // not for 255.
    local.sprites.blobs[2].setPixel(0, 0, {1, 1, 1, 1});
    struct Case {
        int x1, y1, b1, x2, y2, b2;
        bool rect, pixels;
    };
    // In the first row pixel (63, 63) of blob 1 lies at 63,63, exactly where pixel (0, 0) of blob
    // 2 lands. One step to the right in the second row parts them, although y is still only 63
    // apart. At 10,500 the x distance alone satisfies the rectangle test.
    const Case cases[] = {
        {0, 0, 1, 63, 63, 2, true, true},
        {0, 0, 1, 64, 63, 2, true, false},   // the "or": one row of 64 is enough for the rectangle test
        {0, 0, 1, 10, 500, 2, true, false},
        {0, 0, 1, 100, 100, 2, false, false},
        {5, 5, 3, 5, 5, 3, true, false},     // fully transparent pictures
        {63, 63, 2, 0, 0, 1, true, true},    // either order
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << ',' << c.y1 << " / " << c.x2 << ',' << c.y2);
        // Every case sets sprites 1 and 2 anew, so nothing has to be cleared between cases. The
        // script asks for the rectangle first, and the expected lines are built in that order.
        ASSERT_NO_FATAL_FAILURE(runRoom("RoomSpriteXYZLocal(1, " + QByteArray::number(c.b1) + ", " + QByteArray::number(c.x1)
                                        + ", " + QByteArray::number(c.y1) + ", 0); RoomSpriteXYZLocal(2, "
                                        + QByteArray::number(c.b2) + ", " + QByteArray::number(c.x2) + ", "
                                        + QByteArray::number(c.y2)
                                        + ", 0);"
                                          "if RoomSpriteRectCollision(1, 2) then SendData('rect');"
                                          "if RoomSpriteCollision(1, 2) then SendData('pixels');"));
        QByteArrayList expected;
        if (c.rect)
            expected << "[SEND DATA ]rect";
        if (c.pixels)
            expected << "[SEND DATA ]pixels";
        EXPECT_EQ(sender.taken(), expected);
    }
    // An unset sprite (blob 0) and a number outside the table collide with nothing.
    ASSERT_NO_FATAL_FAILURE(runRoom("if RoomSpriteCollision(1, 3) or RoomSpriteCollision(1, 300) then SendData('x');"));
    EXPECT_TRUE(sender.taken().isEmpty());
}

// A new name is written at once, an existing one only after a Yes, and a refused name is only
// reported.
TEST_F(SpriteRoutines, SaveRoomBlobAsksBeforeOverwritingAndCapsNewFiles)
{
    local.sprites.blobs[3] = blobWithId("ROOM3");
    local.sprites.blobs[3].setPixel(1, 1, {5, 6, 7, 8});
    ASSERT_NO_FATAL_FAILURE(runRoom("SaveRoomBlob(3, 'fresh');"));
    EXPECT_EQ(dir.read("blobs/fresh.blb"), local.sprites.blobs[3].bytes());
    EXPECT_TRUE(prompts.asked.isEmpty());

    const QByteArray old = dir.read("blobs/star.blb");
    // No answer has been queued in prompts.yesNo yet, so the question is answered with No.
    ASSERT_NO_FATAL_FAILURE(runRoom("SaveRoomBlob(3, 'star');"));
    EXPECT_EQ(prompts.asked, QStringList{"star.blb already exists, Overwrite?"});
    EXPECT_EQ(dir.read("blobs/star.blb"), old) << "No leaves the file";
    prompts.yesNo = {true};
    // 99 is clamped to blob 64, which was never filled, so the empty ID proves that the old
    // star.blb was replaced. STAR finds star.blb, so no second file is made beside it.
    ASSERT_NO_FATAL_FAILURE(runRoom("SaveRoomBlob(99, 'STAR');"));
    EXPECT_EQ(avatars::BlobRec::fromBytes(dir.read("blobs/star.blb"))->id(), "") << "blob 64, found without regard to case";

    ASSERT_NO_FATAL_FAILURE(runRoom("SaveRoomBlob(3, '../out');"));
    EXPECT_EQ(chatLines(), QByteArrayList{"Script file name refused: ../out"});

    // Two new files per visit here; the third is the run's error, and a new visit starts anew.
    services->caps.blobFiles = 2;
    // The count of new files begins again with each room visit, so fresh.blb from above does not
    // use up one of the two.
    host->roomBuilt();
    ASSERT_NO_FATAL_FAILURE(runRoom("SaveRoomBlob(3, 'a'); SaveRoomBlob(3, 'b'); SaveRoomBlob(3, 'c');"));
    EXPECT_TRUE(QFile::exists(dir.file("blobs/b.blb")));
    EXPECT_FALSE(QFile::exists(dir.file("blobs/c.blb")));
    const QByteArrayList log = chatLines();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("[Room Script Runtime Error] : Blob file limit reached: c.blb")) << log[0].constData();
    host->roomBuilt();
    ASSERT_NO_FATAL_FAILURE(runRoom("SaveRoomBlob(3, 'c');"));
    EXPECT_TRUE(QFile::exists(dir.file("blobs/c.blb")));
}

using Lines = std::vector<std::pair<qint64, QByteArray>>;

// The run offers the blob, waits until 3000 ms, takes 33 steps of 200 ms and then clears the
// sprite.
TEST_F(SpriteRoutines, ScurryAllStepsTwoHundredMillisecondsAlsoWithoutADirection)
{
    test::FakeClockSteps steps(*services, sender);
    scripting::runScurryAll(steps, 5, "star");
    // Direction 5 sends no positions but still spends the time of all 33 steps, so the clear comes
    // at 3000 + 6600 = 9600 ms.
    EXPECT_EQ(steps.lines, (Lines{{0, "[OFFER BLOB][BLOB1]1"}, {3000 + 33 * 200, "[CLEARBLOB#]1"}}));

    // Direction 3: down and to the right from the pointer (11, 22) less 32.
    test::FakeClockSteps right(*services, sender);
    scripting::runScurryAll(right, 3, "star");
    // One offer, 33 positions and one clear.
    ASSERT_EQ(right.lines.size(), 35u);
    EXPECT_EQ(right.lines[1], (std::pair<qint64, QByteArray>{3000, "[SETSPRITE#]1,1@-21,-10,0"}));
    // The last position lies 32 moves of 32 pixels from the first: -21 + 1024 = 1003 and -10 +
    // 1024 = 1014.
    EXPECT_EQ(right.lines[33], (std::pair<qint64, QByteArray>{3000 + 32 * 200, "[SETSPRITE#]1,1@1003,1014,0"}));

    test::FakeClockSteps cut(*services, sender);
    // Positions go out at 3000, 3200 and so on up to 4000 ms, which makes six. The wait after the
    // sixth would pass 4000 and throws, so the clear is not reached.
    cut.cancelAt = 4000;
    EXPECT_THROW(scripting::runScurryAll(cut, 8, "star"), script::HostError);
    EXPECT_FALSE(cut.sent().contains("[CLEARBLOB#]1")) << "the cancel ends it in a wait";
    EXPECT_EQ(cut.sent().size(), 1 + 6); // steps 0..5 before the wait that passes 4 s
}

TEST_F(SpriteRoutines, HeartAndCircleFramesAndTheirTimes)
{
    // Two names: pictures 1 and 3 take the first, 2 and 4 the second, offered 1, 3, 2, 4.
    EXPECT_EQ(scripting::animationBlobNames("a b"), (QByteArrayList{"a", "b", "a", "b"}));
    EXPECT_EQ(scripting::animationBlobNames("a"), (QByteArrayList{"a", "a", "a", "a"}));
    EXPECT_EQ(scripting::animationBlobNames("a b c"), (QByteArrayList{"a", "b", "c", "b"}));

    const QByteArrayList f1 = scripting::heartFrame(1, 100, 200).split('|');
    ASSERT_EQ(f1.size(), 25); // 24 entries and the rest after the last bar
    // Entries 1 and 2 form a pair with the same picture and x, one 110 above the centre y of 200
    // and the other 170 below it.
    EXPECT_EQ(f1[0], "1,1,100,90,255");
    EXPECT_EQ(f1[1], "2,1,100,370,255");
    EXPECT_EQ(f1[4], "5,3,40,310,255"); // pair 3, slot 3
    EXPECT_EQ(f1[23], "24,4,130,60,255");
    // The next frame leaves entry 1 in place and changes its picture from 1 to 4.
    EXPECT_EQ(scripting::heartFrame(2, 100, 200).split('|')[0], "1,4,100,90,255");

    const QByteArrayList c1 = scripting::circleFrame(1, 0, 0).split('|');
    ASSERT_EQ(c1.size(), 33);
    // k radians, truncated: cos 1 * 132 = 71.3, sin 1 * 132 = 111.1; (1 + 1) mod 4 = 2 gives 4.
    EXPECT_EQ(c1[0], "1,4,71,111,255");
    // Truncation is toward zero: sin 4 * 132 is about -99.9 and must give -99, where rounding
    // would give -100. The picture for k = 4 follows from (4 + 1) mod 4 = 1.
    EXPECT_EQ(c1[3], "4," + QByteArray::number(1) + ',' + QByteArray::number(int(std::trunc(std::cos(4.0) * 132))) + ','
                         + QByteArray::number(int(std::trunc(std::sin(4.0) * 132))) + ",255");

    test::FakeClockSteps heart(*services, sender);
    scripting::runHeart(heart, "star");
    // Four offers, 16 frames and the clear.
    ASSERT_EQ(heart.lines.size(), 4u + 16 + 1);
    EXPECT_EQ(heart.lines[4].first, 2000);
    // The heart is centred on the pointer less 32, half a picture, and its 24 entries need 8 more
    // bars to make 32.
    EXPECT_EQ(heart.lines[4].second, "[SETSPRITES]" + scripting::heartFrame(1, 11 - 32, 22 - 32) + bars(8));
    EXPECT_EQ(heart.lines.back(), (std::pair<qint64, QByteArray>{2000 + 16 * 400, "[CLEARBLOBS]"}));

    test::FakeClockSteps circle(*services, sender);
    scripting::runCircle(circle, "star none");
    EXPECT_EQ(circle.lines.back().first, 2000 + 16 * 300);
    EXPECT_EQ(chatLines(), QByteArrayList{}) << "a missing name offers nothing";
}

TEST_F(SpriteRoutines, Sofa8PlacesTwoRowsAtThePointer)
{
    test::FakeClockSteps steps(*services, sender);
    scripting::runSofa8(steps, "star");
    ASSERT_EQ(steps.lines.size(), 1u);
    // The tag "[SETSPRITES]" is 12 characters long, so the entries start right after it.
    const QByteArrayList e = steps.lines[0].second.mid(12).split('|');
    // The first picture sits at the pointer itself, without the 32 taken off elsewhere. Columns
    // and rows are 64 apart: column 3, counted from 0, is at 11 + 3 * 64 = 203 and the second row
    // at 22 + 64 = 86.
    EXPECT_EQ(e[0], "1,1,11,22,0");
    EXPECT_EQ(e[1], "2,2,11,86,0");
    EXPECT_EQ(e[6], "7,3,203,22,0");  // column 3: 3 and 4
    EXPECT_EQ(e[9], "10,6,267,86,0"); // column 4: 5 and 6
    EXPECT_EQ(e[22], "23,7,715,22,0");
    EXPECT_EQ(e[23], "24,8,715,86,0");
    EXPECT_EQ(e.size(), 33); // padded to the 32-entry form
}

TEST_F(SpriteRoutines, LeavingTheRoomEndsAnAnimationInItsWait)
{
    ASSERT_TRUE(loadRoomScript("begin ScurryAll(6, 'star'); SendData('after'); end."));
    host->runRoomScript(5, "Room", "Tester", {});
    // The offer is the first line sent, so once it is seen the run has entered its opening wait of
    // 3000 ms.
    ASSERT_TRUE(test::waitUntil([&] { return sender.lines.contains("[OFFER BLOB][BLOB1]1"); }, 5000));
    QElapsedTimer timer;
    timer.start();
    host->roomBuilt();
    ASSERT_TRUE(idle());
    // The limit lies below that 3000 ms, so the script thread can only be idle in time if the wait
    // was cut short.
    EXPECT_LT(timer.elapsed(), 2500);
    const QByteArrayList sent = sender.taken();
    EXPECT_FALSE(sent.contains("[CLEARBLOB#]1"));
    // The cancel ends the whole script and not just the animation, so the statement after it does
    // not run.
    EXPECT_FALSE(sent.contains("[SEND DATA ]after"));
}
