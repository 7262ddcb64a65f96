// SPDX-License-Identifier: GPL-3.0-or-later
// The thirteen canvas tools: the mouse protocol of the canvas in canvas pixels (0..671), working
// in whole prop pixels. Fill, line and polygon paint a work image (FillScratch, Poly: 224 x 224)
// in the marker colour and then paint every marked pixel with ActiveColor; most tools take the
// undo point first and end with the edit mask. Focus frames are an overlay the window draws,
// toggled here, never written into a picture.
#pragma once

#include "avatars/editor/editor_colour.h"
#include "avatars/editor/editor_images.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <utility>
#include <vector>

namespace qo::avatars {

// ToolMode codes; 901 (the main window's own mode) selects no tool.
enum class ToolMode : int {
    Draw = 1,
    Line = 2,
    Dots = 101,
    GreyRectangle = 111,
    Fill = 201,
    GreyPixel = 222,
    Copy = 301,
    Paste = 302,
    Magnifier = 501,
    NoTool = 901,
    Rectangle = 601,
    Spread = 1001,
    Replace = 1002,
    Polygon = 1234,
};

enum class MouseButton { Left, Other };

class CanvasTools {
public:
    CanvasTools(EditorImages &images, EditorColour &colour);

    ToolMode mode = ToolMode::Draw;
    int brushSize = 1; // BrushSize, 1..8
    EditMask mask;
    QString blurSetting = QStringLiteral("16"); // BlurSetting's text
    QPoint magOrigin{1, 1}; // MagOriginX/Y: canvas pixels, multiples of 3 up to 576 once placed

    // The canvas's mouse handlers; x and y in canvas pixels, not yet clamped.
    void press(int x, int y, MouseButton button);
    void move(int x, int y);
    void release(int x, int y, MouseButton button);

    // The polygon ends; its next click begins a new one.
    void restartPolygon();
    // EditPolygon and PolygonRestart, shared with the magnifier's polygon.
    std::vector<QPoint> &polygon() { return m_polygon; }
    bool polygonRestarting() const { return m_polygonRestart; }
    void setPolygonRestart(bool on) { m_polygonRestart = on; }
    // The magnifier has been placed once (its cells show the canvas).
    bool magnifierPlaced() const { return m_magPlaced; }
    bool copyReady() const { return m_copyReady; }
    const QImage &copyImage() const { return m_copy; } // CopyImage32

    // The focus frames on show, in canvas pixels; a repaint clears them.
    const std::vector<QRect> &frames() const { return m_frames; }
    void clearFrames() { m_frames.clear(); }
    // True once a change asks the canvas to be repainted.
    bool takeRepaint() { return std::exchange(m_repaint, false); }

private:
    QPoint snapped(int x, int y, int limit) const;
    void toggleFrame(QRect r);
    QRect spanned(QPoint a, QPoint b) const;
    void brushAt(QPoint p);
    void loadScratch();
    void paintMarked(const QImage &work, QRgb marked);
    void finish();
    void releaseLeft(int x, int y);
    void polygonRelease(QPoint p);

    EditorImages &m_images;
    EditorColour &m_colour;
    bool m_mouseDown = false;          // CanvasMouseDown
    QPoint m_dragStart{-1, -1};        // DragStartX/Y
    QPoint m_dragLast{-1, -1};         // DragLastX/Y
    bool m_polygonRestart = true;      // PolygonRestart
    std::vector<QPoint> m_polygon;     // EditPolygon, prop pixels
    QRect m_copyRect;                  // CopyX1..CopyY2, prop pixels, both corners included
    bool m_copyReady = false;
    QImage m_copy;                     // CopyImage32
    QImage m_scratch;                  // FillScratch: RGB values, alpha ignored
    QImage m_poly;                     // Poly
    std::vector<QRect> m_frames;
    bool m_repaint = false;
    bool m_magPlaced = false;
};

// The whole-text number of a label; a text that is not a number counts as 0.
int labelNumber(const QString &text);

} // namespace qo::avatars
