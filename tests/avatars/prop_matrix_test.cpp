// SPDX-License-Identifier: GPL-3.0-or-later
// The props window's set views: paging and the scroll bar, pointing, bookmarks, the caption, the
// thumbnails and the full-size view, the second set's strip, two views of one file, and the
// preview AV's tiles and stored composition.
#include "avatars/preview_av.h"
#include "avatars/prop_matrix.h"
#include "avatars/prop_set_file.h"
#include "common/settings_store.h"
#include "support/fakes/recording_sender.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

using namespace qo;
using namespace qo::avatars;

namespace {

PropRec numbered(int i)
{
    PropRec p;
    p.setId(QByteArray("P") + QByteArray::number(i));
    p.setPixel(0, 0, {std::uint8_t(i), 10, 20, 255});
    return p;
}

struct Sets {
    test::TempAppDir dir;
    QString active = QStringLiteral("A.vps");
    SettingsStore settings;
    test::RecordingChatLog chat;
    PropMatrix m{active, settings, chat};

    explicit Sets(int n, int n2 = 1)
    {
        write(QStringLiteral("A.vps"), n);
        write(QStringLiteral("Default Prop Set.vps"), n2);
    }
    void write(const QString &name, int n)
    {
        PropSetFile set(dir.file(name));
        ASSERT_TRUE(set.create(numbered(0)));
        for (int i = 1; i < n; ++i)
            ASSERT_TRUE(set.append(numbered(i)));
    }
};

} // namespace

TEST(PropMatrix, PagingMovesByFiftyNineAndKeepsTheBarAsTheButtonsSetIt)
{
    struct Case {
        int records;
        int startTop;
        void (PropMatrix::*op)();
        int top, barMax, selCell;
    };
    const Case cases[] = {
        // The redraw after a page move sets the range back to 0..last - 59.
        {100, 0, &PropMatrix::nextPage, 40, 40, 0}, // 59 exceeds 99 - 59: the last page
        {200, 0, &PropMatrix::nextPage, 59, 140, 0},
        {100, 30, &PropMatrix::priorPage, 0, 40, 0},
        {100, 70, &PropMatrix::priorPage, 11, 40, 0},
        {100, 20, &PropMatrix::firstProp, 0, 99, 7}, // the range after the redraw
        {59, 0, &PropMatrix::lastProp, 0, 0, 7},    // last index 58: one page
        {100, 0, &PropMatrix::lastProp, 40, 40, 7},
        {59, 20, &PropMatrix::firstProp, 0, 58, 7},
    };
    for (const Case &c : cases) {
        Sets s(c.records);
        s.m.open();
        s.m.top = c.startTop;
        s.m.selCell = 7;
        (s.m.*c.op)();
        EXPECT_EQ(s.m.top, c.top) << c.records << " from " << c.startTop;
        EXPECT_EQ(s.m.bar.max, c.barMax) << c.records << " from " << c.startTop;
        EXPECT_EQ(s.m.bar.position, c.top);
        EXPECT_EQ(s.m.selCell, c.selCell);
    }
}

TEST(PropMatrix, OpeningShowsTheSetsEndAndTheBarMovesTheTopOnlyOnUserMoves)
{
    Sets s(59);
    s.m.open();
    EXPECT_EQ(s.m.last, 58);
    EXPECT_EQ(s.m.top, 0);
    s.m.firstProp();
    s.m.scrollMoved(58); // a single prop on the page
    EXPECT_EQ(s.m.top, 58);
    EXPECT_EQ(s.m.matrix().pixel(1, 1), qRgba(58, 10, 20, 255));
    EXPECT_EQ(s.m.matrix().pixel(58, 1), qRgba(0, 0, 0, 255)); // no second prop
    EXPECT_EQ(s.m.caption(), QStringLiteral("Prop Sets [(1/1)] [(59/59)] Double Click a prop to wear it, Right "
                                            "Click to wear additional props."));
    // A one-record set: the bar does not move the top.
    Sets one(1);
    one.m.open();
    one.m.scrollMoved(5);
    EXPECT_EQ(one.m.top, 0);
}

TEST(PropMatrix, PointingSelectsTheCellUnderThePointerButNotOnTheOuterEdge)
{
    Sets s(30);
    s.m.open();
    EXPECT_TRUE(s.m.pointAt({120, 60}));
    EXPECT_EQ(s.m.selCell, 12);
    EXPECT_EQ(s.m.selected(), 12);
    EXPECT_FALSE(s.m.pointAt({570, 10}));
    EXPECT_FALSE(s.m.pointAt({10, 342}));
    EXPECT_EQ(s.m.selCell, 12);
    // The frame is the closed rectangle (114, 57)-(171, 114) in white.
    for (QPoint p : {QPoint(114, 57), QPoint(171, 57), QPoint(171, 114), QPoint(114, 114), QPoint(140, 57)})
        EXPECT_EQ(s.m.matrix().pixel(p), qRgba(255, 255, 255, 255)) << p.x() << "," << p.y();
    // The full-size view shows the selected prop opaque, its transparent pixels as the background.
    EXPECT_EQ(s.m.viewer().pixel(0, 0), qRgba(12, 10, 20, 255));
    EXPECT_EQ(s.m.viewer().pixel(5, 5), qRgba(96, 96, 116, 255));
    // Past the set's end the view keeps its last picture.
    s.m.pointAt({500, 300});
    EXPECT_FALSE(s.m.hasSelected());
    EXPECT_EQ(s.m.viewer().pixel(0, 0), qRgba(12, 10, 20, 255));
    // In preview mode the selection leaves the view alone.
    s.m.previewMode = true;
    s.m.pointAt({0, 0});
    EXPECT_EQ(s.m.viewer().pixel(0, 0), qRgba(12, 10, 20, 255));
}

TEST(PropMatrix, BookmarksStoreOnTheRightButtonAndGoOnAnyOtherThroughTheSettings)
{
    Sets s(200);
    s.m.open();
    s.m.top = 30;
    s.m.bookmarkReleased(3, true); // "C"
    EXPECT_EQ(s.settings.number(Setting::PropBookmark3), 30);
    s.m.firstProp();
    s.m.bookmarkReleased(3, false);
    EXPECT_EQ(s.m.top, 30);
    EXPECT_EQ(s.m.bar.max, 140);
    EXPECT_EQ(s.m.bar.position, 30);
    // "10" is number 36; a negative one from the settings file acts as 0.
    s.settings.setNumber(Setting::PropBookmark36, -4);
    s.m.bookmarkReleased(36, false);
    EXPECT_EQ(s.m.top, 0);
    // Into a shorter set: an empty matrix, the real counts in the caption.
    s.settings.setNumber(Setting::PropBookmark1, 150);
    s.active = QStringLiteral("Default Prop Set.vps");
    s.m.bookmarkReleased(1, false);
    EXPECT_EQ(s.m.top, 150);
    EXPECT_EQ(s.m.matrix().pixel(1, 1), qRgba(0, 0, 0, 255));
    EXPECT_TRUE(s.m.caption().contains(QStringLiteral("[(151/1)]")));
}

TEST(PropMatrix, TheStripScrollsToStayFullAndShowsTheLastPropAlone)
{
    Sets s(3, 30);
    s.m.open();
    s.m.scroll2Moved(25);
    EXPECT_EQ(s.m.top2, 18); // records 18..29
    s.m.scroll2Moved(5);
    EXPECT_EQ(s.m.top2, 5);
    s.m.lastProp2();
    EXPECT_EQ(s.m.top2, 29);
    EXPECT_EQ(s.m.stripImage(1).pixel(0, 0), qRgba(29, 10, 20, 255));
    EXPECT_EQ(s.m.stripImage(2).pixel(0, 0), qRgba(0, 0, 0, 255));
    Sets few(3, 5);
    few.m.open();
    few.m.scroll2Moved(3);
    EXPECT_EQ(few.m.top2, 0);
    // A ".vps" row only.
    EXPECT_FALSE(s.m.loadSet2(QStringLiteral("A.mav")));
    EXPECT_TRUE(s.m.loadSet2(QStringLiteral("A.vps")));
    EXPECT_EQ(s.m.last2, 2);
    EXPECT_EQ(s.m.top2, 0);
}

TEST(PropMatrix, AWriteToAFileBothViewsShowUpdatesBothCounts)
{
    Sets s(3);
    s.m.open();
    ASSERT_TRUE(s.m.loadSet2(QStringLiteral("A.vps")));
    PropSetFile set(s.dir.file("A.vps"));
    ASSERT_TRUE(set.append(numbered(7)));
    s.m.setWritten(set.path());
    EXPECT_EQ(s.m.last, 3);
    EXPECT_EQ(s.m.last2, 3);
    // Another file leaves both alone.
    s.write(QStringLiteral("B.vps"), 9);
    s.m.setWritten(QStringLiteral("B.vps"));
    EXPECT_EQ(s.m.last, 3);
}

TEST(PreviewAv, TilesDrawEveryThirdPixelOpaqueAndToPropsStoresTheComposition)
{
    Sets s(2);
    s.m.open();
    PreviewAv preview(s.m);
    preview.setMode(true);
    EXPECT_EQ(s.m.viewer().pixel(0, 0), kPreviewBackground);
    PropSetFile set(s.dir.file("A.vps"));
    PropRec half;
    half.setPixel(3, 3, {5, 6, 7, 200});
    ASSERT_TRUE(set.append(half));
    s.m.firstProp();
    s.m.pointAt({2 * 57 + 5, 5});
    QString error;
    ASSERT_TRUE(preview.drawTile(5, &error));
    EXPECT_EQ(s.m.viewer().pixel(75, 75), qRgba(5, 6, 7, 255)); // alpha 200 drawn opaque
    EXPECT_EQ(s.m.viewer().pixel(74, 74), kPreviewBackground);
    EXPECT_EQ(s.m.viewer().pixel(73, 73), kPreviewBackground); // outside tile 5
    EXPECT_EQ(s.m.viewer().pixel(148, 148), kPreviewBackground);
    ASSERT_TRUE(preview.store("NEWID", "020126", &error));
    const PropRec stored = *set.read(3);
    EXPECT_EQ(stored.id(), QByteArray("NEWID"));
    EXPECT_EQ(stored.gridPos(), 5);
    EXPECT_EQ(stored.date(), QByteArray("020126"));
    EXPECT_EQ(stored.anchor(Anchor::NameY), 210);
    EXPECT_EQ(stored.anchor(Anchor::TalkX), 112);
    EXPECT_EQ(stored.anchor(Anchor::StickyY), 220);
    EXPECT_TRUE(stored.name().isEmpty());
    EXPECT_EQ(stored.pixel(75, 75), (PlanePixel{5, 6, 7, 255}));
    EXPECT_EQ(stored.pixel(223, 223).a, 0);
    EXPECT_EQ(s.m.last, 3);
    // CLEAR then To Props: alpha 0 everywhere.
    preview.clear();
    ASSERT_TRUE(preview.store("EMPTY", "020126", &error));
    const PropRec empty = *set.read(4);
    EXPECT_EQ(empty.pixel(75, 75).a, 0);
}
