// SPDX-License-Identifier: GPL-3.0-or-later
// The own-AV routines: the lines and log texts of the anchors and the name, the frames' pixels
// (clamped in the caller's variables, column-major, one detach), adding and clearing frames,
// saving a frame into the prop set (its question, cap and errors), and the gestures on a fake
// clock and cancelled in their wait.
#include "library_fixture.h"

#include "avatars/prop_set_file.h"
#include "scripting/own_av_routines.h"
#include "support/wait_until.h"

#include <QElapsedTimer>

using namespace qo;
using qo::test::LibraryFixture;

using OwnAvRoutines = LibraryFixture;

TEST_F(OwnAvRoutines, AnchorsNameAndAnnouncementsSendTheirLines)
{
    // The 80 comes back in the SetName row, whose line carries the name's height before the text.
    // SetNameY(215) has run two rows earlier by then, so that row also shows that SetNameY sends
    // its line without changing this anchor.
    users[0].av.props[0].setAnchor(avatars::Anchor::NameY, 80);
    struct Case {
        const char *body;
        QByteArrayList sent, log;
    };
    // The rows sit on the edges: 224 passes and 225 fails for an anchor coordinate, 215 passes and
    // 216 fails for the name, and -1 fails. A refused value logs its text and sends nothing.
    const Case cases[] = {
        {"SetTalk(224, 0);", {"[SET TALKXY]224,0"}, {"** Your talk location has changed."}},
        {"SetTalk(225, 0);", {}, {"** Invalid talk location: 225 - 0"}},
        {"SetThink(3, -1);", {}, {"** Invalid think location: 3 - -1"}},
        {"SetThink(0, 0);", {"[SETTHINKXY]0,0"}, {"** Your think location has changed."}},
        {"SetSticky(10, 224);", {"[SETSTICKXY]10,224"}, {"** Your sticky location has changed."}},
        {"SetSticky(10, 300);", {}, {"** Invalid sticky location: 10 - 300"}},
        {"SetNameY(215);", {"[SET NAME Y]215"}, {"** Your name location has changed."}},
        {"SetNameY(216);", {}, {"** Invalid name location: 216"}},
        {"SetName('New Name');", {"[NAMECHANGE]80,New Name"}, {}},
        {"SendData(IntToStr(MyPropsNumber));", {"[SEND DATA ]1"}, {}},
    };
    // Both recorders are emptied in each pass, so a row sees its own lines and no earlier ones.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_NO_FATAL_FAILURE(runRoom(c.body));
        EXPECT_EQ(sender.taken(), c.sent);
        EXPECT_EQ(chatLines(), c.log);
    }
    ASSERT_NO_FATAL_FAILURE(runClient("NotifyAVChange; GoNaked;"));
    EXPECT_EQ(room.avChanges, 1);
    EXPECT_EQ(own.naked, 1);
}

TEST_F(OwnAvRoutines, PixelsAreClampedInTheCallersVariablesAndStoredColumnByColumn)
{
    // The frame shares its buffer with another holder, as a worn prop does with the box cache.
    users[0].av.props[0] = users.blankAv.props[0];
    // This copy has to exist before the first SetAVPixel, or the write would have no second holder
    // to detach from.
    const avatars::PropRec held = users[0].av.props[0];
    const QByteArray vars = "F, X, Y, R, G, B, A : Integer";
    const QByteArray report = "SendData(IntToStr(R) + ',' + IntToStr(G) + ',' + IntToStr(B) + ',' + IntToStr(A));";

    // The report sends the variables after the call, so 300 coming back as 255 and -5 as 0 shows
    // that SetAVPixel writes the clamped values into the script's own variables.
    ASSERT_NO_FATAL_FAILURE(runRoom("F := 1; X := 1; Y := 0; R := 300; G := -5; B := 7; A := 128;"
                                    "SetAVPixel(F, X, Y, R, G, B, A);" + report, vars));
    EXPECT_EQ(sender.taken(), QByteArrayList{"[SEND DATA ]255,0,7,128"});
    const QByteArray &bytes = users[0].av.props[0].bytes();
    // The index is X * 224 + Y, here 1 * 224 + 0. Row order would have put the pixel at index 1.
    // The four planes follow one another as R, G, B, A, each kPropPlaneSize bytes long.
    EXPECT_EQ(quint8(bytes[224]), 255) << "(1, 0) is index 224 of each plane";
    EXPECT_EQ(quint8(bytes[avatars::kPropPlaneSize + 224]), 0);
    EXPECT_EQ(quint8(bytes[2 * avatars::kPropPlaneSize + 224]), 7);
    EXPECT_EQ(quint8(bytes[3 * avatars::kPropPlaneSize + 224]), 128);
    EXPECT_EQ(held.pixel(1, 0), avatars::PlanePixel{}) << "the other holder keeps its copy";
    // The buffer's address after the first write. It is read through constData(), which does not
    // detach, so a changed address later can only come from the routines.
    const char *detached = users[0].av.props[0].bytes().constData();

    // A second pixel writes in place: one detach, never a copy per pixel.
    ASSERT_NO_FATAL_FAILURE(runRoom("F := 1; X := 223; Y := 223; R := 1; G := 2; B := 3; A := 4;"
                                    "SetAVPixel(F, X, Y, R, G, B, A);"
                                    "R := 0; G := 0; B := 0; A := 0; X := 1; Y := 0;"
                                    "GetAVPixel(F, X, Y, R, G, B, A);" + report, vars));
    // The variables are zeroed before GetAVPixel, so these values were read from the frame: the
    // pixel at (1, 0) survived the write at (223, 223), the last valid position.
    EXPECT_EQ(sender.taken(), QByteArrayList{"[SEND DATA ]255,0,7,128"});
    EXPECT_EQ(users[0].av.props[0].bytes().constData(), detached);
    EXPECT_EQ(users[0].av.props[0].pixel(223, 223), (avatars::PlanePixel{1, 2, 3, 4}));

    // A frame past MyPropCount, or a pixel off the prop, changes nothing, the variables included.
    const avatars::PropRec before = users[0].av.props[0];
    // Frames count from 1 and own.count is 1, so 2 and 0 are both outside; pixels run from 0 to
    // 223. R stays 300 in the reports, which means the range check comes before the clamping.
    for (const char *bad : {"F := 2; X := 0; Y := 0;", "F := 1; X := 224; Y := 0;", "F := 1; X := 0; Y := -1;",
                            "F := 0; X := 0; Y := 0;"}) {
        SCOPED_TRACE(bad);
        ASSERT_NO_FATAL_FAILURE(runRoom(QByteArray(bad) + "R := 300; G := -5; B := 9; A := 9;"
                                        "SetAVPixel(F, X, Y, R, G, B, A);" + report + "GetAVPixel(F, X, Y, R, G, B, A);" + report,
                                        vars));
        EXPECT_EQ(sender.taken(), (QByteArrayList{"[SEND DATA ]300,-5,9,9", "[SEND DATA ]300,-5,9,9"}));
    }
    EXPECT_EQ(users[0].av.props[0], before);
}

TEST_F(OwnAvRoutines, FramesAreAddedUpToSixteenAndClearedToZero)
{
    // With 15 frames the first AddAVFrame makes the sixteenth and the second finds the AV full.
    // The single ID drawn, checked below, shows that the second call stops before asking for one.
    own.count = 15;
    users[0].av.frameCount = 15;
    ASSERT_NO_FATAL_FAILURE(runClient("AddAVFrame; AddAVFrame;"));
    EXPECT_EQ(users[0].av.frameCount, 16);
    EXPECT_EQ(own.count, 16);
    // The fake's ID has 30 characters and the record keeps 28, so the closing 01 is cut off and
    // the name ends in zeros.
    EXPECT_EQ(users[0].av.props[15].id(), QByteArray("NEWPROPID000000000000000000001").left(28));
    EXPECT_EQ(own.ids, 1);
    EXPECT_TRUE(sender.taken().isEmpty()) << "nothing is sent";

    // MyPropCount below 16 does not take the AV past 16 frames.
    own.count = 5;
    ASSERT_NO_FATAL_FAILURE(runClient("AddAVFrame;"));
    EXPECT_EQ(users[0].av.frameCount, 16);
    EXPECT_EQ(own.count, 5);

    // Nines in all planes make the clearing visible. own.count is still 5 here, so frame 3 is in
    // range while frame 6 is past it, and its ID comes back as an empty text after the bar.
    users[0].av.props[2].fillPlanes({9, 9, 9, 9});
    users[0].av.props[2].setId("FRAME3");
    ASSERT_NO_FATAL_FAILURE(runRoom("ClearAVFrame(3); ClearAVFrame(6); SendData(GetAVFrameIDHash(3) + '|' + "
                                    "GetAVFrameIDHash(6));"));
    EXPECT_EQ(users[0].av.props[2].pixel(100, 50), avatars::PlanePixel{}) << "zero planes, not the empty pixel";
    EXPECT_EQ(users[0].av.props[2].id(), "FRAME3");
    EXPECT_EQ(sender.taken(), QByteArrayList{"[SEND DATA ]FRAME3|"});
}

TEST_F(OwnAvRoutines, SaveAvFrameAppendsAtTheSetsEndAndRoomScriptsAskFirst)
{
    const QString setPath = dir.file("My Set.vps");
    avatars::PropSetFile set(setPath);
    QString error;
    // create and append leave two props in the file, at indexes 0 and 1, so the next one saved
    // must land at index 2.
    ASSERT_TRUE(set.create(avatars::PropRec(), &error));
    ASSERT_TRUE(set.append(avatars::PropRec(), &error));
    own.setPath = setPath;
    own.count = 2;
    users[0].av.props[0].setId("FRAME1");

    // own.count is 2, so frame 1 is saved and frame 3 is passed over: the set grows by one, and
    // propSetGrew hears the new last index.
    ASSERT_NO_FATAL_FAILURE(runClient("SaveAVFrameToPropSet(1); SaveAVFrameToPropSet(3);"));
    EXPECT_EQ(set.count(), 3);
    EXPECT_EQ(set.read(2)->id(), "FRAME1");
    EXPECT_EQ(own.grew, std::vector<int>{2});
    EXPECT_TRUE(prompts.asked.isEmpty()) << "client scripts are not asked";

    // A room script: asked once per visit; No writes nothing and is no error.
    ASSERT_NO_FATAL_FAILURE(runRoom("SaveAVFrameToPropSet(1); SaveAVFrameToPropSet(1);"));
    // Two calls and one question: the first answer, a No here, also holds for the second call.
    EXPECT_EQ(prompts.asked, QStringList{"The room script wants to add props to your prop set. Allow?"});
    EXPECT_EQ(set.count(), 3);
    EXPECT_TRUE(chatLines().isEmpty());

    host->roomBuilt(); // a new visit asks again
    prompts.yesNo = {true};
    // Three saves against a cap of 2: the set goes from 3 to 5 and the third save ends the run
    // with an error. The prop appended by the client script earlier does not count towards this
    // cap.
    services->caps.propSetAppends = 2;
    ASSERT_NO_FATAL_FAILURE(runRoom("SaveAVFrameToPropSet(1); SaveAVFrameToPropSet(2); SaveAVFrameToPropSet(1);"));
    EXPECT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(set.count(), 5);
    const QByteArrayList log = chatLines();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("[Room Script Runtime Error] : Prop set limit reached: My Set.vps")) << log[0].constData();

    // The error names the file without its folder, and a client script's error has a different
    // prefix from a room script's.
    own.setPath = dir.file("gone.vps");
    ASSERT_NO_FATAL_FAILURE(runClient("SaveAVFrameToPropSet(1);"));
    const QByteArrayList missing = chatLines();
    ASSERT_EQ(missing.size(), 1);
    EXPECT_TRUE(missing[0].startsWith("[Client Runtime Error] : Prop set not found: gone.vps")) << missing[0].constData();
}

TEST_F(OwnAvRoutines, WearPropsByIdKeepsEachEntrysFrameUpToSixteen)
{
    // Seventeen entries, P1 to P17, each closed by a bar. The first sixteen are sent with their
    // frame numbers and P17 is dropped.
    QByteArray list;
    for (int i = 1; i <= 17; ++i)
        list += "P" + QByteArray::number(i) + '|';
    ASSERT_NO_FATAL_FAILURE(runClient("WearPropsByID('" + list + "');"));
    const QByteArrayList sent = sender.taken();
    ASSERT_EQ(sent.size(), 16);
    EXPECT_EQ(sent[0], "[RMAVFRAME#]1,P1");
    EXPECT_EQ(sent[15], "[RMAVFRAME#]16,P16");
    EXPECT_EQ(users[0].av.frameCount, 16);
    EXPECT_EQ(users[0].av.props[4].id(), "P5") << "a requested prop keeps its frame";
}

namespace {

using Lines = std::vector<std::pair<qint64, QByteArray>>;

} // namespace

TEST_F(OwnAvRoutines, GesturesStepOnTheClockAndRestoreAndAnnounceMyAv)
{
    // The place, depth and prop that the gesture must bring back. The values differ from the ones
    // it sets itself, so each restoring line can be told apart.
    users[0].x = 100;
    users[0].y = 120;
    users[0].z = 7;
    users[0].av.frameCount = 1;
    users[0].av.props[0].setId("WORN1");
    // The gesture is called directly with the fake steps, so its five-second wait passes at once
    // and each line is stamped with the fake time.
    test::FakeClockSteps steps(*services, sender);
    scripting::runGesture(steps, scripting::Gesture::Kiss);
    EXPECT_EQ(steps.lines, (Lines{{0, "[SET MY Z  ]255"},
                                  {0, "[MOVE TO XY]-64,-53"},
                                  {0, "[ROOMSPEACH]Kiss!"},
                                  {5000, "[MOVE TO XY]100,120"},
                                  {5000, "[RMAVFRAME#]1,WORN1"},
                                  {5000, "[SET MY Z  ]7"}}));
    EXPECT_EQ(room.macros, std::vector<int>{2});
    EXPECT_EQ(room.avChanges, 1) << "the props put on again are announced";
    EXPECT_EQ(users.myPosX, 100);
    EXPECT_EQ(users[0].av.frameCount, 1);

    settings.setText(Setting::HugMacro, "4");
    test::FakeClockSteps hug(*services, sender);
    // The hug's wait would pass 1000 ms, so the fake stops the clock there and wait returns false.
    // runGesture turns that into a HostError, which leaves out everything after the wait.
    hug.cancelAt = 1000;
    EXPECT_THROW(scripting::runGesture(hug, scripting::Gesture::Hug), script::HostError);
    EXPECT_EQ(hug.sent(), (QByteArrayList{"[SET MY Z  ]255", "[MOVE TO XY]-64,-53", "[ROOMSPEACH]Hugs!"}));
    EXPECT_EQ(room.macros, (std::vector<int>{2, 4}));
    EXPECT_EQ(users[0].x, -64) << "a cancel in the wait restores nothing";
    EXPECT_EQ(room.avChanges, 1);
}

TEST_F(OwnAvRoutines, LeavingTheRoomEndsAKissInItsWait)
{
    ASSERT_TRUE(loadRoomScript("begin Kiss; SendData('after'); end."));
    host->runRoomScript(5, "Room", "Tester", {});
    // The host's own clock runs here. Seeing the spoken line first makes sure that the kiss has
    // begun before the room changes, and reading sender.lines leaves the record whole for the
    // checks at the end.
    ASSERT_TRUE(test::waitUntil([&] { return sender.lines.contains("[ROOMSPEACH]Kiss!"); }, 5000));
    QElapsedTimer timer;
    timer.start();
    host->roomBuilt();
    ASSERT_TRUE(idle());
    // The full wait takes 5000 ms, so finishing below 4000 shows that the room change cut it
    // short.
    EXPECT_LT(timer.elapsed(), 4000);
    const QByteArrayList sent = sender.taken();
    EXPECT_FALSE(sent.contains("[SEND DATA ]after"));
    // My depth was 0 before the kiss, so this is the line that the restoring part would have sent.
    EXPECT_FALSE(sent.contains("[SET MY Z  ]0"));
}
