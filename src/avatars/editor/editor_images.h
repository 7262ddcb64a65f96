// SPDX-License-Identifier: GPL-3.0-or-later
// The AV editor's pictures: the 672 x 672 canvas (prop pixel (x, y) is the 3 x 3 block at
// (3x, 3y)), the 224 x 224 full-size image, the magnifier and the working record AVEditorProp,
// whose planes are the one undo point. All ARGB32, never premultiplied; every write replaces the
// pixel, alpha included.
#pragma once

#include "avatars/prop_record.h"

#include <QImage>

namespace qo::avatars {

inline constexpr int kCanvasSide = 672;
inline constexpr int kCanvasScale = 3;
inline constexpr QRgb kOpaqueBlack = 0xFF000000u;
// ImportBackgroundColor: (127, 127, 127) with alpha 0.
inline constexpr QRgb kImportBackground = 0x007F7F7Fu;
// The marker colour (1, 0, 0): its RGB value, and opaque as the polygon's work image holds it.
inline constexpr QRgb kMarkerRgb = 0x010000u;
inline constexpr QRgb kOpaqueMarker = 0xFF010000u;

// Which half of a change survives the edit mask: both toggles down keep the whole change.
struct EditMask {
    bool applyColour = true; // ApplyColorSpeedButton down
    bool applyAlpha = true;  // ApplyAlphaSpeedButton down
};

// The whole-picture moves of the transforms table.
enum class Transform { RotateLeft, RotateRight, MirrorX, MirrorY, MoveLeft, MoveUp, MoveDown, MoveRight };

class EditorImages {
public:
    EditorImages();

    QImage canvas;   // AVExpandedImage32
    QImage fullSize; // EditorNormalSizeImage32
    QImage magnifier; // MagGlassImage32, 224 x 224
    PropRec prop;    // AVEditorProp
    bool undoReady = false;

    QRgb propPixel(int px, int py) const { return reinterpret_cast<const QRgb *>(canvas.constScanLine(3 * py))[3 * px]; }
    // DrawExpandedPixel: the 3 x 3 block of prop pixel (px, py); outside 0..223 nothing.
    void paintBlock(int px, int py, QRgb colour);

    // SnapshotCanvas: the canvas's prop pixels into the planes, (1, 0, 0) stored as (1, 0, 1).
    void snapshot();
    // RestoreExpandedFromAnAV: every plane pixel painted as its block.
    void restoreFromProp();
    // The part of the last change the mask removes returns to the undo point.
    void applyEditMask(const EditMask &mask);

    // Undo point, then the canvas redrawn from it with the pixels moved; no mask.
    void transform(Transform t);
    // Undo: the canvas cleared to ImportBackgroundColor and redrawn from the undo point, when one
    // was taken; UndoReady stays.
    void undo();
    // Show Alpha down: undo point, then every prop pixel as opaque (A, A, A).
    void showAlpha();

    // Ctrl+R: full-size pixel (x, y) := canvas pixel (3x, 3y), alpha included.
    void canvasToFullSize();
    // Ctrl+L: the marker rule on the full-size image, then the canvas from it; the undo point is
    // taken before the copy when one exists, else after it.
    void fullSizeToCanvas();
};

} // namespace qo::avatars
