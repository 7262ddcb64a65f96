// SPDX-License-Identifier: GPL-3.0-or-later
// The AV importer's core, without widgets: the source picture (Image1), the scale and filter, the
// 672 x 672 view into the scaled picture, the 224 x 224 clip with its adjustments, and the props
// that leave it (one to the AV editor, tiles of a large AV into the active set).
//
// The view is computed for its 672 x 672 window only (the resampler renders just that region).
// The clip passes are integer-only, with truncating division as the window defines them. Main
// thread only; the client's tick renders the clip while the window shows.
#pragma once

#include "avatars/prop_record.h"
#include "avatars/resampler.h"

#include <QImage>
#include <QString>
#include <functional>

namespace qo::avatars {

class PropMatrix;

inline constexpr int kImporterView = 672;
inline constexpr int kImporterClip = 224;
// The transparent marker the alpha sensitivity writes: (64, 64, 192), alpha 0.
inline constexpr QRgb kSensitivityMarker = 0x004040C0u;

class AvImporter {
public:
    AvImporter();

    // Sliders (positions as the window's sliders hold them).
    int scale = 500;          // sbScale 0..1000, scale = position / 500
    int brightness = 128;     // BrightnessAdjust 0..256
    int contrast = 50;        // ContrastGaugeBar 0..100
    int saturation = 50;      // SaturationGaugeBar 0..100
    int redBg = 127, greenBg = 127, blueBg = 127;
    int redAdjust = 128, greenAdjust = 128, blueAdjust = 128;
    int threshold = 254;      // PNGThreshold
    bool flipHorizontal = false, flipVertical = false;
    bool useSensitivity = false;
    ScaleFilter filter = ScaleFilter::Norm; // linear at creation, whatever the group shows

    int clipOriginX = 0, clipOriginY = 0;
    int viewOffsetX = 0, viewOffsetY = 0;
    int viewRangeX = 0, viewRangeY = 0;
    int clipRangeX = kImporterView - kImporterClip, clipRangeY = kImporterView - kImporterClip;
    bool pictureLoaded = false; // ImportPictureLoaded
    bool loadInProgress = false; // ImportLoadInProgress
    bool clipRenderBusy = false;

    // ImportBackgroundColor: the three background sliders, alpha 0.
    QRgb background() const { return qRgba(redBg, greenBg, blueBg, 0); }

    // A new source picture (Load, Paste, CLEAR) and what follows every one: brightness, clip
    // position, scale and view position reset, the view rendered.
    void setSource(const QImage &picture);
    // CLEAR: the source at its size becomes (92, 92, 116), alpha 0.
    void clearSource();
    const QImage &source() const { return m_source; }

    // sbScaleChange: the view rendered from the source.
    void renderView();
    // ScrollBar1/2 (0..1000): the view offset, then the view rendered.
    void setViewScroll(int xPos, int yPos);
    // MyXScrollBar/MyYScrollBar (0..1000): the clip origin; nothing rendered.
    void setClipScroll(int xPos, int yPos);
    // CopyImageOver: the clip at (x, y) of the view with every adjustment.
    void copyImageOver(int x, int y);
    // Reset: balance and brightness 128, contrast 50, no mirroring, background 127.
    void resetAdjustments();

    const QImage &view() const { return m_view; }   // Dst
    const QImage &clip() const { return m_clip; }   // ImporterNormalSizeImage32

    // Edit: the clip as a prop for the editor (marker rule applied), and the editor's picture
    // (alpha sensitivity applied when on).
    PropRec clipProp() const;
    QImage clipForEditor() const;

    // MakeTileProp (g): the clip rendered at the origin, as a tile of grid position g with a new
    // ID; nothing for a flat tile. Appended to `set` on success.
    enum class Tile { Appended, Flat, Failed };
    Tile makeTile(int g, QByteArrayView id, const QString &setPath, QString *error);
    // AVGrid n: the tiles of group n in order, each cut with the origin moved to its place; the
    // origin is restored afterwards, also after a failure. The number appended.
    int makeTileGroup(int n, const std::function<QByteArray()> &newId, const QString &setPath, QString *error);

private:
    QImage m_source;
    QImage m_view;
    QImage m_clip;
};

// The ".psp" step of a load (no codec here reads the format, so the load never reaches it): every
// pixel made opaque; with `autoAlpha` the corner pixel becomes the empty pixel and then, column by
// column and in place, every pixel whose colour with alpha 0 equals the corner as loaded and
// whose neighbours pass the protection test (with `protectRgb`: all of the same colour, or one of
// them transparent) becomes the empty pixel too. A corner loaded opaque matches nothing.
void applyPspAlpha(QImage &picture, bool autoAlpha, bool protectRgb);

// The tiles a tile button makes, in order: AVGrid n's grid positions.
std::vector<int> tileGroup(int n);

} // namespace qo::avatars
