// SPDX-License-Identifier: GPL-3.0-or-later
// The library services the rest of the client calls directly: spot lists, delays, sprites, props,
// the named globals, game state, high scores and the good-bye mode.
#include "host_fixture.h"

#include "avatars/record_file.h"
#include "scripting/avatar_routines.h"
#include "scripting/entry_lists.h"
#include "scripting/script_commands.h"
#include "scripting/spot_routines.h"
#include "scripting/sprite_routines.h"
#include "support/temp_app_dir.h"

#include <QDir>

using namespace qo;
using namespace qo::scripting;
using qo::test::HostFixture;
using Spots = std::vector<std::pair<int, int>>;

using LibraryServices = HostFixture;

// An entry counts once its bar is there, so "1,2|3,4" applies just the first pair. Spots are held
// to 1..64 and states to 0..200, which turns "70,250|" into 64,200 and "0,-5|" into 1,0. Letters
// after a number are ignored and an empty entry is skipped.
TEST_F(LibraryServices, SpotListsApplyOnlyEntriesEndedByABar)
{
    struct Case {
        const char *list;
        Spots applied;
    };
    const Case cases[] = {
        {"1,2|3,4", {{1, 2}}},
        {"1,2|3,4|", {{1, 2}, {3, 4}}},
        {"70,250|", {{64, 200}}},
        {"0,-5|", {{1, 0}}},
        {"7x,9z|", {{7, 9}}},
        {"5,1||6,2|", {{5, 1}}},
        {"", {}},
        {"abc", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
        room.spots.clear();
        setSpotsLocally(*services, c.list);
        EXPECT_EQ(room.spots, c.applied);
    }
    // Redraws add up over the whole table, because the loop clears the spots alone. This asks for
    // at least one and does not tie it to a case.
    EXPECT_GT(room.redraws, 0);
}

TEST_F(LibraryServices, SpotDelaysAreClampedIntoTheRoomRecord)
{
    // The fields are spot, state and delay. A delay of 0 is raised to 1, and 99,300,999 is stored
    // as spot 64, state 200, delay 255.
    setSpotDelaysLocally(*services, "5,3,0|99,300,999|2,1,7");
    using W = connection::StateWord;
    EXPECT_EQ(currentRoom.stateWord(5, 3, W::Delay), 1);
    EXPECT_EQ(currentRoom.stateWord(64, 200, W::Delay), 255);
    EXPECT_EQ(currentRoom.stateWord(2, 1, W::Delay), 0) << "the entry without its bar is not used";
    // This call sends a line. As it is the one line in the list, setting the delays sent nothing.
    setSpotToState(*services, 3, 1);
    EXPECT_EQ(sender.taken(), QByteArrayList{"[SPOT STATE]3,1"});
}

// Bars are appended until the text holds 64 of them. "3,1" has none and gets 64, "5,3,0|" has one
// and gets 63, and a list that already has 70 is neither padded nor cut.
TEST(EntryLists, PaddedToTheirEntryCount)
{
    EXPECT_EQ(padEntries("", 64), QByteArray(64, '|'));
    EXPECT_EQ(padEntries("3,1", 64), "3,1" + QByteArray(64, '|'));
    EXPECT_EQ(padEntries("5,3,0|", 64), "5,3,0" + QByteArray(64, '|'));
    const QByteArray longList = QByteArray("1|").repeated(70);
    EXPECT_EQ(padEntries(longList, 64), longList);
}

TEST_F(LibraryServices, ClearUserSpritesTouchOnlyTheNamedUserAndValidBlobs)
{
    users.setLastUserIndex(1);
    users[0].setName("Ann");
    users[1].setName("Bob");
    // Both users start with the same visible content, so a clear that hits the wrong one shows.
    // The planes hold 9 to make a wipe to 0 noticeable, and the id is there to prove that it
    // survives.
    for (int u = 0; u < 2; ++u) {
        users[u].spriteX.fill(5);
        users[u].spriteCount = 3;
        users[u].blobs[1].fillPlanes({9, 9, 9, 9});
        users[u].blobs[1].setId("blob-id");
    }
    // Neither call may change anything: the first names a real user with a sprite number out of
    // range, the second a valid number with an unknown user.
    clearUserSprite(*services, 9, "bob");
    clearUserSprite(*services, 2, "nobody");
    EXPECT_EQ(users[1].spriteCount, 3);

    // Sprite numbers count from 1, so 2 is blobs[1]. Names match without regard to case. The
    // user's sprites are hidden and the pixels zeroed, but the blob keeps its id.
    clearUserSprite(*services, 2, "BOB");
    EXPECT_EQ(users[1].spriteCount, 0);
    EXPECT_EQ(users[1].spriteX[31], connection::kHiddenSprite);
    EXPECT_EQ(users[1].blobs[1].pixel(3, 3), (avatars::PlanePixel{0, 0, 0, 0}));
    EXPECT_EQ(users[1].blobs[1].id(), "blob-id");
    EXPECT_EQ(users[0].spriteCount, 3);

    clearUserSprites(*services, "ann");
    EXPECT_EQ(users[0].spriteCount, 0);
    EXPECT_EQ(users[0].blobs[1].pixel(0, 0), (avatars::PlanePixel{0, 0, 0, 0}));

    // These numbers are brought into range instead of being refused: 40 becomes 32 and -1 becomes
    // 1. The list holds these two lines alone, so the clears by user name above sent nothing.
    clearSprite(*services, 40);
    clearSprite(*services, -1);
    EXPECT_EQ(sender.taken(), (QByteArrayList{"[CLEARBLOB#]32", "[CLEARBLOB#]1"}));
}

TEST_F(LibraryServices, CreateSpriteByNameReadsTheBlobFileAndChecksTheName)
{
    test::TempAppDir dir;
    services->appDir = dir.path();
    QDir(dir.path()).mkpath("blobs");
    QDir(dir.path()).mkpath("Cache");
    avatars::BlobRec blob;
    blob.setId("BLOB1");
    QString error;
    ASSERT_TRUE(avatars::writeBlobFile(dir.file("blobs/star.blb"), blob, &error));

    // "Star" finds star.blb despite the capital. The number 12 goes out as 8, and the offer
    // carries the blob's id, under which a copy is put in the cache.
    createSpriteByName(*services, "Star", 12);
    EXPECT_EQ(sender.taken(), QByteArrayList{"[OFFER BLOB][BLOB1]8"});
    EXPECT_TRUE(QFile::exists(dir.file("Cache/BLOB1.blb")));

    // Both calls send nothing, but a missing file is passed over silently while a name with a path
    // in it is reported in the chat.
    createSpriteByName(*services, "missing", 1);
    createSpriteByName(*services, "../star", 1);
    EXPECT_TRUE(sender.taken().isEmpty());
    EXPECT_EQ(chat.lines, QByteArrayList{"Script file name refused: ../star"});
}

TEST_F(LibraryServices, WearPropsByIdKeepsPositionAndRequestsMissingProps)
{
    test::TempAppDir dir;
    services->appDir = dir.path();
    QDir(dir.path()).mkpath("Cache");
    avatars::PropRec prop;
    prop.setId("CACHED");
    QString error;
    ASSERT_TRUE(avatars::writePropFile(dir.file("Cache/CACHED.prp"), prop, &error));
    users.setLastUserIndex(0);
    users.setMyUserIndex(0);
    users[0].x = 40;
    users[0].y = 50;

    // The missing prop keeps frame 1 for the server's answer; the cached one is frame 2.
    EXPECT_TRUE(wearPropsById(*services, "MISSING|CACHED|IGNORED"));
    EXPECT_EQ(sender.taken(), QByteArrayList{"[RMAVFRAME#]1,MISSING"});
    EXPECT_EQ(users[0].av.frameCount, 2);
    EXPECT_EQ(myProps(*services), "MISSING|CACHED|");
    EXPECT_EQ(services->savedPosX, 40);
    EXPECT_EQ(users[0].y, 50);

    // The single-prop call needs no bar and adds to what is worn. The new prop becomes frame 3,
    // and the request says so.
    EXPECT_TRUE(wearPropById(*services, "OTHER"));
    EXPECT_EQ(sender.taken(), QByteArrayList{"[RMAVFRAME#]3,OTHER"});
    EXPECT_EQ(users[0].av.frameCount, 3);
    EXPECT_TRUE(wearPropById(*services, "CACHED"));
    EXPECT_EQ(users[0].av.frameCount, 4);
    EXPECT_EQ(room.avChanges, 1);

    EXPECT_FALSE(wearPropByName(*services, "nothing"));
    // An empty list is a valid request that takes everything off, hence true with no frames left.
    EXPECT_TRUE(wearPropsById(*services, ""));
    EXPECT_EQ(users[0].av.frameCount, 0);
}

TEST(NamedGlobals, SetRuleCaseAndTypes)
{
    NamedGlobals g;
    g.set(GlobalType::Integer, "Score", std::int32_t(5));
    EXPECT_EQ(std::get<std::int32_t>(g.get(GlobalType::Integer, "SCORE")), 5);
    EXPECT_EQ(std::get<double>(g.get(GlobalType::Real, "never")), 0.0);
    EXPECT_EQ(std::get<QByteArray>(g.get(GlobalType::String, "never")), QByteArray());
    EXPECT_EQ(std::get<std::int32_t>(g.get(GlobalType::Integer, "score ")), 0) << "only A..Z fold";

    // Together with Score these names fill every Integer slot, so "extra" finds no room. The set
    // is dropped without an error and the name reads as 0.
    for (int i = 2; i <= kGlobalSlots; ++i)
        g.set(GlobalType::Integer, "n" + QByteArray::number(i), std::int32_t(i));
    g.set(GlobalType::Integer, "extra", std::int32_t(1));
    EXPECT_EQ(std::get<std::int32_t>(g.get(GlobalType::Integer, "extra")), 0);
    // Clearing n3 leaves a gap that a new name does not get. A name that already has its slot can
    // still be changed, as Score shows below.
    g.clear(GlobalType::Integer, "n3");
    g.set(GlobalType::Integer, "extra", std::int32_t(1));
    EXPECT_EQ(std::get<std::int32_t>(g.get(GlobalType::Integer, "extra")), 0) << "free slots below are not reused";
    g.set(GlobalType::Integer, "Score", std::int32_t(6));
    EXPECT_EQ(std::get<std::int32_t>(g.get(GlobalType::Integer, "score")), 6);

    // The types keep separate values under one name. clear() takes a type, whereas release()
    // removes the name from both types tested here, again without regard to case.
    g.set(GlobalType::String, "n2", QByteArray("text"));
    g.release("N2");
    EXPECT_EQ(std::get<std::int32_t>(g.get(GlobalType::Integer, "n2")), 0);
    EXPECT_EQ(std::get<QByteArray>(g.get(GlobalType::String, "n2")), QByteArray());
    g.clearAll();
    g.set(GlobalType::Integer, "extra", std::int32_t(1));
    EXPECT_EQ(std::get<std::int32_t>(g.get(GlobalType::Integer, "extra")), 1);

    // A name longer than 32 characters keeps one slot and reads back.
    const QByteArray longName(40, 'L');
    // If each set of the long name took a new slot, the Word table would fill up and "other" below
    // would be lost. The value left is that of the last pass.
    for (int i = 0; i < 3 * kGlobalSlots; ++i)
        g.set(GlobalType::Word, longName, std::uint16_t(i));
    EXPECT_EQ(std::get<std::uint16_t>(g.get(GlobalType::Word, longName)), 3 * kGlobalSlots - 1);
    g.set(GlobalType::Word, "other", std::uint16_t(9));
    EXPECT_EQ(std::get<std::uint16_t>(g.get(GlobalType::Word, "OTHER")), 9);
}

TEST(GameState, CardsMazeAndNumbers)
{
    GameState g;
    EXPECT_EQ(g.card(1), 0);
    // A card value of 1000 is stored as -1, while 999 is still accepted. Card numbers 0 and 57 are
    // out of range and read as -1 even after a set.
    g.setCard(3, 1000);
    EXPECT_EQ(g.cardText(3), "-1");
    EXPECT_EQ(g.card(3), -1);
    g.setCard(3, 999);
    EXPECT_EQ(g.card(3), 999);
    g.setCard(57, 5);
    EXPECT_EQ(g.card(57), -1);
    EXPECT_EQ(g.card(0), -1);

    EXPECT_EQ(g.number(GameNumber::Round), -1);
    g.setNumber(GameNumber::Round, 4);
    EXPECT_EQ(g.number(GameNumber::Round), 4);

    // Row 2, column 3 is position 26 + 3 = 29, counted from 1. The 28 places before it are filled
    // with blanks, a read past the end gives 0, and a write at 1025 is ignored.
    g.setMazeChar((2 - 1) * kMazeRowLength + 3, '#');
    EXPECT_EQ(g.text(GameText::Maze), QByteArray(28, ' ') + '#');
    EXPECT_EQ(g.mazeChar(29), '#');
    EXPECT_EQ(g.mazeChar(30), 0);
    g.setMazeChar(1025, 'x');
    EXPECT_EQ(g.text(GameText::Maze).size(), 29);

    g.setData(26, "x");
    EXPECT_EQ(g.data(26), QByteArray());
    g.setData(1, QByteArray(2000, 'a'));
    EXPECT_EQ(g.data(1).size(), kGameTextLength);
}

TEST(HighScores, EmptyRecordGivesAHundredAndThirtyFields)
{
    HighScores h;
    const QByteArray text = h.toText();
    // The count is of bars. In the opening fields the first two are empty and the next three hold
    // 0, so unset numbers there are written out, not left blank.
    EXPECT_EQ(text.count('|'), 130);
    EXPECT_TRUE(text.startsWith("||0|0|0|||||||"));
}

TEST_F(LibraryServices, ByeModeSetsTheCountdownAlsoWhenOffline)
{
    bool active = false;
    int close = -1, disconnect = -1;
    // The mode holds pointers to these locals and startByeMode writes through them, so they must
    // outlive it. The starting value of -1 shows which countdown was left alone.
    ByeMode bye{"3", "Goodbye Everyone!", &active, &close, &disconnect};
    startByeMode(*services, false, bye);
    EXPECT_EQ(sender.taken(), (QByteArrayList{"[BYEMODE   ]", "[ROOMSPEACH]Goodbye Everyone!"}));
    EXPECT_EQ(room.macros, std::vector<int>{3});
    EXPECT_EQ(chat.lines, QByteArrayList{"** You are byebyeing."});
    EXPECT_TRUE(active);
    EXPECT_EQ(disconnect, 50);
    EXPECT_EQ(close, -1);

    session.connected = false;
    // The second argument picks the countdown: false set disconnect above, true sets close here.
    // Without a connection no line is sent, but the countdown must still start.
    startByeMode(*services, true, bye);
    EXPECT_TRUE(sender.taken().isEmpty());
    EXPECT_EQ(close, 50);
}
