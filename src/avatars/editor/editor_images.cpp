// SPDX-License-Identifier: GPL-3.0-or-later
// Canvas blocks, the undo point, the edit mask, transforms and the two copies.
#include "avatars/editor/editor_images.h"

#include "avatars/prop_image.h"

#include <algorithm>
#include <utility>

namespace qo::avatars {

namespace {

// Moves the prop picture between the enlarged canvas, the colour planes of the working record and
// the full-size image. Every prop pixel must be a uniform 3 x 3 block, because reading takes only
// the block's top left pixel. snapshot and restoreFromProp are the two directions between canvas
// and planes, and the edit mask, transforms, undo and alpha view are built on them. The planes are
// the single undo point and also the source that transforms read from, so each new snapshot
// replaces the previous one.
inline QRgb *line(QImage &img, int y) { return reinterpret_cast<QRgb *>(img.scanLine(y)); }

PlanePixel toPlane(QRgb c)
{
    return {std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c)), std::uint8_t(qAlpha(c))};
}

QRgb fromPlane(PlanePixel p) { return qRgba(p.r, p.g, p.b, p.a); }

} // namespace

EditorImages::EditorImages()
    : canvas(filledImage(kCanvasSide, kOpaqueBlack)),
      fullSize(filledImage(kPropSide, kOpaqueBlack)),
      magnifier(filledImage(kPropSide, kOpaqueBlack))
{
}

void EditorImages::paintBlock(int px, int py, QRgb colour)
{
    // Pixels outside the picture are dropped here, before any address is computed from them.
    if (px < 0 || py < 0 || px >= kPropSide || py >= kPropSide)
        return;
    QRgb *bits = reinterpret_cast<QRgb *>(canvas.bits());
    const qsizetype stride = canvas.bytesPerLine() / qsizetype(sizeof(QRgb));
    for (int dy = 0; dy < 3; ++dy) {
        // The stride counts pixels, not bytes. Prop pixel (10, 5) covers canvas columns 30..32 in
        // rows 15..17.
        QRgb *row = bits + (3 * py + dy) * stride + 3 * px;
        row[0] = row[1] = row[2] = colour;
    }
}

// The planes are column-major (pixel (x, y) at x * 224 + y); the canvas rows are walked once
// each and the planes written strided, which keeps an undo point well under a millisecond.
void EditorImages::snapshot()
{
    // The other planes are reached by offset from R, which relies on R, G, B and A lying one after
    // another in the record.
    auto *r = reinterpret_cast<unsigned char *>(prop.planeData(Plane::R));
    auto *g = r + kPropPlaneSize, *b = g + kPropPlaneSize, *a = b + kPropPlaneSize;
    for (int y = 0; y < kPropSide; ++y) {
        const QRgb *row = line(canvas, 3 * y);
        for (int x = 0; x < kPropSide; ++x) {
            const QRgb c = row[3 * x];
            // Column-major index: pixel (2, 5) is at 2 * 224 + 5 = 453.
            const qsizetype i = qsizetype(x) * kPropSide + y;
            r[i] = std::uint8_t(qRed(c));
            g[i] = std::uint8_t(qGreen(c));
            // The test ignores alpha. The canvas keeps its (1, 0, 0) until it is next redrawn from
            // the planes.
            b[i] = std::uint8_t((c & 0xFFFFFFu) == kMarkerRgb ? 1 : qBlue(c));
            a[i] = std::uint8_t(qAlpha(c));
        }
    }
    undoReady = true;
}

void EditorImages::restoreFromProp()
{
    const auto *r = reinterpret_cast<const unsigned char *>(std::as_const(prop).planeData(Plane::R));
    const auto *g = r + kPropPlaneSize, *b = g + kPropPlaneSize, *a = b + kPropPlaneSize;
    for (int y = 0; y < kPropSide; ++y) {
        QRgb *out = line(canvas, 3 * y);
        for (int x = 0; x < kPropSide; ++x) {
            const qsizetype i = qsizetype(x) * kPropSide + y;
            const QRgb c = qRgba(r[i], g[i], b[i], a[i]);
            out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = c;
        }
        // The finished row is copied to the two below it, which completes the blocks of the whole
        // row.
        std::copy(out, out + kCanvasSide, line(canvas, 3 * y + 1));
        std::copy(out, out + kCanvasSide, line(canvas, 3 * y + 2));
    }
}

// Needs the planes to hold the picture from before the change. If (10, 20, 30, 255) was painted
// with (200, 0, 0, 128), colour off gives (10, 20, 30, 128) and alpha off gives (200, 0, 0, 255).
// With both toggles down nothing is touched.
void EditorImages::applyEditMask(const EditMask &mask)
{
    for (const bool colourPass : {true, false}) {
        if (colourPass ? mask.applyColour : mask.applyAlpha)
            continue;
        auto *r = reinterpret_cast<unsigned char *>(prop.planeData(Plane::R));
        auto *g = r + kPropPlaneSize, *b = g + kPropPlaneSize, *a = b + kPropPlaneSize;
        for (int y = 0; y < kPropSide; ++y) {
            const QRgb *row = line(canvas, 3 * y);
            for (int x = 0; x < kPropSide; ++x) {
                const QRgb c = row[3 * x];
                const qsizetype i = qsizetype(x) * kPropSide + y;
                if (colourPass) {
                    // Colour toggle up: the change's alpha stays, its colour is undone.
                    a[i] = std::uint8_t(qAlpha(c));
                } else {
                    r[i] = std::uint8_t(qRed(c));
                    g[i] = std::uint8_t(qGreen(c));
                    b[i] = std::uint8_t(qBlue(c));
                }
            }
        }
        restoreFromProp();
    }
}

void EditorImages::transform(Transform t)
{
    // The loop reads the planes while it overwrites the canvas, so no source pixel is lost; the
    // same snapshot serves as the undo point.
    snapshot();
    constexpr int m = kPropSide - 1;
    for (int x = 0; x < kPropSide; ++x)
        for (int y = 0; y < kPropSide; ++y) {
            QPoint to;
            switch (t) {
            case Transform::RotateLeft: to = {y, m - x}; break;
            case Transform::RotateRight: to = {m - y, x}; break;
            case Transform::MirrorX: to = {m - x, y}; break;
            case Transform::MirrorY: to = {x, m - y}; break;
            // Adding 223 modulo 224 is a step of -1 that never goes negative: x = 5 goes to 4, and
            // x = 0 wraps round to 223.
            case Transform::MoveLeft: to = {(x + m) % kPropSide, y}; break;
            case Transform::MoveUp: to = {x, (y + m) % kPropSide}; break;
            case Transform::MoveDown: to = {x, (y + 1) % kPropSide}; break;
            case Transform::MoveRight: to = {(x + 1) % kPropSide, y}; break;
            }
            paintBlock(to.x(), to.y(), fromPlane(prop.pixel(x, y)));
        }
}

void EditorImages::undo()
{
    if (!undoReady)
        return;
    // Undo leaves the planes alone, so a second undo draws the same picture again; there is no
    // redo.
    canvas.fill(kImportBackground);
    restoreFromProp();
}

void EditorImages::showAlpha()
{
    // The grey blocks painted below are opaque, so the canvas loses its real colours and alpha.
    // They remain in the planes for undo, until another snapshot overwrites them.
    snapshot();
    for (int x = 0; x < kPropSide; ++x)
        for (int y = 0; y < kPropSide; ++y) {
            const int a = qAlpha(propPixel(x, y));
            paintBlock(x, y, qRgba(a, a, a, 255));
        }
}

void EditorImages::canvasToFullSize()
{
    fullSize.fill(kImportBackground);
    for (int y = 0; y < kPropSide; ++y) {
        QRgb *row = line(fullSize, y);
        for (int x = 0; x < kPropSide; ++x)
            row[x] = propPixel(x, y);
    }
}

void EditorImages::fullSizeToCanvas()
{
    // With an undo point present, the old canvas is saved so that undo can bring it back. Without
    // one, the snapshot after the copy makes the loaded picture itself the first undo point.
    const bool before = undoReady;
    if (before)
        snapshot();
    canvas.fill(kImportBackground);
    applyMarkerRule(fullSize);
    // A larger image is cropped to its top left 224 x 224. A smaller one, say 100 x 100, leaves
    // the rest of the canvas at the import background.
    const int w = std::min(kPropSide, fullSize.width()), h = std::min(kPropSide, fullSize.height());
    for (int y = 0; y < h; ++y) {
        const QRgb *row = line(fullSize, y);
        for (int x = 0; x < w; ++x)
            paintBlock(x, y, row[x]);
    }
    if (!before)
        snapshot();
}

} // namespace qo::avatars
