// SPDX-License-Identifier: GPL-3.0-or-later
// The preview's balloon geometry and the anchor clicks.
#include "av_editor_test_support.h"

#include "avatars/editor/preview_balloons.h"

#include <gtest/gtest.h>

using namespace qo::avatars;
using qo::test::EditorFixture;

namespace {

// Checks where the preview puts its balloons and name tag, and how clicks move their anchors. The
// geometry tests call balloonShape directly and compare boxes and outlines; the others go through
// the editor, setting the seven anchor numbers, redrawing and reading pixels, or clicking and
// reading the numbers back. In the anchors, entries 0 and 1 are the talk balloon's point and entry
// 6 is the height of the name tag. Changed anchors show in the preview only after redrawPreview.
struct ShapeCase {
    const char *name;
    BalloonKind kind;
    int x, y, w;
    QRect box;
};

class BalloonGeometry : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(BalloonGeometry, BoxFollowsTheLayout)
{
    const ShapeCase &c = GetParam();
    const BalloonShape s = balloonShape(c.kind, c.x, c.y, c.w);
    EXPECT_EQ(s.box, c.box) << c.name;
}

// QRect made from two points includes both corners. For talk at (50, 100) with width 40 the box
// runs from x 50 + 24 = 74 to 120 and from y 100 - 20 = 80 to 99. At y 5 the top would be -15, so
// the box is moved to start at 12 with its height kept. The last case ends at x 290, past the
// 224-pixel picture, and is not pulled back.
INSTANTIATE_TEST_SUITE_P(
    Layout, BalloonGeometry,
    ::testing::Values(ShapeCase{"talk in the middle", BalloonKind::Talk, 50, 100, 40, QRect(QPoint(74, 80), QPoint(120, 99))},
                      ShapeCase{"talk near the top moves down", BalloonKind::Talk, 50, 5, 40,
                                QRect(QPoint(74, 12), QPoint(120, 31))},
                      ShapeCase{"sticky near the bottom moves up", BalloonKind::Sticky, 50, 206, 40,
                                QRect(QPoint(54, 193), QPoint(100, 212))},
                      ShapeCase{"no horizontal limit", BalloonKind::Think, 220, 100, 40,
                                QRect(QPoint(244, 80), QPoint(290, 99))}));

TEST(BalloonGeometryOutline, TalkTailJoinsTheAnchorStickyIsARectangle)
{
    const BalloonShape talk = balloonShape(BalloonKind::Talk, 50, 5, 40);
    ASSERT_EQ(talk.outline.size(), 22u);
    // The tail starts and ends at the anchor itself, even though the box has been moved down from
    // it.
    EXPECT_EQ(talk.outline.front(), QPoint(50, 5));
    EXPECT_EQ(talk.outline.back(), QPoint(50, 5));
    EXPECT_EQ(talk.outline[1], QPoint(68, 21));
    EXPECT_EQ(balloonShape(BalloonKind::Think, 50, 100, 40).outline.size(), 19u);
    // The sticky outline is just its four corners, without repeating the first to close it.
    EXPECT_EQ(balloonShape(BalloonKind::Sticky, 50, 100, 40).outline,
              (std::vector<QPoint>{{48, 100}, {106, 100}, {106, 126}, {48, 126}}));
}

TEST(EditorPreview, NameTagAndBalloonsOrTheBareProp)
{
    EditorFixture f;
    f.images.fullSize.fill(0xFF000000u);
    f.editor.fields.anchors = {20, 150, 20, 60, 150, 10, 223};
    f.editor.redrawPreview();
    // NameY limited to 206: the tag covers rows 206..223 from x 80 to 143.
    EXPECT_EQ(f.editor.preview.pixel(80, 223), 0xFFA2A2C4u);
    EXPECT_EQ(f.editor.preview.pixel(143, 206), 0xFFA2A2C4u);
    EXPECT_EQ(f.editor.preview.pixel(144, 206), 0xFF000000u);
    EXPECT_EQ(f.editor.preview.pixel(79, 206) == 0xFFA2A2C4u, false);
    // The talk balloon's inside is white, its corner edge black.
    const BalloonShape talk = balloonShape(BalloonKind::Talk, 20, 150, 1);
    EXPECT_EQ(f.editor.preview.pixel(talk.box.left(), talk.box.top()), 0xFF000000u);
    // The outline reaches beyond the text box: the box starts at (44, 130), and (41, 140), left of
    // it, is already white.
    EXPECT_EQ(f.editor.preview.pixel(talk.box.left() - 3, talk.box.top() + 10), 0xFFFFFFFFu);

    f.editor.showBalloons = false;
    f.editor.redrawPreview();
    // Switching the balloons off removes the name tag too, leaving an exact copy of the full-size
    // image.
    EXPECT_EQ(f.editor.preview, f.images.fullSize);
}

TEST(EditorPreview, ClicksSetTheAnchorsModifiersCombine)
{
    EditorFixture f;
    f.editor.fields.anchors = {1, 2, 3, 4, 5, 6, 7};
    // Two flags at once set both of their pairs from one click, and the pair used without flags
    // stays at 1, 2.
    f.editor.previewClick({30, 40}, true, true, false);
    EXPECT_EQ(f.editor.fields.anchors, (std::array<int, 7>{1, 2, 30, 40, 30, 40, 7}));
    f.editor.previewClick({10, 223}, false, false, true);
    // The third flag takes only the height, and the value stored is not the raw click: 223 becomes
    // 216.
    EXPECT_EQ(f.editor.fields.anchors[6], 216);
    EXPECT_EQ(f.editor.fields.anchors[0], 1);
    f.editor.previewClick({11, 12}, false, false, false);
    EXPECT_EQ(f.editor.fields.anchors[0], 11);
    EXPECT_EQ(f.editor.fields.anchors[1], 12);
}

} // namespace
