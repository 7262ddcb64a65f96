// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing routines' work on this client's copy of the room's pictures (RoomPictures): image 0
// the background, 1..64 the room's pictures. Pictures are ARGB32 with straight alpha, never
// premultiplied, so a pixel read back is the pixel drawn; a changed picture is marked, and the
// frame takes it once per frame (RoomPictures::showChanged).
//
// Bounds: image 0 accepts 0 <= X < min(view width, its width), 0 <= Y < min(view height - 1, its
// height) (the view's last row never, a smaller background only where it has pixels); 1..64
// their own picture's size. Every loop runs over the clipped area only, so coordinates near 2^31
// cost at most the picture's size; a line ends at its first pixel outside. Blends
// (BlendWithImage, BlobToImage) take the room view's R, G, B formula (pixel_ops.h) and alpha
// A + d * (255 - A) / 255; everything else replaces. Main thread only.
#pragma once

#include "scripting/script_pictures.h"

#include <QImage>
#include <QRect>

namespace qo::connection {
struct ClientContext;
}
namespace qo::platform {
class Clipboard;
}

namespace qo::room {

struct RoomPictures;

inline constexpr int kBlockTiles = 111; // QoBlocksImage: 16 x 16 each, side by side
inline constexpr int kBlockSide = 16;
inline constexpr int kIconTiles = 28;   // QoScriptIconsImage: 24 x 24 each, side by side
inline constexpr int kIconSide = 24;

// The two tile strips from the resources (ARGB32).
const QImage &blocksImage();
const QImage &scriptIconsImage();

class PictureDrawing final : public scripting::ScriptPictures {
public:
    PictureDrawing(connection::ClientContext &ctx, RoomPictures &pictures, platform::Clipboard &clipboard);

    void drawPixel(int img, int x, int y, scripting::Rgba c) override;
    void blendPixel(int img, int x, int y, scripting::Rgba c) override;
    scripting::Rgba pixel(int img, int x, int y) const override;
    void fillRectangle(int img, int x, int y, int x2, int y2, scripting::Rgba c) override;
    void drawLine(int img, int x, int y, int x2, int y2, scripting::Rgba c) override;
    void drawPolygon(int img, QPoint origin, const std::vector<std::pair<std::int64_t, std::int64_t>> &points,
                     scripting::Rgba c) override;
    void blobToImage(int img, int blob, int x, int y) override;
    void blockToImage(int img, int block, int x, int y) override;
    void iconToImage(int img, int icon, int x, int y) override;
    void imageToImage(int dest, int x, int y, int src, int sx, int sy, int sx2, int sy2) override;
    void imageToClipboard(int img) override;
    void imageRectToProp(int img, int x, int y, int x2, int y2) override;
    void imagePixelToPropPixel(int img, int ix, int iy, int px, int py) override;
    void imageRectToRoomBlob(int img, int blob, int x, int y, int x2, int y2) override;
    void reloadRoomImage() override;
    void reloadSpotImage(int i) override;

    // The coordinates image `img` accepts; empty for a number outside 0..64 or no picture.
    QRect bounds(int img) const;

private:
    QImage *picture(int img);
    const QImage *picture(int img) const;
    // The picture to write, in ARGB32, marked changed; null when there is none.
    QImage *writable(int img);
    // Image 0, or a picture the room names (the tiles' and ImageToImage's rule).
    bool named(int img) const;
    // Copies the tile rectangle of `strip` to (x, y) of `img`, replacing, cut to its bounds.
    void stamp(int img, const QImage &strip, QRect tile, int x, int y);
    void debugLoaded();

    connection::ClientContext &m_ctx;
    RoomPictures &m_pictures;
    platform::Clipboard &m_clipboard;
};

} // namespace qo::room
