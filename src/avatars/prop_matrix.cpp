// SPDX-License-Identifier: GPL-3.0-or-later
// The props window's set views (see prop_matrix.h).
#include "avatars/prop_matrix.h"

#include "common/chat_log.h"
#include "common/settings_store.h"
#include "avatars/av_macro.h"
#include "common/text_codec.h"

#include <QDir>

namespace qo::avatars {

namespace {

// Paints two prop set files as thumbnails, keeping only indexes, scroll bars and finished images
// between calls. Paging and selection change top, selCell or top2, then draw() or drawStrip()
// reads the count and the visible props from the file again, paints them, writes the caption and
// emits changed(). Scroll positions are clamped to the range in force, so a range must be set
// before its position. A prop that cannot be read ends that redraw with a chat line.
constexpr QRgb kOpaqueBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kOpaqueBackground = kPreviewBackground | 0xFF000000u;

// Prop pixel (x, y) from the column-major planes.
struct Planes {
    const std::uint8_t *r, *g, *b, *a;
    // Holds bare pointers into the record, so the PropRec must outlive this object and keep its
    // buffer.
    explicit Planes(const PropRec &p)
        : r(reinterpret_cast<const std::uint8_t *>(p.planeData(Plane::R))),
          g(reinterpret_cast<const std::uint8_t *>(p.planeData(Plane::G))),
          b(reinterpret_cast<const std::uint8_t *>(p.planeData(Plane::B))),
          a(reinterpret_cast<const std::uint8_t *>(p.planeData(Plane::A)))
    {
    }
    // Alpha 0 shows the background, any other alpha the colour opaque.
    QRgb opaque(int x, int y) const
    {
        const int i = x * kPropSide + y;
        return a[i] == 0 ? kOpaqueBackground : qRgba(r[i], g[i], b[i], 255);
    }
    // Alpha 0 shows the background, any other alpha is kept.
    QRgb ownAlpha(int x, int y) const
    {
        const int i = x * kPropSide + y;
        return a[i] == 0 ? kOpaqueBackground : qRgba(r[i], g[i], b[i], a[i]);
    }
};

Setting bookmarkSetting(int n)
{
    return numberedSetting(Setting::PropBookmark1, n);
}

} // namespace

void ScrollBarState::setMax(int m)
{
    // A negative maximum, as from last - 59 on a short set, counts as 0. The position follows a
    // shrinking range: position 80 falls to 40 when the maximum becomes 40.
    max = std::max(0, m);
    position = std::clamp(position, 0, max);
}

void ScrollBarState::setPosition(int p)
{
    position = std::clamp(p, 0, max);
}

QStringList propSetRows(const QString &folder)
{
    // Hidden and system files are requested explicitly because QDir would otherwise leave them
    // out.
    QStringList rows = QDir(folder).entryList({QStringLiteral("*.vps")}, QDir::Files | QDir::Hidden | QDir::System,
                                              QDir::Unsorted);
    rows << QString();
    return rows;
}

// `target` must be a 32-bit image of at least kPropSide pixels a side, since its scan lines are
// written without a bounds check.
void drawFullSizeProp(const PropRec &prop, QImage &target)
{
    const Planes planes(prop);
    for (int y = 0; y < kPropSide; ++y) {
        auto *line = reinterpret_cast<QRgb *>(target.scanLine(y));
        for (int x = 0; x < kPropSide; ++x)
            line[x] = planes.opaque(x, y);
    }
}

PropMatrix::PropMatrix(QString &activeFile, SettingsStore &settings, ChatLog &chat)
    : m_activeFile(activeFile), m_settings(settings), m_chat(chat),
      m_matrix(kMatrixWidth, kMatrixHeight, QImage::Format_ARGB32),
      m_viewer(kPropSide, kPropSide, QImage::Format_ARGB32)
{
    m_matrix.fill(kOpaqueBlack);
    m_viewer.fill(kPreviewBackground);
    for (QImage &img : m_strip) {
        img = QImage(kStripSide, kStripSide, QImage::Format_ARGB32);
        img.fill(kOpaqueBlack);
    }
    set2File = QString::fromLatin1(kDefaultPropSet);
    m_caption = QStringLiteral(
        "Prop Sets [0,0] Double Click a prop to wear it, Right Click to wear additional props.");
}

PropSetFile PropMatrix::activeSet() const
{
    // The path is resolved at each call, so a changed file name or current folder takes effect at
    // the next read. An absolute name passes through unchanged.
    return PropSetFile(QDir::current().filePath(m_activeFile));
}

PropSetFile PropMatrix::secondSet() const
{
    return PropSetFile(QDir::current().filePath(set2File));
}

void PropMatrix::report(const QString &line)
{
    m_chat.addChatLine(text::toWire(line));
}

void PropMatrix::open()
{
    // The old indexes and ranges are dropped before either file is read; setMax(0) also pulls each
    // bar's position back to 0.
    top2 = 0;
    last2 = 0;
    bar2.setMax(0);
    top = 0;
    last = 0;
    bar.setMax(0);
    last = activeSet().lastIndex();
    // Sixty cells show top..top + 59, so the furthest useful top is last - 59: with last = 99 it
    // is 40, showing props 40..99.
    if (last > 58)
        bar.setMax(last - 59);
    lastProp();
    last2 = secondSet().lastIndex();
    top2 = 0;
    drawStrip();
    bar2.setMax(last2);
    bar.setPosition(top);
    emit changed();
}

void PropMatrix::draw()
{
    m_matrix.fill(kOpaqueBlack);
    // Cell 23 is column 3, row 2, so its frame starts at x0 = 171, y0 = 114.
    const int x0 = (selCell % kMatrixColumns) * kMatrixCell;
    const int y0 = (selCell / kMatrixColumns) * kMatrixCell;
    // The selection frame is the closed rectangle (x0, y0)-(x0 + 57, y0 + 57).
    for (int d = 0; d <= kMatrixCell; ++d) {
        m_matrix.setPixel(x0 + d, y0, kWhite);
        m_matrix.setPixel(x0 + d, y0 + kMatrixCell, kWhite);
        m_matrix.setPixel(x0, y0 + d, kWhite);
        // Neighbouring cells share their border pixels. The image is one pixel larger than the
        // cells (10 * 57 + 1 = 571, 6 * 57 + 1 = 343), so the frame of the last column or row
        // still fits.
        m_matrix.setPixel(x0 + kMatrixCell, y0 + d, kWhite);
    }
    const PropSetFile set = activeSet();
    // The count comes from the file on each redraw, so callers that need the new `last` must read
    // it after draw().
    last = set.lastIndex();
    if (last > 58)
        bar.setMax(last - 59);
    for (int i = 0; i < kMatrixCells && top + i <= last; ++i) {
        QString error;
        const auto prop = set.read(top + i, &error);
        // Stopping at the first failure gives one chat line instead of up to sixty; the remaining
        // cells stay black.
        if (!prop) {
            report(error);
            break;
        }
        // In preview mode the view holds the composition and must not be overwritten. If the
        // selected cell lies past the last prop, the view keeps its former picture.
        if (!previewMode && i == selCell)
            drawFullSizeProp(*prop, m_viewer);
        const Planes planes(*prop);
        // The extra pixel steps inside the frame line, leaving 56 x 56 pixels for the thumbnail.
        // Every fourth prop pixel is taken, up to 4 * 55 = 220.
        const int cx = (i % kMatrixColumns) * kMatrixCell + 1;
        const int cy = (i / kMatrixColumns) * kMatrixCell + 1;
        for (int b = 0; b < 56; ++b) {
            auto *line = reinterpret_cast<QRgb *>(m_matrix.scanLine(cy + b));
            for (int a = 0; a < 56; ++a)
                line[cx + a] = planes.opaque(4 * a, 4 * b);
        }
    }
    writeCaption();
    emit changed();
}

void PropMatrix::drawStrip()
{
    const PropSetFile set = secondSet();
    for (QImage &img : m_strip)
        img.fill(kOpaqueBlack);
    last2 = set.lastIndex();
    // k counts images from 1, so image k shows prop top2 + k - 1; images past the end of the set
    // stay black.
    for (int k = 1; k <= kStripImages && top2 + k - 1 <= last2; ++k) {
        QString error;
        const auto prop = set.read(top2 + k - 1, &error);
        if (!prop) {
            report(error);
            break;
        }
        const Planes planes(*prop);
        QImage &img = m_strip[static_cast<std::size_t>(k - 1)];
        for (int b = 0; b < kStripSide; ++b) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(b));
            // Every fifth pixel is taken, up to 5 * 44 = 220. Unlike the matrix, the strip keeps
            // partial alpha.
            for (int a = 0; a < kStripSide; ++a)
                line[a] = planes.ownAlpha(5 * a, 5 * b);
        }
    }
    writeCaption();
    emit changed();
}

void PropMatrix::writeCaption()
{
    // Indexes are shown counting from 1, the second set first: top 0 with last 99 reads (1/100).
    m_caption = QStringLiteral("Prop Sets [(%1/%2)] [(%3/%4)] Double Click a prop to wear it, Right Click to "
                               "wear additional props.")
                    .arg(top2 + 1)
                    .arg(last2 + 1)
                    .arg(top + 1)
                    .arg(last + 1);
}

void PropMatrix::firstProp()
{
    top = 0;
    draw();
    bar.setMax(last);
    bar.setPosition(top);
    emit changed();
}

void PropMatrix::lastProp()
{
    // With last = 59 all sixty props fit and top is 0; last = 60 gives top 1.
    top = last >= 59 ? last - 59 : 0;
    draw();
    if (last > 58)
        bar.setMax(last - 59);
    bar.setPosition(top);
    emit changed();
}

void PropMatrix::priorPage()
{
    // The step is one less than a page, so the old top prop stays visible in the last cell: from
    // top 100 the page becomes 41..100.
    top = std::max(0, top - kPageStep);
    selCell = 0;
    bar.setMax(last);
    bar.setPosition(top);
    draw();
}

void PropMatrix::nextPage()
{
    top += kPageStep;
    selCell = 0;
    // Past the last full page lastProp() pulls top back: with last = 99, going on from top 0 gives
    // 59, which is over 40, so top becomes 40. Sets of up to sixty props end at top 0.
    if (top > last - 59)
        lastProp();
    bar.setMax(last);
    bar.setPosition(top);
    draw();
}

void PropMatrix::scrollMoved(int position)
{
    // top is taken from the bar after clamping, so a position outside the range never reaches
    // draw().
    bar.setPosition(position);
    if (last != 0) {
        top = bar.position;
        draw();
    }
}

bool PropMatrix::pointAt(QPoint at)
{
    if (at.x() < 0 || at.y() < 0 || at.x() >= kMatrixCell * kMatrixColumns || at.y() >= kMatrixCell * kMatrixRows)
        return false;
    // Integer division picks the cell: the point (120, 60) is column 2, row 1, so cell 12. The
    // bounds check above keeps the result in 0..59.
    selCell = (at.y() / kMatrixCell) * kMatrixColumns + at.x() / kMatrixCell;
    draw();
    return true;
}

int PropMatrix::bookmark(int n) const
{
    // A number outside 1..36 reads as 0, the start of the set.
    return n >= 1 && n <= kBookmarks ? m_settings.number(bookmarkSetting(n)) : 0;
}

void PropMatrix::bookmarkReleased(int n, bool rightButton)
{
    if (n < 1 || n > kBookmarks)
        return;
    if (rightButton)
        m_settings.setNumber(bookmarkSetting(n), top);
    else
        top = std::max(0, bookmark(n)); // a negative bookmark from the settings file acts as 0
    bar.setMax(last);
    bar.setPosition(top);
    draw();
}

void PropMatrix::firstProp2()
{
    top2 = 0;
    drawStrip();
    bar2.setMax(last2);
    bar2.setPosition(top2);
    emit changed();
}

void PropMatrix::lastProp2()
{
    // Uses the count from the latest read; the lower bound keeps top2 at 0 when last2 is negative.
    top2 = std::max(0, last2);
    drawStrip();
    bar2.setMax(last2);
    bar2.setPosition(top2);
    emit changed();
}

void PropMatrix::scroll2Moved(int position)
{
    bar2.setPosition(position);
    if (last2 == 0)
        return;
    // Near the end the strip stops with its twelve images full: with last2 = 30, positions 20..30
    // all give top2 = 19, showing 19..30.
    top2 = bar2.position >= last2 - 10 ? std::max(0, last2 - 11) : bar2.position;
    drawStrip();
}

bool PropMatrix::loadSet2(const QString &row)
{
    // The set list's empty row fails this test, so choosing it keeps the current second set.
    if (!row.endsWith(QLatin1String(".vps")))
        return false;
    set2File = row;
    // Reset before drawing, since the old top may lie beyond the end of the new set.
    top2 = 0;
    drawStrip();
    bar2.setMax(last2);
    bar2.setPosition(0);
    emit changed();
    return true;
}

void PropMatrix::setWritten(const QString &file)
{
    // Names are compared as full paths, so a relative and an absolute name of one file can match.
    const QString path = QDir::current().filePath(file);
    const bool active = QDir::current().filePath(m_activeFile) == path;
    const bool second = QDir::current().filePath(set2File) == path;
    if (active) {
        last = activeSet().lastIndex();
        if (last > 58)
            bar.setMax(last - 59);
        draw();
    }
    // Not an else: one file can be both the active and the second set, and then both views need
    // the redraw.
    if (second)
        drawStrip();
}

} // namespace qo::avatars
