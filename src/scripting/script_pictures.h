// SPDX-License-Identifier: GPL-3.0-or-later
// What the drawing routines ask of this client's copy of the room's pictures: image 0 is the
// background, 1..64 the room's pictures; numbers outside 0..64 do nothing. Colours are straight
// (not premultiplied) R, G, B, A bytes. The room subsystem implements it; every member is called
// on the main thread only, and none requests the redraw (the routines do).
#pragma once

#include <QPoint>

#include <cstdint>
#include <vector>

namespace qo::scripting {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba &, const Rgba &) = default;
};

class ScriptPictures {
public:
    virtual ~ScriptPictures() = default;
    virtual void drawPixel(int img, int x, int y, Rgba c) = 0;  // replaced
    virtual void blendPixel(int img, int x, int y, Rgba c) = 0; // blended by c.a
    // All 0 for an image or a pixel out of range.
    virtual Rgba pixel(int img, int x, int y) const = 0;
    // x..x2-1, y..y2-1, replaced; only (x, y) must lie in the image.
    virtual void fillRectangle(int img, int x, int y, int x2, int y2, Rgba c) = 0;
    // Both ends included; only (x, y) must lie in the image.
    virtual void drawLine(int img, int x, int y, int x2, int y2, Rgba c) = 0;
    // Filled and outlined, not anti-aliased, when `origin` lies in the image; `points` are the
    // vertices already moved by the origin (64 bits: a point plus the origin may leave 32).
    virtual void drawPolygon(int img, QPoint origin, const std::vector<std::pair<std::int64_t, std::int64_t>> &points,
                             Rgba c) = 0;
    virtual void blobToImage(int img, int blob, int x, int y) = 0;   // room blob 1..64, blended
    virtual void blockToImage(int img, int block, int x, int y) = 0; // block tile 1..111
    virtual void iconToImage(int img, int icon, int x, int y) = 0;   // icon tile 1..28
    // Source x..x2-1, y..y2-1 of image `src` to (x, y) of `dest`.
    virtual void imageToImage(int dest, int x, int y, int src, int sx, int sy, int sx2, int sy2) = 0;
    virtual void imageToClipboard(int img) = 0;
    // Into frame 1 of my AV: pixels x..x2, y..y2 (both included) at (x - X, y - Y).
    virtual void imageRectToProp(int img, int x, int y, int x2, int y2) = 0;
    virtual void imagePixelToPropPixel(int img, int ix, int iy, int px, int py) = 0;
    // Into room blob 1..64: pixels x..x2, y..y2 (both included) at (x - X, y - Y).
    virtual void imageRectToRoomBlob(int img, int blob, int x, int y, int x2, int y2) = 0;
    virtual void reloadRoomImage() = 0;
    virtual void reloadSpotImage(int i) = 0; // 1..64
};

} // namespace qo::scripting
