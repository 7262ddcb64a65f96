// SPDX-License-Identifier: GPL-3.0-or-later
// Canvas blocks, the undo point, the edit mask, transforms and the two copies.
#include "avatars/editor/editor_images.h"

#include "avatars/prop_image.h"

namespace qo::avatars {

namespace {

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
    if (px < 0 || py < 0 || px >= kPropSide || py >= kPropSide)
        return;
    for (int dy = 0; dy < 3; ++dy) {
        QRgb *row = line(canvas, 3 * py + dy) + 3 * px;
        row[0] = row[1] = row[2] = colour;
    }
}

void EditorImages::snapshot()
{
    for (int x = 0; x < kPropSide; ++x)
        for (int y = 0; y < kPropSide; ++y) {
            PlanePixel p = toPlane(propPixel(x, y));
            if (p.r == 1 && p.g == 0 && p.b == 0)
                p.b = 1;
            prop.setPixel(x, y, p);
        }
    undoReady = true;
}

void EditorImages::restoreFromProp()
{
    for (int x = 0; x < kPropSide; ++x)
        for (int y = 0; y < kPropSide; ++y)
            paintBlock(x, y, fromPlane(prop.pixel(x, y)));
}

void EditorImages::applyEditMask(const EditMask &mask)
{
    if (!mask.applyColour) {
        for (int x = 0; x < kPropSide; ++x)
            for (int y = 0; y < kPropSide; ++y) {
                PlanePixel p = prop.pixel(x, y);
                p.a = std::uint8_t(qAlpha(propPixel(x, y)));
                prop.setPixel(x, y, p);
            }
        restoreFromProp();
    }
    if (!mask.applyAlpha) {
        for (int x = 0; x < kPropSide; ++x)
            for (int y = 0; y < kPropSide; ++y) {
                const QRgb c = propPixel(x, y);
                PlanePixel p = prop.pixel(x, y);
                p.r = std::uint8_t(qRed(c));
                p.g = std::uint8_t(qGreen(c));
                p.b = std::uint8_t(qBlue(c));
                prop.setPixel(x, y, p);
            }
        restoreFromProp();
    }
}

void EditorImages::transform(Transform t)
{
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
    canvas.fill(kImportBackground);
    restoreFromProp();
}

void EditorImages::showAlpha()
{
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
    const bool before = undoReady;
    if (before)
        snapshot();
    canvas.fill(kImportBackground);
    applyMarkerRule(fullSize);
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
