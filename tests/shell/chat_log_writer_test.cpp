// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/chat_log_writer.h"

#include "common/settings_store.h"
#include "support/fakes/recording_sender.h"
#include "support/temp_app_dir.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace qo::shell;

namespace {

// Drives a ChatLogWriter with chat lines and checks what reaches its surroundings. Fixture ties
// one writer to a settings store and a FakeHost. The host hands out the FakeSink that collects
// styled lines, and it records debug copies, opened songs, room speech and scored games. Tests
// prepare settings, friends, folders or quiz state first, then add lines, then read those records
// or the writer's own memory of links and song names. A few tests call the free styling,
// name-cleaning and sorting functions directly.
struct FakeSink : ChatLogSink {
    void appendLogLine(const LogLine &line) override { lines.append(line); }
    void scrollLogToEnd() override { ++scrolls; }
    QList<LogLine> lines;
    int scrolls = 0;
};

// Stands in for the client around the writer. The log window is null until a sink is assigned, and
// room speech goes through a recording sender, so an answer shows up as one line with its
// "[ROOMSPEACH]" tag in front.
struct FakeHost : ChatLogHost {
    ChatLogSink *logWindow() override { return sink; }
    bool closing() const override { return closed; }
    void debugCopy(const QByteArray &t) override { debug.append(t); }
    QList<FriendColour> friendColours() override { return friends; }
    QStringList mp3Folders() override { return folders; }
    void playSong(const QString &p) override { opened.append(p); }
    bool sendRoomSpeech(const QByteArray &t) override { return sender.sendLine("[ROOMSPEACH]", t); }
    void gameScored(QuizGame g) override { scored.append(g); }

    ChatLogSink *sink = nullptr;
    qo::test::RecordingSender sender;
    bool closed = false;
    QList<QByteArray> debug;
    QList<QString> opened;
    QList<FriendColour> friends;
    QStringList folders;
    QList<QuizGame> scored;
};

// Member order matters here: the writer is built from the settings and host above it, and the
// references below it bind to members of that host and writer. Moving a reference above its target
// would bind it to an object not yet constructed.
struct Fixture {
    FakeSink sink;
    FakeHost host;
    qo::SettingsStore settings;
    ChatLogWriter writer{settings, host};
    qo::test::RecordingSender &sender = host.sender;
    QList<QByteArray> &debug = host.debug;
    QList<QString> &opened = host.opened;
    QList<FriendColour> &friends = host.friends;
    QStringList &folders = host.folders;
    ChatQuiz &quiz = writer.quiz();
    QList<QuizGame> &scored = host.scored;

    Fixture()
    {
        host.sink = &sink;
        // These three are on by default so that tests see debug copies, song requests and the
        // "Played: " line without further setup. Tests about a switch turn it off themselves.
        settings.setChecked(qo::Setting::RunInDebugMode, true);
        settings.setChecked(qo::Setting::PlayMP3S, true);
        settings.setChecked(qo::Setting::LogSongInfo, true);
    }
    // Joins the span texts and ignores their styles. For a line that ends in a link the result has
    // one blank more than the input, because styling adds a blank span after such a link.
    QByteArray shown(int i) const
    {
        QByteArray t;
        for (const LogSpan &s : sink.lines[i].spans)
            t += s.text;
        return t;
    }
};

TEST(ChatLogWriter, LinkMemoryTakesTheFirstPrefixPastPositionOne)
{
    // The remembered link runs from its prefix to the end of the line, blanks included, unlike the
    // styled link, which stops at the first blank. In the third row "http:" sits at index 0 and is
    // passed over, so "rm:" at index 25 supplies "rm:7".
    struct Case { QByteArray line, link; };
    const Case cases[] = {
        {"Alice: see http://a.example then rm:5", "http://a.example then rm:5"},
        {"http://start.example only", "keep"},
        {"http://start.example and rm:7", "rm:7"}, // http: at position 1 counts as absent
        {"x www.site and mailto:me", "mailto:me"}, // mailto: is sought before www.
        {"go prop:123", "prop:123"},
        {"HTTP://upper", "keep"},
    };
    for (const Case &c : cases) {
        Fixture f;
        // The preset value tells an untouched memory from one that was cleared: a line without a
        // usable link must leave "keep" in place.
        f.writer.setLastLogLink("keep");
        f.writer.addChatLine(c.line);
        EXPECT_EQ(f.writer.lastLogLink(), c.link) << c.line.toStdString();
    }
}

TEST(ChatLogWriter, LinksAreStyledUpToTheFirstBlank)
{
    // Text before the link has the Line style, while everything from the blank after it is Plain.
    // A line with a link thus gives three spans, and one without gives a single Line span.
    LogLine l = styleLogLine("Alice: go rm:5 now", std::nullopt);
    EXPECT_EQ(l.spans, (QList<LogSpan>{{"Alice: go ", SpanStyle::Line}, {"rm:5", SpanStyle::Link},
                                       {" now", SpanStyle::Plain}}));
    l = styleLogLine("QOC://host:1:2", std::nullopt);
    EXPECT_EQ(l.spans, (QList<LogSpan>{{"QOC://host:1:2", SpanStyle::Link}, {" ", SpanStyle::Plain}}));
    // The order of the searches decides, not the position: "prop:1" comes earlier in the text but
    // stays in the leading span, since "rm:" is sought first.
    l = styleLogLine("a prop:1 rm:2", std::nullopt); // qoc://, then rm:, then prop:
    EXPECT_EQ(l.spans[1], (LogSpan{"rm:2", SpanStyle::Link}));
    l = styleLogLine("plain", kSystemMaroon);
    EXPECT_EQ(l.spans, (QList<LogSpan>{{"plain", SpanStyle::Line}}));
}

TEST(ChatLogWriter, ColoursFriendsSystemAndPages)
{
    Fixture f;
    // Names match whatever their case, so both alice rows apply to the first line. The second row
    // supplies the colour, with its unreadable red part replaced.
    f.friends = {{"alice", "1", "2", "3"}, {"ALICE", "x", "20", "30"}, {"bob", "9", "9", "9"}};
    f.writer.addChatLine("      Alice: hi");
    // Bob is on the friends list with 9, 9, 9, yet the line comes out maroon: the system rule
    // outranks a friend's colour.
    f.writer.addChatLine("*** System *** Bob left");
    f.writer.addChatLine("***System*** notice");
    f.writer.addChatLine("** Page from Carl: help");
    f.writer.addChatLine("nobody here");
    ASSERT_EQ(f.sink.lines.size(), 5);
    EXPECT_EQ(f.sink.lines[0].colour, (Rgb{255, 20, 30})); // the last match wins; "x" is 255
    EXPECT_EQ(f.sink.lines[1].colour, kSystemMaroon);
    EXPECT_EQ(f.sink.lines[2].colour, kSystemMaroon);
    EXPECT_EQ(f.sink.lines[3].colour, kPageRed);
    EXPECT_FALSE(f.sink.lines[4].colour.has_value());
    EXPECT_EQ(f.shown(0), "      Alice: hi");
    EXPECT_EQ(f.sink.scrolls, 5);
    EXPECT_EQ(f.debug.size(), 5);
}

TEST(ChatLogWriter, NothingOnceClosingHasBegun)
{
    // Both entry points must stop before the debug copy too. The debug setting is on in the
    // fixture, so an empty debug list shows that the closing check comes first.
    Fixture f;
    f.host.closed = true;
    f.writer.addChatLine("late");
    f.writer.addPlainLine("late too");
    EXPECT_TRUE(f.sink.lines.isEmpty());
    EXPECT_TRUE(f.debug.isEmpty());
}

TEST(ChatLogWriter, StarLinesAreRewrittenForTheLaterSteps)
{
    Fixture f;
    f.writer.addChatLine("xx*Alice*: hi");
    // The found name is how the test sees the rewritten line: next to the input, the first three
    // characters are gone and the second star has become a colon.
    EXPECT_EQ(f.writer.foundMp3Name(), "Alice:: hi");
    EXPECT_EQ(f.shown(0), "xx*Alice*: hi"); // the shown line is unchanged
}

TEST(ChatLogWriter, CleanMp3NameTable)
{
    // A leading track number goes, a single-part name is doubled to fill both artist and song, and
    // of the three parts in "a_b_c" only the first and last stay. A name of digits alone yields an
    // empty result, without even an extension.
    struct Case { QByteArray in, out; };
    const Case cases[] = {
        {"01 - Artist - Song.mp3", "Artist - Song.mp3"},
        {"Song.MP3", "Song - Song.mp3"},
        {"12.mp3", ""},
        {"a_b_c.wav", "a - c.wav"},
        {"Rock & Roll (Live), Pt 2.mp3", "Rock & Roll (Live), Pt - .mp3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cleanMp3Name(c.in), c.out) << c.in.toStdString();
}

TEST(ChatLogWriter, Mp3RequestOpensTheFirstHitOnce)
{
    qo::test::TempAppDir dir;
    dir.write("one/artist - song.mp3", "x");
    dir.write("two/artist - song.mp3", "x");
    Fixture f;
    // Both folders hold the same song, so the order of this list decides which copy is opened. The
    // size check below shows that the search ends at the first hit.
    f.folders = {dir.file("one"), dir.file("two")};
    f.writer.addChatLine("      Alice: ;playmp3 Artist - Song.mp3");
    ASSERT_EQ(f.opened.size(), 1);
    EXPECT_EQ(f.opened[0], dir.file("one/artist - song.mp3"));
    EXPECT_EQ(f.shown(0), "Played: " + dir.file("one/artist - song").toUtf8());
    // The remembered request is in lower case and without its four-character extension. The shown
    // path drops the extension as well.
    EXPECT_EQ(f.writer.requestedMp3Name(), "artist - song");
}

TEST(ChatLogWriter, Mp3RequestUsesTheListAndRefusesPaths)
{
    qo::test::TempAppDir dir;
    dir.write("lib/01 - The Band - Tune.mp3", "x");
    dir.write("lib/evil.sh", "x");
    Fixture f;
    f.settings.setChecked(qo::Setting::LogSongInfo, false);
    // An entry holds the file name, its folder and the cleaned name used for matching. The name's
    // ".Mp3" differs from the file on disk, which lets the found name below prove that it came
    // from the list.
    f.writer.mp3List().setEntries({{"01 - The Band - Tune.Mp3", dir.file("lib"), "the band - tune.mp3"}});
    f.writer.addChatLine("Bob: ;PLAYMP3 band - tune.mp3"); // "the " + the clean name
    ASSERT_EQ(f.opened.size(), 1);
    EXPECT_EQ(f.writer.foundMp3Name(), "01 - The Band - Tune.Mp3");
    // The folders are set only now, so the song opened above can only have come from the list.
    // From here on a folder search could reach evil.sh.
    f.folders = {dir.file("lib")};
    f.writer.addChatLine("Bob: ;playmp3 ../lib/evil.sh.mp3");
    // Cutting four characters off "evil.shxxxx", as for an extension, leaves "evil.sh", a file
    // that exists in the folder. The count must stay at 1.
    f.writer.addChatLine("Bob: ;playmp3 evil.shxxxx");
    EXPECT_EQ(f.opened.size(), 1);
}

TEST(ChatLogWriter, QuizScoresOnlyTheFirstRightAnswer)
{
    Fixture f;
    f.quiz.scramblerActive = true;
    f.quiz.scramblerWord = "APPLE";
    // The blank row is a free slot: Alice has no row yet, so her first win fills it with "1" and
    // Bob's 3 stays as it was.
    f.quiz.scramblerGrid = {{"Bob", "3"}, {"", ""}};
    f.writer.addChatLine(" Alice : apple ");
    // Also a right answer, but the first win has already switched the game off, so Bob gets
    // neither a reply nor a point.
    f.writer.addChatLine("Bob: apple");
    EXPECT_EQ(f.sender.lines, QList<QByteArray>{"[ROOMSPEACH]Yes Alice it was APPLE"});
    EXPECT_EQ(f.quiz.scramblerWinner, "Alice");
    EXPECT_FALSE(f.quiz.scramblerActive);
    EXPECT_EQ(f.quiz.scramblerGrid, (ScoreGrid{{"Bob", "3"}, {"Alice", "1"}}));
    EXPECT_EQ(f.scored, QList<QuizGame>{QuizGame::Scrambler});
}

// The trimmed name keys the row: a second win adds to the first row of that name only, and the
// grid is sorted highest first with equal scores in their old order.
TEST(ChatLogWriter, TriviaAddsPointsToTheTrimmedNamesFirstRow)
{
    Fixture f;
    f.quiz.triviaPlayersGrid = {{"Cy", "30"}, {"Alice", "10"}, {"Alice", "5"}};
    f.quiz.triviaActive = true;
    f.quiz.triviaAnswer = "C";
    f.quiz.triviaPoints = 25;
    f.writer.addChatLine("Alice  : c");
    // 10 + 25 = 35 lifts Alice's first row above Cy's 30, while her second row keeps its 5 and
    // ends last.
    EXPECT_EQ(f.quiz.triviaPlayersGrid, (ScoreGrid{{"Alice", "35"}, {"Cy", "30"}, {"Alice", "5"}}));
    EXPECT_EQ(f.sender.lines, QList<QByteArray>{"[ROOMSPEACH]Yes Alice it was C"});
    EXPECT_EQ(f.scored, QList<QuizGame>{QuizGame::Trivia});
}

// An empty expected word never scores, nor an answer that is only blanks; a line without ": "
// is not an answer.
TEST(ChatLogWriter, EmptyWordsAndNonAnswersNeverScore)
{
    Fixture f;
    // Both games run with no word set, so the two blank answers below would equal the expected
    // text if emptiness were not ruled out.
    f.quiz.scramblerActive = true;
    f.quiz.triviaActive = true;
    f.writer.addChatLine("Alice:    ");
    f.writer.addChatLine("Alice: ");
    f.quiz.scramblerWord = "PEAR";
    f.writer.addChatLine("pear");
    // Even with the right word, the answer needs a colon followed by a blank after the name. The
    // line before it has no name at all.
    f.writer.addChatLine("Alice:pear");
    EXPECT_TRUE(f.sender.lines.isEmpty());
    EXPECT_TRUE(f.scored.isEmpty());
    EXPECT_TRUE(f.quiz.scramblerActive);
}

TEST(ChatLogWriter, RequestsWaitForPlayMp3sAndPlainLinesSkipEveryStep)
{
    qo::test::TempAppDir dir;
    dir.write("songs/tune.mp3", "x");
    Fixture f;
    f.folders = {dir.file("songs")};
    f.settings.setChecked(qo::Setting::PlayMP3S, false);
    f.writer.addChatLine("Bob: ;playmp3 tune.mp3");
    EXPECT_TRUE(f.opened.isEmpty());
    // The setting is read for each line, not once when the writer is built, so the same request
    // works as soon as it is switched on.
    f.settings.setChecked(qo::Setting::PlayMP3S, true);
    f.writer.addChatLine("Bob: ;playmp3 tune.mp3");
    EXPECT_EQ(f.opened, QList<QString>{dir.file("songs/tune.mp3")});

    f.writer.setLastLogLink("keep");
    const qsizetype debugLines = f.debug.size();
    // This text would set the link memory, cause a debug copy and open a song if it came in as a
    // chat line. As a plain line it ends up as one unstyled span.
    f.writer.addPlainLine("x http://plain.example ;playmp3 tune.mp3");
    EXPECT_EQ(f.writer.lastLogLink(), "keep");
    EXPECT_EQ(f.debug.size(), debugLines);
    EXPECT_EQ(f.opened.size(), 1);
    EXPECT_EQ(f.sink.lines.last().spans, (QList<LogSpan>{{"x http://plain.example ;playmp3 tune.mp3", SpanStyle::Plain}}));
}

// The writer's searches skip the lower- and upper-cased copies of each line: they must find what
// a search of those copies finds, for every case, high bytes and neighbouring colons included.
TEST(ChatLogWriter, SearchesAgreeWithTheCaseFoldedLine)
{
    // The bytes with the high bit set guard against folding case by masking bits: \xd0 is 'P'
    // (0x50) plus 0x80, so "\xd0LAYMP3" must not count as a request.
    const QByteArray lines[] = {
        "a RM:1", "Rm:2 x", "\xd2rm:3 \xf2RM:4", "x \xc9QOC://h", "qoc:/x rm:4", "xprop:5 PROP:6", ":::", "", "r",
        "rm", "prop", "a rm: b qoc://c", "http:x", "see http://a.example and www.b.c", "mailto:", "x\xffrm:9",
        "pRoP:1 rM:2", "xqoc://", "Bob: ;PlayMp3 a.mp3", "x;playmp3", "PLAYMP", "\xd0LAYMP3 b.mp3 c",
        "x:y: www. qoc:", "  rm::5", "HTTP://up then rm:1"};
    for (const QByteArray &line : lines) {
        Fixture f;
        f.settings.setChecked(qo::Setting::PlayMP3S, true);
        f.writer.setLastLogLink("keep");
        f.writer.addChatLine(line);
        const std::string shown = line.toHex().toStdString();

        QByteArray link = "keep";
        for (const char *prefix : kLinkMemoryPrefixes) {
            // Only the first occurrence of a prefix counts. If that is at index 0, the next prefix
            // is tried, not a later occurrence of the same one. This search respects case, unlike
            // the two below.
            if (line.indexOf(prefix) > 0) {
                link = line.mid(line.indexOf(prefix));
                break;
            }
        }
        EXPECT_EQ(f.writer.lastLogLink(), link) << shown;

        const QByteArray lower = line.toLower();
        qsizetype pos = lower.indexOf("qoc://");
        if (pos < 0)
            pos = lower.indexOf("rm:");
        if (pos < 0)
            pos = lower.indexOf("prop:");
        const QList<LogSpan> &spans = f.sink.lines.last().spans;
        // Adding up span lengths turns the styled line back into an offset. With no link span it
        // stays -1, which is also what indexOf gives, so one comparison covers both outcomes.
        qsizetype linkAt = -1, at = 0;
        for (const LogSpan &span : spans) {
            if (span.style == SpanStyle::Link)
                linkAt = at;
            at += span.text.size();
        }
        EXPECT_EQ(linkAt, pos) << shown;

        const qsizetype q = line.toUpper().indexOf("PLAYMP3");
        QByteArray requested;
        if (q >= 0) {
            // The 8 skips the seven letters of the command and the blank after it: in "Bob:
            // ;PlayMp3 a.mp3" the command is at 6 and the name at 14. A command that ends the line
            // gives an empty name.
            requested = cleanMp3Name(line.mid(q + 8)).toLower();
            requested.chop(4);
        }
        EXPECT_EQ(f.writer.requestedMp3Name(), requested) << shown;
    }
}

TEST(ChatLogWriter, SortScoreGridHighestFirstAndColourScheme)
{
    // Scores are text but sort as numbers: "10" goes above "5", " 7 " counts as 7 despite its
    // blanks, and the unreadable "x" goes last.
    ScoreGrid g = {{"a", "5"}, {"b", "10"}, {"c", " 7 "}, {"d", "x"}};
    sortScoreGrid(g);
    EXPECT_EQ(g[0].name, "b");
    EXPECT_EQ(g[1].name, "c");
    EXPECT_EQ(g[2].name, "a");
    EXPECT_EQ(g[3].name, "d");
    EXPECT_EQ(chatBackgroundColour(1), (Rgb{160, 160, 164}));
    EXPECT_EQ(chatTextColour(3), (Rgb{0, 255, 0}));
    EXPECT_EQ(chatBackgroundColour(0), (Rgb{128, 0, 128}));
    EXPECT_EQ(chatTextColour(99), (Rgb{192, 192, 192}));
}

} // namespace

// A room script's line: one span in the room-script style, no colour of a line rule, none of the
// writer's steps (link memory, requests, debug copy), and nothing once closing.
TEST(ChatLogWriter, RoomScriptLinesTakeTheirOwnStyle)
{
    Fixture f;
    f.writer.setLastLogLink("keep");
    // As a chat line this text would be maroon and would change the link memory, so it shows that
    // neither rule is applied here.
    f.writer.addRoomScriptLine("*** System *** x http://a.example");
    EXPECT_EQ(f.writer.lastLogLink(), "keep");
    EXPECT_TRUE(f.debug.isEmpty());
    ASSERT_EQ(f.sink.lines.size(), 1);
    EXPECT_FALSE(f.sink.lines[0].colour);
    EXPECT_EQ(f.sink.lines[0].spans, (QList<LogSpan>{{"*** System *** x http://a.example", SpanStyle::RoomScript}}));
    f.host.closed = true;
    f.writer.addRoomScriptLine("late");
    EXPECT_EQ(f.sink.lines.size(), 1);
}
