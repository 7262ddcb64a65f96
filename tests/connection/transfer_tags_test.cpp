// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/transfer_tags.h"

#include "avatars/prop_image.h"
#include "connection/chunk_codec.h"
#include "connection/prop_header.h"
#include "transfer_fixture.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qo::connection;
using qo::Setting;
namespace avatars = qo::avatars;
using qo::test::sampleBlob;
using qo::test::sampleProp;
using qo::test::TransferFixture;

// Drives the transfer handlers with single server lines and checks the lines sent back, their
// times, the files written and the users' records. Uploads are paced: a start line, chunks and a
// closing line go out as the fake clock runs. Props are pulled: the client asks for a part, waits
// after receiving it and asks for the next, while the parts are gathered until the final line. The
// transfer tests build their own fixtures, so cache and clock start afresh, and timers.runAll()
// must come before anything delayed is checked.
TEST(PropHeader, TextRoundTrips)
{
    avatars::PropRec p = sampleProp("ID1");
    p.setAnchor(avatars::Anchor::TalkX, 200);
    p.setDelay(9);
    p.setReservedByte(255);
    p.setReservedTail({1, 2, 3, 4});
    const QByteArray text = propHeaderText(p);
    // Eighteen fields, each closed by a bar: seven anchors, four texts, the delay, the reserved
    // byte, the grid position and four tail bytes.
    EXPECT_EQ(text.count('|'), 18);
    EXPECT_TRUE(text.startsWith("200|0|0|0|0|0|80|ID1|Hat|Me|010120|9|255|5|1|2|3|4|"));
    avatars::PropRec q;
    // q starts blank, so a field lost on either side would show in the second text. Pixels are not
    // part of the header, hence texts are compared and not props.
    applyPropHeader(text, q);
    EXPECT_EQ(propHeaderText(q), text);
}

TEST(TransferTags, PropRecordUploadOfAWornPropIsPaced)
{
    TransferFixture f;
    f.users[0].av.props[0] = sampleProp("WORN1");
    f.users[0].av.frameCount = 1;
    f.line("[SENDAPROP ]", "worn1"); // matched ignoring case, written under its own ID
    ASSERT_TRUE(QFile::exists(f.cache("WORN1.prp")));
    EXPECT_EQ(f.released, 0); // the reader waits while the upload runs
    f.timers.runAll();
    EXPECT_EQ(f.released, 1);
    // One start line, 65 chunks and the final line. The start line announces the length of the
    // whole Base64 text: 65 * 4096 + 1496 = 267736.
    ASSERT_EQ(f.sender.lines.size(), 67);
    EXPECT_EQ(f.sender.lines[0], "[PROPSTART#]worn1|||267736");
    EXPECT_EQ(f.sender.lines[65].left(12), "[PROPCHUNK#]");
    EXPECT_EQ(f.sender.lines[66].size(), 12 + 8 + 1496);
    // 100 ms after each chunk; the final follows chunk 65 at once; my AV announced 500 ms later.
    EXPECT_EQ(f.sender.times[1], 0u);
    EXPECT_EQ(f.sender.times[2], 100u);
    EXPECT_EQ(f.sender.times[66], f.sender.times[65]);
    // Chunk 65 goes out at 64 * 100 = 6400 ms and the final line with it; the pause after that
    // chunk gives 6500 and the announcement 7000.
    EXPECT_EQ(f.timers.now(), 65u * 100 + 500);
    EXPECT_EQ(f.avChanges(), 1);
    QByteArray text;
    // Skips the 12 bytes of the tag and the 8 of "worn1|||". The parts are cuts of one Base64
    // text, so they are joined before decoding.
    for (int k = 1; k < 67; ++k)
        text += f.sender.lines[k].mid(20);
    const auto bytes = decodeBase64Strict(text);
    ASSERT_TRUE(bytes);
    const auto sent = avatars::PropRec::fromBytes(*bytes);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->date(), todayStamp()); // stamped when written
    EXPECT_TRUE(f.display.events.contains("status Prop UL: 65 of 65"));
}

TEST(TransferTags, MissingUploadSourceSendsNothing)
{
    TransferFixture f;
    f.line("[SENDAPROP ]", "NOPE");
    f.line("[SENDABLOB ]", "[nothing]2");
    // This name is refused as a name, so the third chat line does not speak of a missing file.
    f.line("[SENDAPROP ]", "../escape");
    f.timers.runAll();
    EXPECT_TRUE(f.sender.lines.isEmpty());
    ASSERT_EQ(f.chat.lines.size(), 3);
    EXPECT_TRUE(f.chat.lines[0].endsWith("NOPE.prp not found to upload"));
    EXPECT_TRUE(f.chat.lines[2].startsWith("Transfer dropped: refused file name"));
}

// A user blob and a room blob go up alike; only the closing load line differs.
TEST(TransferTags, BlobUploadKeysOnThePayloadAndLeavesTheGauge)
{
    for (const auto &[tag, load] : {std::pair{"[SENDABLOB ]", "[LOAD BLOB#][b1]3"}, std::pair{"[SENDRBLOB ]", "[LOADRMBLB#][b1]3"}}) {
        SCOPED_TRACE(tag);
        TransferFixture f;
        // The number in the payload counts from one: [b1]3 belongs to blobs[2].
        f.users[0].blobs[2] = sampleBlob("b1");
        f.line(tag, "[b1]3");
        f.timers.runAll();
        // Start, five chunks, final and load line. The text has 5 * 4096 + 1412 = 21892
        // characters.
        ASSERT_EQ(f.sender.lines.size(), 8);
        EXPECT_EQ(f.sender.lines[0], "[BLOBSTART#][b1]3|||21892");
        EXPECT_EQ(f.sender.lines[6].size(), 12 + 8 + 1412);
        EXPECT_EQ(f.sender.lines[7], load);
        EXPECT_EQ(f.sender.times[7] - f.sender.times[6], 100u + 500u);
        for (const QByteArray &e : f.display.events)
            EXPECT_FALSE(e.startsWith("gauge"));
    }
}

TEST(TransferTags, UploadStopsAtTheFirstFailedWrite)
{
    TransferFixture f;
    f.users[0].blobs[0] = sampleBlob("b2");
    // The start line and two chunks get through; the third chunk is the write that fails.
    f.sender.failAfter = 3;
    f.line("[SENDABLOB ]", "[b2]1");
    f.timers.runAll();
    EXPECT_EQ(f.sender.lines.size(), 3);
    EXPECT_FALSE(f.sender.tags().contains("[BLOBFINAL#]"));
    EXPECT_FALSE(f.sender.tags().contains("[LOAD BLOB#]"));
    EXPECT_TRUE(f.chat.lines.back().startsWith("Upload stopped: [BLOBCHUNK#]"));
    // The token is let go after a failure too; otherwise the reader would wait for an upload that
    // has already ended.
    EXPECT_EQ(f.released, 1);
}

TEST(TransferTags, MediaUploadOnlyForARequestedPath)
{
    TransferFixture f;
    const QString path = f.dir.file("room.wav");
    f.dir.write("room.wav", QByteArray(4096, '\x05'));
    // Nobody has asked to upload this path yet, so the server's line alone must not send any of
    // the file.
    f.line("[SEND MEDIA]", path.toLocal8Bit());
    EXPECT_TRUE(f.sender.lines.isEmpty());
    EXPECT_TRUE(f.chat.lines.back().startsWith("Upload refused"));

    // Notes the path and sends the request to the server; the same line coming back is what starts
    // the upload.
    ASSERT_TRUE(f.tags->requestMediaUpload(path));
    EXPECT_EQ(f.sender.lines.takeFirst(), "[SEND MEDIA]" + path.toLocal8Bit());
    // takeFirst() removed the request from lines, so times is emptied as well to keep both lists
    // in step.
    f.sender.times.clear();
    f.line("[SEND MEDIA]", path.toLocal8Bit());
    f.timers.runAll();
    EXPECT_EQ(f.sender.tags(), (QList<QByteArray>{"[BEGMEDIAUP]", "[ENDMEDIAUP]"}));
    EXPECT_EQ(f.sender.lines[1], "[ENDMEDIAUP]room.wav");
    EXPECT_TRUE(f.display.events.contains("status File UL: 1 of 2"));
    EXPECT_EQ(f.timers.now(), 600u);
    // A request is used once.
    f.line("[SEND MEDIA]", path.toLocal8Bit());
    EXPECT_EQ(f.sender.lines.size(), 2);
}

TEST(TransferTags, PropPulledPartByPart)
{
    TransferFixture f;
    const avatars::PropRec prop = sampleProp("P2");
    const QByteArray text = encodeBase64(prop.bytes());
    // The parts need a claimed entry to be gathered in; the line for Other.prp below has none and
    // is passed over.
    ASSERT_TRUE(f.tags->pendingDownloads().claim("P2.prp"));
    f.line("[PROPSTART ]", "[Alice|2]P2.prp|||ignored");
    EXPECT_EQ(f.sender.lines.back(), "[SNDAV PART]1,[Alice|2]P2.prp");
    EXPECT_EQ(f.users[1].transferState, 3);
    f.line("[PROPCHUNK ]", "[Alice|2]P2.prp|||" + text.left(200000));
    EXPECT_EQ(f.sender.lines.size(), 1); // 500 ms first
    f.timers.runAll();
    EXPECT_EQ(f.sender.lines.back(), "[SNDAV PART]2,[Alice|2]P2.prp");
    EXPECT_EQ(f.timers.now(), 500u);
    f.line("[PROPCHUNK ]", "[Nobody|2]Other.prp|||xx"); // no entry: nothing is sent
    f.timers.runAll();
    EXPECT_EQ(f.sender.lines.size(), 2);
    f.line("[PROPFINAL ]", "[Alice|2]P2.prp|||" + text.mid(200000));
    f.timers.runAll();
    EXPECT_EQ(f.users[1].transferState, 0);
    // The 2 in [Alice|2] counts from one, so props[1] is filled and the frame count has to reach
    // it.
    EXPECT_EQ(f.users[1].av.frameCount, 2);
    EXPECT_EQ(f.users[1].av.props[1].pixel(10, 20), prop.pixel(10, 20));
    EXPECT_EQ(f.users[1].av.props[1].date(), todayStamp());
    EXPECT_EQ(f.tags->pendingDownloads().used(), 0);
}

TEST(TransferTags, PullWithDialUpWaitsLonger)
{
    TransferFixture f;
    f.settings.setChecked(Setting::DialUpSpeed, true);
    f.settings.setText(Setting::PropChunkDLDelay, "0");
    f.tags->pendingDownloads().claim("X.prp");
    f.line("[PROPCHUNK ]", "[Alice|1]X.prp|||AAAA");
    f.timers.runAll();
    EXPECT_EQ(f.timers.now(), 502u); // 500 + 2 x max(1, 0)
}

TEST(TransferTags, DamagedOrShortPullsLeaveNoFile)
{
    TransferFixture f;
    struct Case {
        QByteArray data;
    };
    const QByteArray good = encodeBase64(sampleProp("Q").bytes());
    // Three kinds of bad data: text that is not Base64, Base64 of a record of the wrong size, and
    // a good record cut four characters short.
    for (const QByteArray &data : {QByteArray("not*base64"), encodeBase64(QByteArray(1000, 'x')), good.left(good.size() - 4)}) {
        f.tags->pendingDownloads().claim("Q.prp");
        f.line("[PROPFINAL ]", "[Alice|1]Q.prp|||" + data);
        f.timers.runAll();
        EXPECT_FALSE(QFile::exists(f.cache("Q.prp")));
        EXPECT_TRUE(f.chat.lines.back().startsWith("Prop Q.prp not saved"));
        // A failed pull gives its entry back as well, so failures cannot fill the table.
        EXPECT_EQ(f.tags->pendingDownloads().used(), 0);
    }
    // More text than a prop holds is dropped before it is kept.
    f.tags->pendingDownloads().claim("Q.prp");
    // A whole prop takes 267736 characters, so 300000 exceed it in one chunk. The entry goes at
    // once, without waiting for a final line.
    f.line("[PROPCHUNK ]", "[Alice|1]Q.prp|||" + QByteArray(300000, 'A'));
    EXPECT_EQ(f.tags->pendingDownloads().used(), 0);
    EXPECT_TRUE(f.chat.lines.back().contains("more data than a prop holds"));
}

TEST(TransferTags, UserProfileRequestsItsPropEvenWithTheTableFull)
{
    TransferFixture f;
    // Every place in the table is taken, so the request below can only go out if it does not
    // depend on a free entry.
    for (int i = 0; i < kPendingDownloads; ++i)
        f.tags->pendingDownloads().claim("busy" + QByteArray::number(i));
    f.line("[USRPROFILE]", "0|PP|Alice A|a@b.c|http://x|one|two|three|four|five|10,20,30", "Alice");
    EXPECT_EQ(f.sender.lines, QList<QByteArray>{"[SNDPRPTOME]Alice|||-1,PP"});
    EXPECT_EQ(f.profiles.shownFor, QList<QByteArray>{"Alice"});
    EXPECT_EQ(f.profiles.texts.name, "Alice A");
    EXPECT_EQ(f.profiles.texts.url, "http://x");
    // The five free texts follow the url, so the last of them is about[4]; the field after it is
    // the colour.
    EXPECT_EQ(f.profiles.texts.about[4], "five");
    EXPECT_EQ(f.profiles.colour, "10,20,30");
    EXPECT_EQ(f.tags->profilePropId(), "PP");
}

TEST(TransferTags, ProfilePropArrivesPartByPart)
{
    TransferFixture f;
    // The profile line comes first, as it sets the prop ID being waited for. It also sends a
    // request of its own, lines[0], which mid(1) skips below.
    f.line("[USRPROFILE]", "0|PP|n|e|u|1|2|3|4|5|", "Alice");
    const QByteArray text = encodeBase64(sampleProp("PP").bytes());
    f.line("[PROPRPSTRT]", "x,PP.prp");
    f.line("[PRPPROPBIT]", "x,PP.prp|||" + text.left(100000));
    f.line("[PROPROPLST]", "x,PP.prp|||" + text.mid(100000));
    f.timers.runAll();
    // Three lines bring two requests: the start asks for part 1 and the first piece for part 2,
    // while the last piece ends the exchange.
    EXPECT_EQ(f.sender.lines.mid(1), (QList<QByteArray>{"[NEEDPROPRP]1,PP.prp", "[NEEDPROPRP]2,PP.prp"}));
    EXPECT_TRUE(QFile::exists(f.cache("PP.prp")));
    EXPECT_EQ(f.profiles.previews, QList<QByteArray>{"PP.prp"});
}

// "Enable Profile" is off in a new store, as a new profile record holds it: requests are refused.
// Turned on, my profile goes out; to the system each line waits 1000 ms.
TEST(TransferTags, ProfileRequestsFollowEnableProfile)
{
    {
        TransferFixture f;
        f.line("[SNDPROFILE]", "Alice");
        f.timers.runAll();
        EXPECT_EQ(f.sender.lines, QList<QByteArray>{"[NO PROFILE]Alice"});
        f.line("[NO PROFILE]", {}, "Alice");
        EXPECT_EQ(f.chat.lines.back(), "*** System *** Alice does not have profiles enabled.");
    }
    TransferFixture f;
    f.settings.setChecked(Setting::SetupEnableProfileCheckBox, true);
    MyProfile mine;
    mine.propId = "MYPROP";
    mine.name = "Me";
    mine.about[0] = "hello";
    f.profiles.mine = mine;
    f.line("[SNDPROFILE]", "SYSTEM");
    f.timers.runAll();
    // Empty fields go out as one blank each: of the five free texts only the first was set, so
    // four blanks follow "hello".
    EXPECT_EQ(f.sender.lines, (QList<QByteArray>{"[MY PROPROP]MYPROP",
                                                 "[MY PROFILE]N0|MYPROP|Me| | |hello| | | | |0,0,0|||SYSTEM"}));
    // The waits add up: the second line starts its 1000 ms when the first has gone.
    EXPECT_EQ(f.sender.times, (QList<std::uint32_t>{1000, 2000}));
}

TEST(TransferTags, SpriteRequestsAndTheirAnswers)
{
    TransferFixture f;
    // Sprite numbers are held to the eight slots of a user, so 12 is requested as slot 8 of user 1
    // and later lands in blobs[7].
    f.line("[LOAD BLOB#]", "[abc]12", "Alice");
    EXPECT_EQ(f.sender.lines.back(), "[SEND BLOB ][1,8]abc.blb");
    EXPECT_EQ(f.chat.lines.back(), "Requesting sprite: abc.blb");
    // A room sprite is requested by slot alone, without a user, and 0 is raised to 1.
    f.line("[LOADRMBLB#]", "[abc]0", "Alice");
    EXPECT_EQ(f.sender.lines.back(), "[SENDRMBLOB][1]abc.blb");

    const avatars::BlobRec blob = sampleBlob("abc.blb");
    const QByteArray text = encodeBase64(blob.bytes());
    // A sprite comes whole in one line, with the record after the bar, so no further part is asked
    // for.
    f.line("[BLOB START]", "[1,8]abc.blb|" + text);
    EXPECT_EQ(f.chat.lines.back(), "File Downloaded: abc.blb");
    EXPECT_EQ(f.users[1].blobs[7], blob);

    // Not asked for this index: the file is cached, no user changes.
    f.line("[BLOB START]", "[0,1]abc.blb|" + text);
    EXPECT_NE(f.users[0].blobs[0], blob);
    // Asked for Alice, but someone else holds the index now.
    f.line("[LOAD BLOB#]", "[def]2", "Alice");
    // The index stays in use under another name. The sprite was meant for Alice, so the file is
    // kept but Bob's slot must not change.
    f.users[1].setName("Bob");
    f.line("[BLOB START]", "[1,2]def.blb|" + encodeBase64(sampleBlob("def.blb").bytes()));
    EXPECT_TRUE(QFile::exists(f.cache("def.blb")));
    EXPECT_NE(f.users[1].blobs[1].id(), "def.blb");
    // Out-of-range slots skip only the load.
    f.line("[RMBLBSTART]", "[-1]room.blb|" + text);
    EXPECT_TRUE(QFile::exists(f.cache("room.blb")));
    f.line("[RMBLBSTART]", "[64]room.blb|" + text);
    // Room slots are taken as they stand: 64 is blobs[64], without the shift by one that user
    // slots have.
    EXPECT_EQ(f.local.sprites.blobs[64], blob);
    // Damaged text: a chat line, no file.
    f.line("[BLOB START]", "[1,1]bad.blb|@@@@");
    EXPECT_FALSE(QFile::exists(f.cache("bad.blb")));
    EXPECT_TRUE(f.chat.lines.back().startsWith("Sprite bad.blb not saved"));
}

TEST(TransferTags, CachedSpriteLoadsAtOnceAndIgnoredSendersAreSkipped)
{
    TransferFixture f;
    const avatars::BlobRec blob = sampleBlob("zz");
    QString error;
    // With the file in the cache beforehand, the sprite is loaded without a request to the server.
    ASSERT_TRUE(avatars::writeBlobFile(f.cache("zz.blb"), blob, &error));
    f.line("[LOAD BLOB#]", "[zz]0", "Alice");
    EXPECT_EQ(f.users[1].blobs[0], blob);
    f.line("[LOAD BLOB#]", "[zz]2", "Stranger"); // not in the room
    EXPECT_TRUE(f.sender.lines.isEmpty());
    f.users[1].userId = "U1";
    // The entry goes by user ID. The line that follows names a sprite that is not cached, so a
    // sender who was let through would cause a request.
    f.local.ignoreList.add("U1", "", "");
    f.line("[LOAD BLOB#]", "[other]2", "Alice");
    EXPECT_TRUE(f.sender.lines.isEmpty());
}

TEST(TransferTags, FileStreamsAreKeptApartAndCheckedBySize)
{
    TransferFixture f;
    const QByteArray a(10000, 'a'), b(5000, 'b');
    const QByteArray ta = encodeBase64(a), tb = encodeBase64(b);
    f.line("[MFILESTART]", "a.bin|10000");
    // 4000 characters of Base64 carry 3000 bytes, the figure the status shows.
    f.line("[MFILECHUNK]", "a.bin|" + ta.left(4000));
    EXPECT_TRUE(f.display.events.contains("status Transfering 3000 of 10000 bytes"));
    f.line("[DFILECHUNK]", "b.txt|" + tb.left(4000)); // interleaved
    f.line("[MFILEFINAL]", "a.bin|" + ta.mid(4000));
    // b.txt had no start line, so its size was never announced; the chunk and the last piece are
    // enough to save it.
    f.line("[END DNLOAD]", "b.txt|" + tb.mid(4000));
    EXPECT_EQ(f.dir.read("Downloads/a.bin"), a);
    EXPECT_EQ(f.dir.read("Downloads/b.txt"), b);
    EXPECT_TRUE(f.chat.lines.contains("File Downloaded: a.bin"));
    EXPECT_TRUE(f.display.events.contains("status Transfered 10000 bytes"));

    // Cut off midway, then the next sign-on: no file, no "File Downloaded: ".
    f.chat.lines.clear();
    f.line("[MFILESTART]", "c.bin|10000");
    f.line("[MFILECHUNK]", "c.bin|" + ta.left(4000));
    // Drops what was gathered so far. The late final line for c.bin must then not pass for a whole
    // file.
    f.tags->clearTransfers();
    f.line("[MFILEFINAL]", "c.bin|" + ta.mid(8000));
    EXPECT_FALSE(QFile::exists(f.dir.file("Downloads/c.bin")));
    EXPECT_FALSE(f.chat.lines.contains("File Downloaded: c.bin"));

    // Wrong size, bad name.
    f.line("[MFILESTART]", "d.bin|9999");
    // 10000 bytes arrive where 9999 were announced, so the file is not kept.
    f.line("[MFILEFINAL]", "d.bin|" + ta);
    EXPECT_FALSE(QFile::exists(f.dir.file("Downloads/d.bin")));
    f.line("[MFILESTART]", "../e.bin|4");
    f.line("[MFILEFINAL]", "../e.bin|QUJD");
    EXPECT_FALSE(QFile::exists(f.dir.file("e.bin")));
    EXPECT_TRUE(f.chat.lines.back().startsWith("Download dropped: refused file name"));
}

TEST(TransferTags, PropHeaderFillsTheSlotAndFetchesThePicture)
{
    TransferFixture f;
    const avatars::PropRec p = sampleProp("H 1");
    // The line names the user, the slot counted from one and the prop ID: slot 3 fills props[2]
    // and makes the frame count 3.
    f.line("[PRPHEADDER]", "Alice|||3,H 1|||" + propHeaderText(p));
    ASSERT_TRUE(QFile::exists(f.cache("H 1.prp")));
    EXPECT_EQ(f.users[1].av.frameCount, 3);
    EXPECT_EQ(f.users[1].av.props[2].name(), "Hat");
    EXPECT_EQ(f.users[1].av.props[2].pixel(5, 5).a, 0); // zero planes until the picture comes
    EXPECT_EQ(f.pictures.fetches, QList<QByteArray>{"[PROP]H 1.png"});

    // The picture is there: planes from it, every slot that wears the prop gets it, and so do
    // the room AVs it starts (in any case) in the strip.
    ASSERT_TRUE(avatars::propToImage(p).save(f.cache("[PROP]H 1.png"), "png"));
    // My slot now wears the same prop, still without its picture, so the next header has two
    // wearers to fill.
    f.users[0].av.props[5] = f.users[1].av.props[2];
    f.room.setAvCount(3);
    f.room.setRoomAvPropId(1, 1, "other");
    f.room.setRoomAvPropId(3, 1, "h 1");
    const int redraws = f.view.redraws;
    // The name belongs to no user in the room, so this header reaches only those who already wear
    // the prop, and the strip.
    f.line("[PRPHEADDER]", "Prop Room Prop|||3,H 1|||" + propHeaderText(p));
    EXPECT_EQ(f.users[0].av.props[5].pixel(7, 9), p.pixel(7, 9));
    EXPECT_EQ(f.users[1].av.props[2].pixel(7, 9), p.pixel(7, 9));
    EXPECT_EQ(f.pictures.fetches.size(), 1);
    // AV 3 matches although its ID is written in lower case; AV 1 starts with another prop and
    // stays out.
    EXPECT_EQ(f.pictures.stripCells, (QMap<int, QByteArray>{{3, "H 1"}}));
    EXPECT_GT(f.view.redraws, redraws);
    const auto cached = avatars::readPropFile(f.cache("H 1.prp"), nullptr);
    ASSERT_TRUE(cached);
    // The cached record has the planes as well, so the picture is not limited to the copies in
    // memory.
    EXPECT_EQ(cached->pixel(100, 3), p.pixel(100, 3));
}

TEST(TransferTags, PropUploadingMarksTheSender)
{
    TransferFixture f;
    f.line("[PROP-ULING]", {}, "Alice");
    EXPECT_EQ(f.users[1].transferring, 1);
    EXPECT_EQ(f.users[1].transferState, 3);
    // This sender has no index in the room; the call only has to return.
    f.line("[PROP-ULING]", {}, "Nobody");
}

TEST(TransferTags, EveryTransferRowIsInstalled)
{
    TransferFixture f;
    for (const char *tag : {"[SNDTHEPROP]", "[PROP-ULING]", "[SENDAPROP ]", "[SENDABLOB ]", "[SENDPROPRP]",
                            "[SEND MEDIA]", "[PROPSTART ]", "[PROPCHUNK ]", "[PROPFINAL ]", "[PRPHEADDER]",
                            "[USRPROFILE]", "[PROPRPSTRT]", "[PRPPROPBIT]", "[PROPROPLST]", "[SNDPROFILE]",
                            "[NO PROFILE]", "[BLOB START]", "[RMBLBSTART]", "[LOAD BLOB#]", "[LOADRMBLB#]",
                            "[MFILESTART]", "[MFILECHUNK]", "[MFILEFINAL]", "[DFILECHUNK]", "[END DNLOAD]"}) {
        // ASSERT, because hasHandler() is asked by row and an unknown tag has none.
        ASSERT_NE(tagRow(tag), kNoRow) << tag;
        EXPECT_TRUE(f.dispatcher.hasHandler(tagRow(tag))) << tag;
    }
}
