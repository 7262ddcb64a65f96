// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/line_dispatcher.h"

#include "support/fakes/context_fixture.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

using namespace qo::connection;
using qo::test::RecordingChatLog;
using qo::test::TestServer;

namespace {

// Checks how one server line travels through the table of tag rows. Tests build a framed line
// here, hang recording handlers on chosen rows and pass the line to processServerLine; the order
// of the entries in the fixture's fired list is then the order in which the rows ran. Handlers
// share one LineContext per line, so a tag or payload set by one row is what the later rows see.
// The remaining tests cover the table's layout, sender lookup, the connection banner, the debug
// echo, exceptions and the lifetime of the hand-off token.
QByteArray line(const QByteArray &sender, const QByteArray &tag, const QByteArray &payload = {})
{
    return TestServer::frame(sender, tag, payload);
}

// Ann sits in slot 3 of the room.
struct Fixture : qo::test::ContextFixture {
    LineDispatcher dispatcher{ctx};
    Fixture()
    {
        users.setLastUserIndex(3);
        // Slot 3 is the senderIndex that lines from Ann must produce.
        users[3].name = "Ann";
    }
    std::vector<std::pair<std::size_t, QByteArray>> fired; // row, tag seen
    void record(std::size_t row)
    {
        // The row number is captured by value because the handler runs long after record has
        // returned. The tag is copied at that moment, so a later rewrite cannot change what was
        // recorded.
        dispatcher.setHandler(row, [this, row](LineContext &ctx) { fired.emplace_back(row, ctx.tag.view().toByteArray()); });
    }
};

} // namespace

TEST(TagTable, HoldsEveryIndexedTagInOrder)
{
    // The index's rows plus the room blob upload, whose row follows the user blob upload.
    EXPECT_EQ(kTagRowCount, 219u);
    EXPECT_EQ(tagRow("[SENDRBLOB ]"), tagRow("[SENDABLOB ]") + 1);
    EXPECT_EQ(kTagRows[0].tag, "[WELCOME TO]");
    EXPECT_EQ(kTagRows[3].tag, "[BASE PORT=]");
    EXPECT_EQ(kTagRows[kTagRowCount - 2].tag, "[YOUR NAME ]");
    // Tags listed twice: the nameless-slot step precedes the family's own row.
    EXPECT_LT(tagRow("[ROOMSPEACH]", 0), tagRow("[ROOMSPEACH]", 1));
    EXPECT_LT(tagRow("[AV FRAMES ]", 0), tagRow("[AV FRAMES ]", 1));
    EXPECT_EQ(tagRow("[ROOMSPEACH]", 2), kNoRow);
    // A few neighbours as the index lists them.
    EXPECT_EQ(tagRow("[RMULBIT0") , tagRow("[RMULBIT006]") + 1);
    EXPECT_EQ(tagRow("[ROOM EDIT ]"), tagRow("[RMULBIT0") + 1);
    EXPECT_EQ(tagRow("[PING      ]"), tagRow("[SERVER VER]") + 1);
    EXPECT_EQ(tagRow("[STATUS    ]"), tagRow("[PING      ]") + 1);
    EXPECT_EQ(tagRow("[PLAY SOUND]"), kLockIconsRow + 1);
    std::set<std::string_view> seen;
    for (const TagRow &row : kTagRows) {
        // Whole tags are twelve characters, brackets included. A prefix row is shorter, as
        // "[RMULBIT0" with nine, and is left out of the length check.
        if (row.match == Match::Exact || row.match == Match::WithPayload) {
            EXPECT_EQ(row.tag.size(), 12u) << row.tag;
        }
        seen.insert(row.tag);
    }
    EXPECT_EQ(seen.size(), kTagRowCount - 2); // two tags have two rows each
}

TEST(LineDispatcher, EveryLinePassesEveryRowAndRewritesReachOnlyLaterRows)
{
    Fixture f;
    const std::size_t early = tagRow("[RMISLOCKED]");
    const std::size_t sound = tagRow("[PLAY SOUND]");
    const std::size_t earlierSound = tagRow("[RMULBITEND]");
    f.dispatcher.setHandler(early, [&](LineContext &ctx) {
        f.fired.emplace_back(early, ctx.tag.view().toByteArray());
        ctx.setTag("[PLAY SOUND]");
        ctx.setPayload("lock.wav");
    });
    // This row's tag is neither the one sent nor the one it is rewritten to, so an entry from it
    // would break the count of three below.
    f.record(earlierSound);
    // Records the payload instead of the tag, to show that the text set by the earlier row arrives
    // here.
    f.dispatcher.setHandler(sound, [&](LineContext &ctx) {
        f.fired.emplace_back(sound, ctx.payload.toByteArray());
    });
    f.record(kLockIconsRow);
    f.dispatcher.processServerLine(line("Ann", "[RMISLOCKED]"));
    ASSERT_EQ(f.fired.size(), 3u);
    EXPECT_EQ(f.fired[0].first, early);
    // The lock row sits directly before the sound row and runs for any tag, so it comes between
    // the rewrite and the row the rewrite leads to.
    EXPECT_EQ(f.fired[1].first, kLockIconsRow);
    EXPECT_EQ(f.fired[2], std::make_pair(sound, QByteArray("lock.wav")));
}

// Whichever row rewrites the tag, the rest of the pass runs exactly the new tag's rows after it,
// and the row of every line still runs.
TEST(LineDispatcher, ARewriteRunsTheNewTagsRowsAfterTheRewritingRow)
{
    for (std::size_t r = 0; r < kTagRowCount; ++r) {
        // Rows of the target tag are skipped because the recording handlers below are set on those
        // same rows and would compete with the rewriting one.
        if (kTagRows[r].match != Match::Exact || kTagRows[r].tag == "[ROOMSPEACH]")
            continue;
        SCOPED_TRACE(kTagRows[r].tag);
        // A fresh fixture for each row keeps the previous round's rewriting handler out of this
        // pass.
        Fixture f;
        f.dispatcher.setHandler(r, [&f, r](LineContext &ctx) {
            f.fired.emplace_back(r, ctx.tag.view().toByteArray());
            ctx.setTag("[ROOMSPEACH]");
        });
        f.record(kNamelessTalkRow);
        f.record(kTalkRow);
        f.record(kLockIconsRow);
        const QByteArray tag(kTagRows[r].tag.data(), qsizetype(kTagRows[r].tag.size()));
        f.dispatcher.processServerLine(line("Ann", tag, "hi"));
        // The lock row is expected whether it lies before or after r. A talk row counts only if it
        // lies after r: for an r between the two talk rows the result is r, kTalkRow and
        // kLockIconsRow, and for an r behind both it is r and the lock row.
        std::vector<std::size_t> expected = {r, kLockIconsRow};
        for (std::size_t row : {kNamelessTalkRow, kTalkRow})
            if (row > r)
                expected.push_back(row);
        // The pass runs in ascending row order, so sorting the expected rows gives the order of
        // firing as well.
        std::sort(expected.begin(), expected.end());
        std::vector<std::size_t> got;
        for (const auto &[row, seen] : f.fired)
            got.push_back(row);
        EXPECT_EQ(got, expected);
    }
}

TEST(LineDispatcher, TagWithTwoRowsFiresTwiceAndUnknownTagsOnlyTheLockRow)
{
    Fixture f;
    f.record(kNamelessTalkRow);
    f.record(kTalkRow);
    f.record(kLockIconsRow);
    f.dispatcher.processServerLine(line("Zed", "[ROOMSPEACH]", "hi"));
    ASSERT_EQ(f.fired.size(), 3u);
    EXPECT_EQ(f.fired[0].first, kNamelessTalkRow);
    EXPECT_EQ(f.fired[1].first, kTalkRow);
    EXPECT_EQ(f.fired[2].first, kLockIconsRow);
    // Without the clear, the three entries of the first line would count towards the second.
    f.fired.clear();
    f.dispatcher.processServerLine(line("Zed", "[NO SUCH TG]"));
    ASSERT_EQ(f.fired.size(), 1u);
    EXPECT_EQ(f.fired[0].first, kLockIconsRow);
}

TEST(LineDispatcher, MatchKinds)
{
    Fixture f;
    f.record(tagRow("[RMULBIT0"));
    f.record(tagRow("[SET UPAGES]"));
    f.dispatcher.processServerLine(line(" ", "[RMULBIT011]", "Y|"));
    f.dispatcher.processServerLine(line(" ", "[rmulbit074]", "Y|")); // tags are upper-cased
    // This row looks at the payload as well as the tag, and the payload's case matters: one of
    // these two lines may fire, which with the two prefix hits makes three.
    f.dispatcher.processServerLine(line(" ", "[SET UPAGES]", "ON"));
    f.dispatcher.processServerLine(line(" ", "[SET UPAGES]", "on"));
    ASSERT_EQ(f.fired.size(), 3u);
    EXPECT_EQ(f.fired[1].second, "[RMULBIT074]");
    EXPECT_EQ(f.fired[2].first, tagRow("[SET UPAGES]"));
}

TEST(LineDispatcher, SenderIndexAndShortLines)
{
    Fixture f;
    // 99 is a value no lookup here returns, so a change from it proves that the row ran.
    int index = 99;
    QByteArray payload;
    f.dispatcher.setHandler(kLockIconsRow, [&](LineContext &ctx) {
        index = ctx.senderIndex;
        payload = ctx.payload.toByteArray();
    });
    f.dispatcher.processServerLine(line(" ", "[STATUS    ]", "1,2"));
    // A blank sender gives -2, which keeps it apart from -1, a name that is in no slot.
    EXPECT_EQ(index, -2);
    f.dispatcher.processServerLine(line("Ann", "[STATUS    ]", "x"));
    EXPECT_EQ(index, 3);
    f.dispatcher.processServerLine(line("Bob", "[STATUS    ]"));
    EXPECT_EQ(index, -1);
    // A length character past the end, and lines shorter than the header.
    for (QByteArray bad : {QByteArray("[ABCDEFGz"), QByteArray("["), QByteArray("*1234567~ab"), QByteArray("[\r\n")}) {
        // Reset before each malformed line, so that the check shows this very line still reached
        // the lock row.
        index = 99;
        f.dispatcher.processServerLine(bad);
        EXPECT_NE(index, 99) << bad.constData();
    }
    // An empty line has only to be survived; nothing is asserted about which rows run.
    f.dispatcher.processServerLine("");
}

TEST(LineDispatcher, BannerAndUnframedLines)
{
    Fixture f;
    // Set beforehand so that the banner's clearing of it can be seen, and so that plain text can
    // be shown to leave it alone.
    f.session.roomScriptReady = true;
    bool anyRow = false;
    f.dispatcher.setHandler(kLockIconsRow, [&](LineContext &) { anyRow = true; });
    f.dispatcher.processServerLine("Hello there");
    EXPECT_TRUE(f.session.roomScriptReady);
    // The banner of a new connection: its room script is compiled afresh.
    f.dispatcher.processServerLine("connected to Somewhere");
    EXPECT_EQ(f.chat.lines, QList<QByteArray>{"Connected, now logging in."});
    EXPECT_FALSE(f.session.roomScriptReady);
    // Holds for both lines above: neither plain text nor the banner enters the row pass, not even
    // the row that runs for unknown tags.
    EXPECT_FALSE(anyRow);
}

TEST(LineDispatcher, DebugEchoSkipsPingAndStatusAndMasksSecrets)
{
    Fixture f;
    f.settings.setChecked(qo::Setting::RunInDebugMode, true);
    f.dispatcher.processServerLine(line("Ann", "[PING      ]", "123"));
    f.dispatcher.processServerLine(line(" ", "[STATUS    ]", "1,2"));
    f.dispatcher.processServerLine(line(" ", "[UNKNOWNTAG]", "x"));
    f.dispatcher.processServerLine(line(" ", "[AUTHPASSWD]", "SECRETCHAL"));
    f.dispatcher.processServerLine(line("Ann", "[ROOM EDIT ]", "upw|opw||own|||Room"));
    // Five lines went in; ping and status leave no echo, so three remain.
    ASSERT_EQ(f.chat.lines.size(), 3);
    EXPECT_EQ(f.chat.lines[0], line(" ", "[UNKNOWNTAG]", "x"));
    EXPECT_EQ(f.chat.lines[1], line(" ", "[AUTHPASSWD]", "***"));
    // The payload is masked as a whole, not field by field, while sender and tag stay readable.
    EXPECT_EQ(f.chat.lines[2], line("Ann", "[ROOM EDIT ]", "***"));
}

TEST(LineDispatcher, HandlerExceptionNamesTheTagAndTheNextLineIsHandled)
{
    Fixture f;
    int later = 0;
    f.dispatcher.setHandler(tagRow("[BASE PORT=]"), [](LineContext &) { throw std::runtime_error("boom"); });
    f.dispatcher.setHandler(kLockIconsRow, [&](LineContext &) { ++later; });
    f.dispatcher.processServerLine(line(" ", "[BASE PORT=]", "secret"));
    // The exception ends the pass for this line, so the lock row further down does not run.
    EXPECT_EQ(later, 0);
    ASSERT_EQ(f.chat.lines.size(), 1);
    // The message carries the tag and the exception's text but not the payload, which could hold a
    // secret.
    EXPECT_EQ(f.chat.lines[0], "Error handling [BASE PORT=]: boom");
    f.dispatcher.processServerLine(line(" ", "[BASE PORT=]", "1"));
    EXPECT_EQ(later, 0);
    f.dispatcher.processServerLine(line(" ", "[OTHER     ]"));
    // A line with another tag completes its pass, so the failure does not outlast the line that
    // caused it.
    EXPECT_EQ(later, 1);
}

TEST(LineDispatcher, HandOffTokenLivesAsLongAsAHandlerKeepsIt)
{
    Fixture f;
    std::shared_ptr<void> kept;
    f.dispatcher.setHandler(kLockIconsRow, [&](LineContext &ctx) { kept = ctx.handOffToken(); });
    bool released = false;
    // A shared_ptr built from a null pointer with a deleter still calls the deleter when its last
    // owner goes. The argument is a temporary, so after the call the handler's copy is the sole
    // owner, and released turns true at kept.reset().
    f.dispatcher.processServerLine(line(" ", "[X         ]"), std::shared_ptr<void>(nullptr, [&](void *) { released = true; }));
    EXPECT_FALSE(released);
    kept.reset();
    EXPECT_TRUE(released);
}
