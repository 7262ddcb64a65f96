// SPDX-License-Identifier: GPL-3.0-or-later
// The magnifier's five small tools: 32 x 32 cells of 7 x 7 magnifier pixels, cell (i, j)
// showing prop pixel (MagOriginX / 3 + i, MagOriginY / 3 + j). They act only while the canvas's
// magnifier tool (mode 501) is chosen and the window has been placed; every change but the plain
// draw is written back into the canvas, without the edit mask. The cells are refilled from the
// canvas at every press, so a write-back never carries stale cells.
#pragma once

#include "avatars/editor/canvas_tools.h"

namespace qo::avatars {

enum class MagToolMode : int { Draw = 1, Line = 2, Rectangle = 3, Fill = 4, Polygon = 1234 };

class MagnifierTools {
public:
    MagnifierTools(EditorImages &images, EditorColour &colour, CanvasTools &canvas);

    MagToolMode mode = MagToolMode::Draw;
    // A small tool's button; the polygon's also sets PolygonRestart.
    void choose(MagToolMode m);
    // The cells from the canvas at the current origin.
    void refill();

    void press(int x, int y, MouseButton button);
    void move(int x, int y);
    void release(int x, int y, MouseButton button);

    const std::vector<QRect> &frames() const { return m_frames; }

private:
    bool active() const;
    QPoint snapped(int x, int y, int limit) const;
    QRgb cell(int i, int j) const { return m_images.magnifier.pixel(7 * i, 7 * j); }
    void fillCell(int i, int j, QRgb c);
    void drawAt(QPoint p);
    void writeBack();
    void toggleFrame(QRect r);
    QRect spanned(QPoint a, QPoint b) const;
    void loadCells(QImage &work, bool withAlpha) const;
    void fillMarked(const QImage &work, QRgb marked, QPoint clicked);

    EditorImages &m_images;
    EditorColour &m_colour;
    CanvasTools &m_canvas;
    bool m_mouseDown = false; // MagMouseDown
    QPoint m_start{0, 0}, m_last{0, 0}; // MagDragStart/Last, multiples of 7
    QImage m_work;
    std::vector<QRect> m_frames;
};

} // namespace qo::avatars
