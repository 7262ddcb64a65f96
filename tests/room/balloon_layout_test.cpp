// SPDX-License-Identifier: GPL-3.0-or-later
// Balloon prefixes, wrap, placement and shapes, measured with fixed advances.
#include "room/balloon_layout.h"
#include "room/balloon_renderer.h"
#include "connection/room_reset.h"

#include "fake_measure.h"

#include <gtest/gtest.h>

namespace qo::room {
namespace {

// Text goes through parseTalk, which strips prefixes and picks a shape, and then through
// layoutTalk, which wraps the body and returns box, outline and text points for a pair of anchors.
// The layout tests compare those points with hand-computed coordinates inside this picture size,
// so they need no real font. The renderer tests start one step earlier, from a small room of
// users, and check how a user's position and prop anchors become the balloon's anchors. They also
// check what the renderer reports back to its target after drawing.
const QSize kPicture(1014, 694);

TEST(BalloonLayout, PrefixesInOrder)
{
    struct Case {
        const char *text;
        BalloonShape shape;
        char kind;
        const char *body;
        bool positioned;
        int x, y;
        const char *redirect;
    };
    // A null redirect means that none is expected. An unclosed or malformed prefix stays in the
    // body as plain speech. After a position prefix the body keeps its kind character ("^word"),
    // while without one the character is cut off ("note"). Positions are limited to the picture,
    // so 5000,-3 becomes 1014,0.
    const Case cases[] = {
        {"", BalloonShape::Speech, ' ', " ", false, 0, 0, nullptr},
        {"hello", BalloonShape::Speech, 'h', "hello", false, 0, 0, nullptr},
        {":)", BalloonShape::Speech, ':', ":)", false, 0, 0, nullptr},
        {":-(", BalloonShape::Speech, ':', ":-(", false, 0, 0, nullptr},
        {":hmm", BalloonShape::Thought, ':', "hmm", false, 0, 0, nullptr},
        {"!hey", BalloonShape::Shout, '!', "hey", false, 0, 0, nullptr},
        {"^note", BalloonShape::Sticky, '^', "note", false, 0, 0, nullptr},
        {"|Bob|!hi", BalloonShape::Shout, '!', "hi", false, 0, 0, "Bob"},
        {"|Bob", BalloonShape::Speech, '|', "|Bob", false, 0, 0, nullptr},
        {"@100,50@^word", BalloonShape::Sticky, '^', "^word", true, 100, 50, nullptr},
        {"@5000,-3@x", BalloonShape::Speech, 'x', "x", true, 1014, 0, nullptr},
        {"@1,2@:think", BalloonShape::Thought, ':', ":think", true, 1, 2, nullptr},
        {"@12,5 no close", BalloonShape::Speech, '@', "@12,5 no close", false, 0, 0, nullptr},
        {"@1214@no comma", BalloonShape::Speech, '@', "@1214@no comma", false, 0, 0, nullptr},
    };
    for (const Case &c : cases) {
        // Names the input in a failure message, since all cases share the same checks.
        SCOPED_TRACE(c.text);
        const ParsedTalk p = parseTalk(c.text, kPicture);
        EXPECT_EQ(p.shape, c.shape);
        EXPECT_EQ(p.kindChar, c.kind);
        EXPECT_EQ(p.body, QByteArray(c.body));
        EXPECT_EQ(p.positioned, c.positioned);
        // The coordinates are compared only for positioned cases; elsewhere the zeros in the table
        // are fillers.
        if (c.positioned) {
            EXPECT_EQ(p.px, c.x);
            EXPECT_EQ(p.py, c.y);
        }
        EXPECT_EQ(p.hasRedirect, c.redirect != nullptr);
        if (c.redirect) {
            EXPECT_EQ(p.redirect, QByteArray(c.redirect));
        }
    }
}

// A line may be up to 132 pixels wide. The cut is searched in the first prefix that exceeds this,
// so a line can itself be slightly too wide: 13 W and a blank measure 136 and still stay together,
// because the blank is the place to cut.
TEST(BalloonLayout, WrapCutsAfterTheLastBlankOfTheShortestWiderPrefix)
{
    test::FixedMeasure m; // 6 px a character: 22 fit in 132
    struct Case {
        QString body;
        QStringList lines;
    };
    // 23 characters measure 138, the shortest run of x that no longer fits in 132.
    const QString x23(23, u'x');
    const Case cases[] = {
        {QString(22, u'a'), {QString(22, u'a')}},
        {QStringLiteral("abcdefghij abcdefghij abcdefgh"), {QStringLiteral("abcdefghij abcdefghij "), QStringLiteral("abcdefgh")}},
        {QString(30, u'x'), {x23, QString(7, u'x')}}, // no blank: one character over
        {QStringLiteral("WWWWWWWWWWWWW WW"), {QStringLiteral("WWWWWWWWWWWWW "), QStringLiteral("WW")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wrapText(c.body, m), c.lines) << c.body.toStdString();
    // The number of lines is capped at 12. 400 characters would need 18 lines of up to 23, so only
    // the first 276 are kept and the rest is dropped.
    const QStringList many = wrapText(QString(400, u'x'), m);
    EXPECT_EQ(many.size(), 12);
    EXPECT_EQ(many.last(), x23);
}

// Left-out think and sticky anchors fall back to the talk anchor. QPoint::isNull is true for (0,
// 0), so that point cannot be passed as an anchor of its own here.
BalloonAnchors anchorsAt(QPoint talk, QPoint think = {}, QPoint sticky = {})
{
    BalloonAnchors a;
    a.talk = talk;
    a.think = think.isNull() ? talk : think;
    a.sticky = sticky.isNull() ? talk : sticky;
    a.talkSideX = talk.x();
    return a;
}

TEST(BalloonLayout, SpeechBoxTailAndText)
{
    test::FixedMeasure m;
    const ParsedTalk p = parseTalk("hello", kPicture); // 30 px
    // With the anchor at (300, 200) the box starts 24 to the right and 20 above. Its width is the
    // 30 pixels of text plus 6, which gives 324 to 360.
    const BalloonLayout l = layoutTalk(p, anchorsAt({300, 200}), false, kNormalBalloons, m, kPicture);
    EXPECT_TRUE(l.onRight);
    EXPECT_EQ(l.top, 180);
    EXPECT_EQ(l.bottom, 199); // T + 19
    EXPECT_EQ(l.left, 324);
    EXPECT_EQ(l.right, 360);
    // The outline begins and ends at the anchor, which closes the tail; the 20 points between them
    // are the rounded box. The order matters, as other tests pick points by index.
    const QPolygon want{{300, 200}, {318, 189}, {318, 188}, {320, 183}, {322, 181}, {324, 180}, {360, 180},
                        {362, 181}, {364, 183}, {366, 188}, {366, 199}, {366, 200}, {365, 202}, {362, 207},
                        {360, 207}, {324, 207}, {322, 206}, {319, 204}, {318, 201}, {318, 200}, {318, 199},
                        {300, 200}};
    EXPECT_EQ(l.shape, want);
    ASSERT_EQ(l.textAt.size(), 1u);
    EXPECT_EQ(l.textAt[0], QPoint(326, 184)); // T + 4
    EXPECT_EQ(l.textColour, QColor(0, 0, 0));
    // The large size moves the bottom from 199 to 205, while the text still starts at 184. The
    // flag set to true changes only the text colour checked here.
    const BalloonLayout w = layoutTalk(p, anchorsAt({300, 200}), true, kLargeBalloons, m, kPicture);
    EXPECT_EQ(w.textColour, QColor(96, 96, 255));
    EXPECT_EQ(w.bottom, 200 + 24 - 19);
    EXPECT_EQ(w.textAt[0].y(), 180 + 24 - 20);
}

TEST(BalloonLayout, VerticalClampsAndTheLeftSide)
{
    test::FixedMeasure m;
    const ParsedTalk p = parseTalk("hello", kPicture);
    // The anchor at 5 would put the top at -15, so the box is moved down to keep 12 pixels free
    // above it.
    const BalloonLayout top = layoutTalk(p, anchorsAt({300, 5}), false, kNormalBalloons, m, kPicture);
    EXPECT_EQ(top.top, 12);
    EXPECT_EQ(top.bottom, 31);
    // Unclamped, the box would span 670 to 689. Shifting both edges by 7 keeps its height and
    // leaves 12 pixels below.
    const BalloonLayout bottom = layoutTalk(p, anchorsAt({300, 690}), false, kNormalBalloons, m, kPicture);
    EXPECT_EQ(bottom.top, 663); // moved up by B + 12 - 694 = 7
    EXPECT_EQ(bottom.bottom, 682);
    // Near the right edge: left of the anchor, the tail on the right edge at the same heights.
    const BalloonLayout left = layoutTalk(p, anchorsAt({950, 200}), false, kNormalBalloons, m, kPicture);
    EXPECT_FALSE(left.onRight);
    // The box keeps its width of 36, now from 890 to 926, with the same gap of 24 to the anchor.
    EXPECT_EQ(left.left, 950 - 30 - 30);
    EXPECT_EQ(left.right, 950 - 24);
    EXPECT_EQ(left.shape[0], QPoint(950, 200));
    EXPECT_EQ(left.shape[1], QPoint(left.right + 6, 189));
    EXPECT_EQ(left.shape[20], QPoint(left.right + 6, 199));
    EXPECT_EQ(left.shape[5], QPoint(left.right, 180));
}

TEST(BalloonLayout, ThoughtStickyAndPositionedShapes)
{
    test::FixedMeasure m;
    const BalloonLayout t = layoutTalk(parseTalk(":hmm", kPicture), anchorsAt({300, 200}, {310, 150}),
                                       false, kNormalBalloons, m, kPicture);
    EXPECT_EQ(t.lines, QStringList{QStringLiteral("hmm")});
    EXPECT_EQ(t.shape.size(), 20); // the box alone
    // The three bubbles lead from the box down to the think anchor, centred 12, 5 and 0 pixels
    // right of and above it. They replace the tail, so the outline has no anchor points.
    ASSERT_EQ(t.bubbles.size(), 3u);
    EXPECT_EQ(t.bubbles[0].size(), 29);
    EXPECT_EQ(t.bubbles[0][0], QPoint(322 - 2, 138 - 5));
    EXPECT_EQ(t.bubbles[1][0], QPoint(315 - 1, 145 - 4));
    EXPECT_EQ(t.bubbles[2][0], QPoint(310 - 1, 150 - 2));
    EXPECT_EQ(t.top, 130);

    // ":)" is speech with a tail, at the think anchor.
    const BalloonLayout smile = layoutTalk(parseTalk(":)", kPicture), anchorsAt({300, 200}, {310, 150}),
                                           false, kNormalBalloons, m, kPicture);
    // The 20 box points plus the anchor at both ends.
    EXPECT_EQ(smile.shape.size(), 22);
    EXPECT_EQ(smile.shape[0], QPoint(310, 150));

    // The position in the text wins over the user's anchors: the note starts at 100 + 18 and 50 -
    // 20, and is 30 + 18 wide.
    const BalloonLayout sticky = layoutTalk(parseTalk("@100,50@^word", kPicture), anchorsAt({600, 400}),
                                            false, kNormalBalloons, m, kPicture);
    EXPECT_EQ(sticky.lines, QStringList{QStringLiteral("^word")}); // 30 px
    EXPECT_EQ(sticky.shape, (QPolygon{{118, 30}, {166, 30}, {166, 56}, {118, 56}}));

    const BalloonLayout shout = layoutTalk(parseTalk("!hey", kPicture), anchorsAt({300, 200}), false,
                                           kNormalBalloons, m, kPicture);
    EXPECT_TRUE(shout.outlined);
    EXPECT_EQ(shout.textColour, QColor(255, 255, 255));
}

// A position prefix is removed from a notice but has no effect on its place. The text is 13 * 6 =
// 78 wide, so the box runs from 26 to 110.
TEST(BalloonLayout, NoticeSitsTopLeft)
{
    test::FixedMeasure m;
    const BalloonLayout n = layoutNotice("@5,5@System notice", kNormalBalloons, m, kPicture);
    EXPECT_EQ(n.lines, QStringList{QStringLiteral("System notice")});
    EXPECT_EQ(n.left, 26);
    EXPECT_EQ(n.right, 13 * 6 + 32);
    EXPECT_EQ(n.top, 12);
    EXPECT_EQ(n.bottom, 18 + 17);
    EXPECT_EQ(n.shape.size(), 21);
    EXPECT_EQ(n.shape.last(), QPoint(2, 22));
    EXPECT_EQ(n.textAt[0], QPoint(28, 12 + 18 - 14));
}

// Two users at the same height, far enough apart for an anchor's x to tell whose balloon it is.
struct Room {
    connection::RoomUsers users;
    Room()
    {
        // Must come before the loop below, which assigns this AV to both users.
        connection::prepareBlankAv(users.blankAv);
        users.setLastUserIndex(1);
        users[0].setName("Alice");
        users[1].setName("Bob");
        for (int i = 0; i < 2; ++i)
            users[i].av = users.blankAv;
        users[0].x = 100;
        users[1].x = 500;
        users[0].y = users[1].y = 300;
    }
};

// Records the renderer's callbacks, so a test can count redraws and read the last chat input size.
struct CountingTarget : BalloonTarget {
    void balloonDrawn() override { ++redraws; }
    void setChatInputPointSize(int pt) override { inputPt = pt; }
    int redraws = 0, inputPt = 0;
};

// A redirect is matched without regard to case and moves the balloon to the named user, with the
// speaker's name put before the text.
TEST(BalloonRenderer, RedirectNamesTheRealSpeaker)
{
    Room r;
    test::FixedMeasure m;
    CountingTarget target;
    BalloonRenderer b(target);
    b.setMeasure(&m);
    const auto at = b.talkLayout(r.users, false, {}, 0, "|bob|hi there", 0, kPicture);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->shape[0], QPoint(500 + 66, 300 + 52)); // Bob's talk anchor
    EXPECT_EQ(at->lines, QStringList{QStringLiteral("Alice: hi there")});
    // An unknown name leaves the balloon at the speaker, without the redirect prefix in the text.
    const auto nobody = b.talkLayout(r.users, false, {}, 0, "|Carol|hi", 0, kPicture);
    EXPECT_EQ(nobody->shape[0], QPoint(100 + 66, 352));
    EXPECT_EQ(nobody->lines, QStringList{QStringLiteral("hi")});
    // Redirecting to oneself adds no name.
    const auto self = b.talkLayout(r.users, false, {}, 0, "|Alice|me", 0, kPicture);
    EXPECT_EQ(self->lines, QStringList{QStringLiteral("me")});
}

TEST(BalloonRenderer, AnchorsFollowFlipHalfSizeAndTheLimit)
{
    Room r;
    connection::RoomUserRec &u = r.users[0];
    u.flip = 1;
    u.small = 1;
    // Flip mirrors the x before halving: 223 - 200 = 23, halved to 11, plus 56 is 67.
    u.av.props[0].setAnchor(avatars::Anchor::TalkX, 200);
    u.av.props[0].setAnchor(avatars::Anchor::TalkY, 250);
    const BalloonAnchors a = userAnchors(u, false);
    EXPECT_EQ(a.talk.x(), 100 + 67); // (223 - 200) div 2 + 56
    EXPECT_EQ(a.talk.y(), 300 + 224 / 2 + 56);
    // The y is limited to 224 in the prop itself, so reading anchors changes the user record.
    EXPECT_EQ(u.av.props[0].anchor(avatars::Anchor::TalkY), 224); // written back
    u.flip = 0;
    u.small = 0;
    // The x limit, unlike that of y, leaves the stored 240 alone: the second call still halves
    // 240, not 224. Its true flag acts as half size although the user's own is off.
    u.av.props[0].setAnchor(avatars::Anchor::TalkX, 240);
    EXPECT_EQ(userAnchors(u, false).talk.x(), 100 + 224);
    EXPECT_EQ(userAnchors(u, true).talk.x(), 100 + 176); // 240 div 2 + 56
}

TEST(BalloonRenderer, RedrawIsRequestedEvenWhenNothingIsDrawn)
{
    Room r;
    CountingTarget target;
    int &redraws = target.redraws, &inputPt = target.inputPt;
    BalloonRenderer b(target);
    QImage pic(kPicture, QImage::Format_RGB32);
    pic.fill(Qt::black);
    const QImage before = pic.copy();
    // Hidden balloons leave the picture alone, yet the target still gets the redraw and the large
    // input size.
    b.drawTalkBalloon(pic, r.users, false, BalloonSettings{false, true}, 0, "hidden", 0);
    EXPECT_EQ(pic, before);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(inputPt, 14);
    b.drawTalkBalloon(pic, r.users, false, BalloonSettings{true, false}, 0, "shown", 0);
    EXPECT_NE(pic, before);
    EXPECT_EQ(redraws, 2);
    EXPECT_EQ(inputPt, 13);
    // An index without a user draws nothing but still counts as a redraw.
    b.drawTalkBalloon(pic, r.users, false, {}, 99, "no such user", 0);
    EXPECT_EQ(redraws, 3);
}

} // namespace
} // namespace qo::room
