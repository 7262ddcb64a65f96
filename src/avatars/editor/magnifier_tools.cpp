// SPDX-License-Identifier: GPL-3.0-or-later
// The magnifier's small tools.
#include "avatars/editor/magnifier_tools.h"

#include "avatars/editor/pixel_algorithms.h"

#include <algorithm>

namespace qo::avatars {

namespace {

// Turns mouse presses, moves and releases on a 32 x 32 grid of enlarged cells into canvas edits. A
// press copies the canvas into the cells, moves draw at once or update the drag frames, and a left
// release computes the result. Fill, line and polygon mark the changed cells in a scratch image
// with one pixel per cell, and the marks then become the active colour in the magnifier image.
// writeBack() copies that image to the canvas.
constexpr int kCells = 32;
constexpr int kCell = 7;
// Left or top edge of the last cell; a point clamped here still lands in cell 31.
constexpr int kLastCell = kCell * (kCells - 1); // 217

} // namespace

MagnifierTools::MagnifierTools(EditorImages &images, EditorColour &colour, CanvasTools &canvas)
    : m_images(images), m_colour(colour), m_canvas(canvas), m_work(kCells, kCells, QImage::Format_ARGB32)
{
}

bool MagnifierTools::active() const
{
    return m_canvas.mode == ToolMode::Magnifier && m_canvas.magnifierPlaced();
}

void MagnifierTools::choose(MagToolMode m)
{
    mode = m;
    if (m == MagToolMode::Polygon)
        m_canvas.setPolygonRestart(true);
}

void MagnifierTools::refill()
{
    if (!m_canvas.magnifierPlaced())
        return;
    const QPoint o = m_canvas.magOrigin;
    // Each cell stands for a 3 x 3 canvas block and samples its centre. With origin x 30, cell 4
    // reads canvas x 43, which lies in prop pixel 14, the one drawAt() paints as 30 / 3 + 4.
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j)
            fillCell(i, j, m_images.canvas.pixel(o.x() + 3 * i + 1, o.y() + 3 * j + 1));
}

QPoint MagnifierTools::snapped(int x, int y, int limit) const
{
    // Rounds down to a cell edge before clamping: 50 becomes 49, and 300 becomes 294 and then the
    // limit 217.
    x = std::clamp(kCell * (std::max(0, x) / kCell), 0, limit);
    y = std::clamp(kCell * (std::max(0, y) / kCell), 0, limit);
    return {x, y};
}

void MagnifierTools::fillCell(int i, int j, QRgb c)
{
    if (i < 0 || j < 0 || i >= kCells || j >= kCells)
        return;
    for (int b = 0; b < kCell; ++b) {
        auto *row = reinterpret_cast<QRgb *>(m_images.magnifier.scanLine(kCell * j + b)) + kCell * i;
        std::fill(row, row + kCell, c);
    }
}

void MagnifierTools::drawAt(QPoint p)
{
    const int i = p.x() / kCell, j = p.y() / kCell;
    fillCell(i, j, m_colour.active);
    const QPoint o = m_canvas.magOrigin;
    m_images.paintBlock(o.x() / 3 + i, o.y() / 3 + j, m_colour.active);
}

void MagnifierTools::writeBack()
{
    const QPoint o = m_canvas.magOrigin;
    // All 1024 cells go back, changed or not, so they must hold the canvas's content from the
    // press.
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j)
            m_images.paintBlock(o.x() / 3 + i, o.y() / 3 + j, cell(i, j));
    m_frames.clear();
}

void MagnifierTools::toggleFrame(QRect r)
{
    // Works like an exclusive or: toggling the same rectangle twice leaves the list as it was, so
    // a drag removes its old frame by repeating it.
    const auto it = std::find(m_frames.begin(), m_frames.end(), r);
    if (it != m_frames.end())
        m_frames.erase(it);
    else
        m_frames.push_back(r);
}

QRect MagnifierTools::spanned(QPoint a, QPoint b) const
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

void MagnifierTools::loadCells(QImage &work, bool withAlpha) const
{
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            // A cell that already has the marker's colour gets another one in the work image, so
            // it can't be mistaken for a marked cell.
            const QRgb c = cell(i, j);
            if (withAlpha)
                work.setPixel(i, j, c == kOpaqueMarker ? kOpaqueBlack : c);
            else
                work.setPixel(i, j, (c & 0xFFFFFFu) == kMarkerRgb ? 0 : c & 0xFFFFFFu);
        }
}

void MagnifierTools::fillMarked(const QImage &work, QRgb marked, QPoint clicked)
{
    const bool rgbOnly = qAlpha(marked) == 0;
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            const QRgb c = rgbOnly ? work.pixel(i, j) & 0xFFFFFFu : work.pixel(i, j);
            if (c == marked)
                fillCell(i, j, m_colour.active);
        }
    // The line routine leaves out its end pixel, so the clicked cell is filled separately.
    fillCell(clicked.x(), clicked.y(), m_colour.active);
}

void MagnifierTools::press(int x, int y, MouseButton button)
{
    if (button != MouseButton::Left || !active())
        return;
    m_mouseDown = true;
    refill();
    m_images.snapshot();
    const QPoint p = snapped(x, y, kLastCell);
    switch (mode) {
    case MagToolMode::Draw:
        drawAt(p);
        break;
    case MagToolMode::Line:
    case MagToolMode::Rectangle:
    case MagToolMode::Polygon:
        // Later polygon clicks keep the first corner in m_start and the previous one in m_last.
        if (mode == MagToolMode::Polygon && !m_canvas.polygonRestarting())
            break;
        m_start = m_last = p;
        toggleFrame(mode == MagToolMode::Rectangle ? spanned(p, p) : QRect(p, QSize(kCell, kCell)));
        break;
    case MagToolMode::Fill:
        break;
    }
}

void MagnifierTools::move(int x, int y)
{
    if (!m_mouseDown || !active())
        return;
    const QPoint p = snapped(x, y, kLastCell);
    switch (mode) {
    case MagToolMode::Draw:
        drawAt(p);
        break;
    case MagToolMode::Line:
        if (m_last != m_start)
            toggleFrame(QRect(m_last, QSize(kCell, kCell)));
        toggleFrame(QRect(p, QSize(kCell, kCell)));
        m_last = p;
        break;
    case MagToolMode::Rectangle:
        // The first toggle removes the frame of the last position and the second adds the new one;
        // if the position hasn't changed they cancel out.
        toggleFrame(spanned(m_start, m_last));
        toggleFrame(spanned(m_start, p));
        m_last = p;
        break;
    default:
        break;
    }
}

void MagnifierTools::release(int x, int y, MouseButton button)
{
    m_mouseDown = false;
    if (button != MouseButton::Left) {
        if (mode == MagToolMode::Polygon) {
            m_canvas.restartPolygon();
        } else {
            const QPoint p = snapped(x, y, kLastCell);
            m_colour.pick(m_images.magnifier.pixel(p));
        }
        return;
    }
    if (!active())
        return;
    m_images.snapshot();
    // A rectangle's right and bottom edges are exclusive, so they may reach 224 to take in cell
    // 31; the other tools need a real cell.
    const QPoint p = snapped(x, y, mode == MagToolMode::Rectangle ? kCell * kCells : kLastCell);
    const QPoint c = p / kCell;
    switch (mode) {
    case MagToolMode::Draw:
        drawAt(p);
        return;
    case MagToolMode::Fill:
        loadCells(m_work, false);
        floodFillRgb(m_work, c, kMarkerRgb);
        fillMarked(m_work, kMarkerRgb, c);
        break;
    case MagToolMode::Line:
        loadCells(m_work, false);
        drawLineWithoutEnd(m_work, m_start / kCell, c, kMarkerRgb);
        fillMarked(m_work, kMarkerRgb, c);
        break;
    case MagToolMode::Rectangle: {
        const QRect r = spanned(m_start, p);
        // Dragging from x 7 to x 28 covers columns 1 to 3; equal edges fill nothing.
        for (int i = r.left() / kCell; i < r.right() / kCell; ++i)
            for (int j = r.top() / kCell; j < r.bottom() / kCell; ++j)
                fillCell(i, j, m_colour.active);
        break;
    }
    case MagToolMode::Polygon: {
        std::vector<QPoint> &polygon = m_canvas.polygon();
        if (m_canvas.polygonRestarting()) {
            m_canvas.setPolygonRestart(false);
            polygon.clear();
            m_start = m_last = p;
        }
        loadCells(m_work, true);
        polygon.push_back(c);
        const QPoint start = m_start / kCell, last = m_last / kCell;
        // Each line omits its end, which the next one starts with, so the triangle of first,
        // clicked and previous corner closes without gaps.
        drawLineWithoutEnd(m_work, start, c, kOpaqueMarker);
        drawLineWithoutEnd(m_work, c, last, kOpaqueMarker);
        drawLineWithoutEnd(m_work, last, start, kOpaqueMarker);
        fillPolygonEvenOdd(m_work, polygon, kOpaqueMarker);
        m_last = p;
        fillMarked(m_work, kOpaqueMarker, c);
        break;
    }
    }
    writeBack();
}

} // namespace qo::avatars
