// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas tools' mouse handlers.
#include "avatars/editor/canvas_tools.h"

#include "avatars/editor/pixel_algorithms.h"
#include "avatars/prop_image.h"

#include <algorithm>
#include <cstdlib>

namespace qo::avatars {

namespace {

// Turns mouse presses, moves and releases on the enlarged canvas into painting in whole prop
// pixels. Coordinates are snapped to 3 x 3 blocks first, then press and move prepare a drag while
// release does the work of every tool but the freehand brush, which paints on press and move. A
// painting tool takes the undo point before it changes the canvas and closes with finish, which
// applies the edit mask against that undo point, so this order must hold. Fill, line and polygon
// mark a work image, and paintMarked carries the marks over to the canvas.
constexpr int kLast = kCanvasSide - 1; // 671
constexpr int kMagCells = 32;
constexpr int kMagCell = 7;
constexpr int kMagOriginLimit = kCanvasSide - kCanvasScale * kMagCells; // 576

QRect block(QPoint p) { return QRect(p, QSize(kCanvasScale, kCanvasScale)); }

// Integer average, rounded down: (200, 100, 51) gives 351 / 3 = 117.
int grey(QRgb c) { return (qRed(c) + qGreen(c) + qBlue(c)) / 3; }

} // namespace

// Spaces around the number are accepted, so " 16 " gives 16, while "16px", an empty text or a
// number too large for int gives 0.
int labelNumber(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Both arguments are kept as references and must outlive the tools; AvEditor declares its images
// and colour before its tools for that reason.
CanvasTools::CanvasTools(EditorImages &images, EditorColour &colour)
    : m_images(images),
      m_colour(colour),
      m_copy(filledImage(kPropSide, kImportBackground)),
      m_scratch(filledImage(kPropSide, 0)),
      m_poly(filledImage(kPropSide, 0))
{
}

// Clamping comes first, so a drag that leaves the canvas still lands on a block. With limit 671, x
// = 700 becomes 671 and then 669, the left edge of the last block.
QPoint CanvasTools::snapped(int x, int y, int limit) const
{
    x = std::clamp(x, 0, limit);
    y = std::clamp(y, 0, limit);
    return {kCanvasScale * (x / kCanvasScale), kCanvasScale * (y / kCanvasScale)};
}

// Frames are matched by exact rectangle, so a caller removes one by building it again from the
// same points.
void CanvasTools::toggleFrame(QRect r)
{
    // XOR: drawing the same frame twice removes it.
    const auto it = std::find(m_frames.begin(), m_frames.end(), r);
    if (it != m_frames.end())
        m_frames.erase(it);
    else
        m_frames.push_back(r);
}

// Built from two corner points, the QRect includes both: two equal points give a 1 x 1 rectangle,
// and right() and bottom() are the larger coordinates themselves.
QRect CanvasTools::spanned(QPoint a, QPoint b) const
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

// Only the corner list is dropped; what the polygon has painted stays on the canvas.
void CanvasTools::restartPolygon()
{
    m_polygonRestart = true;
    m_polygon.clear();
}

// The mask takes the discarded half of a change from the undo planes, so a snapshot must have been
// taken before the first pixel was painted.
void CanvasTools::finish()
{
    m_images.applyEditMask(mask);
    m_frames.clear();
    m_repaint = true;
}

void CanvasTools::brushAt(QPoint p)
{
    // Every dab takes a new undo point, so during a dragged stroke the planes hold the canvas
    // before the latest dab, not before the whole stroke.
    m_images.snapshot();
    int bw = brushSize, bh = brushSize;
    // Clips the brush at the right edge. With size 4 at x = 666, 12 + 666 exceeds 669, so the
    // width becomes (672 - 666) / 3 = 2 and pixels 222 and 223 are painted.
    if (kCanvasScale * brushSize + p.x() > kCanvasSide - kCanvasScale)
        bw = (kCanvasSide - p.x()) / kCanvasScale;
    if (kCanvasScale * brushSize + p.y() > kCanvasSide - kCanvasScale)
        bh = (kCanvasSide - p.y()) / kCanvasScale;
    const int px = p.x() / kCanvasScale, py = p.y() / kCanvasScale;
    for (int i = 0; i < bw; ++i)
        for (int j = 0; j < bh; ++j)
            m_images.paintBlock(px + i, py + j, m_colour.active);
    finish();
}

// FillScratch := the canvas's prop pixels without alpha; old markers become black, so only what
// this tool marks is painted.
void CanvasTools::loadScratch()
{
    for (int y = 0; y < kPropSide; ++y) {
        auto *row = reinterpret_cast<QRgb *>(m_scratch.scanLine(y));
        for (int x = 0; x < kPropSide; ++x) {
            const QRgb c = m_images.propPixel(x, y) & 0xFFFFFFu;
            row[x] = c == kMarkerRgb ? 0 : c;
        }
    }
}

void CanvasTools::paintMarked(const QImage &work, QRgb marked)
{
    // A marker without alpha asks for a comparison by RGB alone, as the scratch image's alpha
    // carries no meaning. The opaque marker must match in full, so a translucent (1, 0, 0) pixel
    // in the polygon's image is not taken for a mark.
    const bool rgbOnly = qAlpha(marked) == 0;
    for (int y = 0; y < kPropSide; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(work.constScanLine(y));
        for (int x = 0; x < kPropSide; ++x) {
            const QRgb c = rgbOnly ? row[x] & 0xFFFFFFu : row[x];
            if (c == marked)
                m_images.paintBlock(x, y, m_colour.active);
        }
    }
}

void CanvasTools::press(int x, int y, MouseButton button)
{
    // Another button pressed during a drag stops it from following the mouse, because move ignores
    // everything while m_mouseDown is false.
    if (button != MouseButton::Left) {
        m_mouseDown = false;
        return;
    }
    m_mouseDown = true;
    const QPoint p = snapped(x, y, kLast);
    switch (mode) {
    case ToolMode::Draw:
        brushAt(p);
        break;
    case ToolMode::Line:
        m_images.snapshot();
        m_dragStart = m_dragLast = p;
        toggleFrame(block(p));
        break;
    case ToolMode::Rectangle:
    case ToolMode::GreyRectangle:
    case ToolMode::Copy:
        m_images.snapshot();
        m_dragStart = m_dragLast = p;
        toggleFrame(spanned(p, p));
        break;
    case ToolMode::Polygon:
        // Only the first corner takes an undo point; later corners belong to the same polygon and
        // must not replace it.
        if (m_polygonRestart) {
            m_images.snapshot();
            m_dragStart = p;
        }
        toggleFrame(block(p));
        break;
    default:
        break;
    }
}

void CanvasTools::move(int x, int y)
{
    if (!m_mouseDown)
        return;
    const QPoint p = snapped(x, y, kLast);
    switch (mode) {
    case ToolMode::Draw:
        brushAt(p);
        break;
    case ToolMode::Line:
        // Until the first move m_dragLast still equals m_dragStart. Skipping the toggle then keeps
        // the frame on the line's starting block.
        if (m_dragLast != m_dragStart)
            toggleFrame(block(m_dragLast));
        toggleFrame(block(p));
        m_dragLast = p;
        break;
    case ToolMode::Rectangle:
    case ToolMode::GreyRectangle:
    case ToolMode::Copy:
        // The first toggle removes the old frame, so m_dragLast may only be updated after it.
        toggleFrame(spanned(m_dragStart, m_dragLast));
        toggleFrame(spanned(m_dragStart, p));
        m_dragLast = p;
        break;
    default:
        break;
    }
}

void CanvasTools::release(int x, int y, MouseButton button)
{
    m_mouseDown = false;
    if (button == MouseButton::Left) {
        releaseLeft(x, y);
        return;
    }
    if (mode == ToolMode::Polygon) {
        restartPolygon();
        return;
    }
    const QPoint p = snapped(x, y, kLast);
    // The right-button pick reads the canvas as it stands and sets all labels, the slider and
    // ActiveColor.
    m_colour.pick(m_images.propPixel(p.x() / kCanvasScale, p.y() / kCanvasScale));
}

void CanvasTools::releaseLeft(int x, int y)
{
    // The rectangle leaves out its larger edge, so its release may snap to 672, one block past the
    // end; otherwise the last row and column could not be painted.
    const QPoint p = snapped(x, y, mode == ToolMode::Rectangle ? kCanvasSide : kLast);
    const int px = p.x() / kCanvasScale, py = p.y() / kCanvasScale;
    switch (mode) {
    case ToolMode::Dots:
        brushAt(p);
        break;
    case ToolMode::Line: {
        if (m_dragLast != m_dragStart)
            toggleFrame(block(m_dragLast));
        toggleFrame(block(p));
        loadScratch();
        const QPoint from = m_dragStart / kCanvasScale;
        const QPoint to(std::min(px, kPropSide - 1), std::min(py, kPropSide - 1));
        drawLineWithoutEnd(m_scratch, from, to, kMarkerRgb);
        // ActiveColor is rebuilt from the labels here, so an alpha that a palette pick left only
        // in ActiveColor is replaced by the alpha label. The brush and the rectangle use
        // ActiveColor as it is.
        m_colour.fromLabelsAndAlpha();
        paintMarked(m_scratch, kMarkerRgb);
        // The line was drawn without its end pixel, so the end is painted separately; this also
        // makes a click without a drag paint one pixel.
        m_images.paintBlock(px, py, m_colour.active);
        finish();
        break;
    }
    case ToolMode::Rectangle: {
        const QRect r = spanned(m_dragStart, p);
        // The larger edge is excluded: whole blocks from the smaller corner to the one before.
        for (int cy = r.top(); cy < r.bottom(); ++cy) {
            // Writes canvas rows directly. Both edges are multiples of 3, so blocks stay whole: a
            // drag from 30 to 60 fills canvas pixels 30..59, which are prop pixels 10..19.
            auto *row = reinterpret_cast<QRgb *>(m_images.canvas.scanLine(cy));
            std::fill(row + r.left(), row + r.right(), m_colour.active);
        }
        finish();
        break;
    }
    case ToolMode::GreyRectangle: {
        // Unlike the filled rectangle, both corners are included, so a single click greys one
        // pixel. Alpha is kept.
        const QRect r = spanned(m_dragStart / kCanvasScale, QPoint(px, py));
        for (int i = r.left(); i <= r.right(); ++i)
            for (int j = r.top(); j <= r.bottom(); ++j) {
                const QRgb c = m_images.propPixel(i, j);
                const int g = grey(c);
                m_images.paintBlock(i, j, qRgba(g, g, g, qAlpha(c)));
            }
        finish();
        break;
    }
    case ToolMode::Copy: {
        toggleFrame(spanned(m_dragStart, m_dragLast));
        const QRect r = spanned(m_dragStart, p);
        m_dragLast = r.bottomRight();
        // The corners are multiples of 3, so the division is exact, and both corner pixels belong
        // to the copy.
        m_copyRect = QRect(r.topLeft() / kCanvasScale, r.bottomRight() / kCanvasScale);
        m_copy.fill(kImportBackground);
        for (int i = 0; i <= m_copyRect.width() - 1; ++i)
            for (int j = 0; j <= m_copyRect.height() - 1; ++j) {
                const QRgb c = m_images.propPixel(m_copyRect.left() + i, m_copyRect.top() + j);
                m_copy.setPixel(i, j, c);
                // The copy also appears unscaled in the magnifier's top left corner; the rest of
                // that picture keeps its content.
                m_images.magnifier.setPixel(i, j, c);
            }
        m_copyReady = true;
        m_frames.clear();
        m_repaint = true;
        break;
    }
    case ToolMode::Paste: {
        // Leaving before the snapshot keeps the current undo point when nothing has been copied
        // yet.
        if (!m_copyReady)
            break;
        m_images.snapshot();
        // w and h are the last offsets, not sizes. A copy 10 wide pasted at x = 660 has w = 9; 27
        // + 660 passes the edge, so w becomes 12 / 3 - 1 = 3 and pixels 220..223 are painted.
        int w = m_copyRect.width() - 1, h = m_copyRect.height() - 1;
        if (kCanvasScale * w + p.x() >= kCanvasSide)
            w = (kCanvasSide - p.x()) / kCanvasScale - 1;
        if (kCanvasScale * h + p.y() >= kCanvasSide)
            h = (kCanvasSide - p.y()) / kCanvasScale - 1;
        for (int i = 0; i <= w; ++i)
            for (int j = 0; j <= h; ++j)
                m_images.paintBlock(px + i, py + j, m_copy.pixel(i, j));
        finish();
        break;
    }
    case ToolMode::GreyPixel: {
        m_images.snapshot();
        const QRgb c = m_images.propPixel(px, py);
        const int g = grey(c);
        m_images.paintBlock(px, py, qRgba(g, g, g, qAlpha(c)));
        finish();
        break;
    }
    case ToolMode::Fill:
        m_images.snapshot();
        loadScratch();
        floodFillRgb(m_scratch, QPoint(px, py), kMarkerRgb);
        m_colour.fromLabelsAndAlpha();
        paintMarked(m_scratch, kMarkerRgb);
        finish();
        break;
    case ToolMode::Spread:
    case ToolMode::Replace: {
        m_images.snapshot();
        // The comparison below is strict: 16 accepts differences up to 15 in each of red, green
        // and blue, and 0 accepts nothing, not even the clicked pixel. Alpha is not compared but
        // is replaced.
        const int t = labelNumber(blurSetting);
        const QRgb ref = m_images.propPixel(px, py);
        const QRgb paint = mode == ToolMode::Spread ? ref : m_colour.active;
        // The brush size acts as a radius here: size 8 covers up to 17 x 17 pixels, cut at the
        // picture's edges.
        const int x0 = std::max(0, px - brushSize), x1 = std::min(kPropSide - 1, px + brushSize);
        const int y0 = std::max(0, py - brushSize), y1 = std::min(kPropSide - 1, py + brushSize);
        for (int i = x0; i <= x1; ++i)
            for (int j = y0; j <= y1; ++j) {
                const QRgb c = m_images.propPixel(i, j);
                if (std::abs(qRed(c) - qRed(ref)) < t && std::abs(qGreen(c) - qGreen(ref)) < t &&
                    std::abs(qBlue(c) - qBlue(ref)) < t)
                    m_images.paintBlock(i, j, paint);
            }
        finish();
        break;
    }
    case ToolMode::Polygon:
        polygonRelease(p);
        break;
    case ToolMode::Magnifier: {
        restartPolygon();
        // 32 cells of 3 canvas pixels span 96, so an origin of at most 576 keeps them all on the
        // canvas. The limit is itself a multiple of 3, so the origin stays on a block corner.
        const QPoint o(std::min(p.x(), kMagOriginLimit), std::min(p.y(), kMagOriginLimit));
        magOrigin = o;
        m_magPlaced = true;
        for (int i = 0; i < kMagCells; ++i)
            for (int j = 0; j < kMagCells; ++j) {
                // Samples the middle of each block and enlarges it to 7 x 7; 32 cells of 7 fill
                // the 224 pixels exactly.
                const QRgb c = m_images.canvas.pixel(o.x() + 3 * i + 1, o.y() + 3 * j + 1);
                for (int a = 0; a < kMagCell; ++a)
                    for (int b = 0; b < kMagCell; ++b)
                        m_images.magnifier.setPixel(kMagCell * i + a, kMagCell * j + b, c);
            }
        m_repaint = true;
        break;
    }
    default:
        break;
    }
}

void CanvasTools::polygonRelease(QPoint p)
{
    if (m_polygonRestart) {
        m_polygonRestart = false;
        m_polygon.clear();
        m_dragStart = m_dragLast = p;
    }
    toggleFrame(block(m_dragLast));
    toggleFrame(block(p));
    toggleFrame(block(m_dragStart));
    for (int y = 0; y < kPropSide; ++y) {
        auto *row = reinterpret_cast<QRgb *>(m_poly.scanLine(y));
        for (int x = 0; x < kPropSide; ++x) {
            const QRgb c = m_images.propPixel(x, y);
            // A marker already in the picture would be painted as if it were part of the polygon,
            // so it becomes black in the work image.
            row[x] = c == kOpaqueMarker ? kOpaqueBlack : c;
        }
    }
    const QPoint corner = p / kCanvasScale;
    m_polygon.push_back(corner);
    const QPoint start = m_dragStart / kCanvasScale, last = m_dragLast / kCanvasScale;
    // Three lines form the closed triangle of first, new and previous corner. Each omits its end,
    // which the next one draws as its start.
    drawLineWithoutEnd(m_poly, start, corner, kOpaqueMarker);
    drawLineWithoutEnd(m_poly, corner, last, kOpaqueMarker);
    drawLineWithoutEnd(m_poly, last, start, kOpaqueMarker);
    // Every click fills the polygon as it stands so far, and paint from earlier clicks is not
    // taken back.
    fillPolygonEvenOdd(m_poly, m_polygon, kOpaqueMarker);
    m_dragLast = p;
    m_colour.fromLabelsAndAlpha();
    paintMarked(m_poly, kOpaqueMarker);
    // On the first click all three points coincide, so this makes sure the corner itself shows.
    m_images.paintBlock(corner.x(), corner.y(), m_colour.active);
    finish();
}

} // namespace qo::avatars
