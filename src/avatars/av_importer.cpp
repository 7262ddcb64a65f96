// SPDX-License-Identifier: GPL-3.0-or-later
// The AV importer's core (see av_importer.h).
#include "avatars/av_importer.h"

#include "avatars/prop_image.h"
#include "avatars/prop_set_file.h"

#include <QPainter>
#include <algorithm>

namespace qo::avatars {

namespace {

// Turns a loaded picture into props in stages. setSource stores it, renderView draws the scaled
// and scrolled part into m_view, and copyImageOver cuts a square from m_view, applies tone,
// balance and flips, and leaves the result in m_clip. clipProp and clipForEditor read m_clip, so
// they show the state of the last copyImageOver, while makeTile runs the cut itself before
// appending to a set file. Changing a public setting redraws nothing: the stages after it have to
// be run again in this order.
int clampByte(int v)
{
    return std::clamp(v, 0, 255);
}

// Moves exactly (1, 0, 0) to (2, 0, 0) with its alpha kept, so that colour does not leave the
// importer as an ordinary pixel.
QRgb markerRule(QRgb c)
{
    return qRed(c) == 1 && qGreen(c) == 0 && qBlue(c) == 0 ? qRgba(2, 0, 0, qAlpha(c)) : c;
}

} // namespace

void applyPspAlpha(QImage &picture, bool autoAlpha, bool protectRgb)
{
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = picture.width(), h = picture.height();
    if (w == 0 || h == 0)
        return;
    const QRgb corner = picture.pixel(0, 0);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        // Alpha that came with the picture is dropped here; without autoAlpha the result is opaque
        // throughout.
        for (int x = 0; x < w; ++x)
            line[x] |= 0xFF000000u;
    }
    if (!autoAlpha)
        return;
    constexpr QRgb kEmpty = 0x0000FF00u; // (0, 255, 0), alpha 0
    picture.setPixel(0, 0, kEmpty);
    // With protectRgb a pixel may be cleared only if its neighbours inside the picture all share
    // its colour or one of them is already transparent. The picture is changed during the scan, so
    // a cleared pixel can let the next one pass, and the scan order matters.
    auto passes = [&](int x, int y, QRgb rgb) {
        if (!protectRgb)
            return true;
        bool allSame = true, oneClear = false;
        const QPoint around[] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (QPoint p : around) {
            if (p.x() < 0 || p.y() < 0 || p.x() >= w || p.y() >= h)
                continue;
            const QRgb n = picture.pixel(p);
            allSame = allSame && (n & 0x00FFFFFFu) == (rgb & 0x00FFFFFFu);
            oneClear = oneClear || qAlpha(n) == 0;
        }
        return allSame || oneClear;
    };
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const QRgb c = picture.pixel(x, y);
            if ((c & 0x00FFFFFFu) == corner && passes(x, y, c))
                picture.setPixel(x, y, kEmpty);
        }
}

// Tiles are numbered row by row in a 3 by 3 block with 5 in the middle: 2 is the middle column, 3
// the middle row, 4 the upper left four. An unknown n gives an empty group, so makeTileGroup
// appends nothing.
std::vector<int> tileGroup(int n)
{
    switch (n) {
    case 1: return {1, 2, 3, 4, 5, 6, 7, 8, 9};
    case 2: return {2, 5, 8};
    case 3: return {4, 5, 6};
    case 4: return {1, 2, 4, 5};
    case 5: return {1, 2, 3, 4, 5, 6};
    case 6: return {2, 3, 5, 6};
    case 7: return {4, 5, 7, 8};
    case 8: return {4, 5, 6, 7, 8, 9};
    case 9: return {5, 6, 8, 9};
    default: return {};
    }
}

AvImporter::AvImporter()
    : m_view(kImporterView, kImporterView, QImage::Format_ARGB32),
      m_clip(kImporterClip, kImporterClip, QImage::Format_ARGB32)
{
    m_view.fill(background());
    m_clip.fill(background());
}

void AvImporter::setSource(const QImage &picture)
{
    m_source = picture.convertToFormat(QImage::Format_ARGB32);
    pictureLoaded = true;
    // Brightness, scale and positions start over for a new picture, with scale 500 meaning 1:1;
    // contrast, colour balance and flips carry over from the last one.
    brightness = 128;
    clipOriginX = clipOriginY = 0;
    scale = 500;
    viewOffsetX = viewOffsetY = 0;
    renderView();
    clipRangeX = std::max(0, kImporterView - kImporterClip);
    clipRangeY = std::max(0, kImporterView - kImporterClip);
}

void AvImporter::clearSource()
{
    // Reuses the present picture's size, so clearing does not change the scroll ranges at 1:1.
    QImage cleared = m_source.isNull() ? QImage(kImporterView, kImporterView, QImage::Format_ARGB32) : m_source;
    cleared.fill(qRgba(92, 92, 116, 0));
    setSource(cleared);
}

void AvImporter::renderView()
{
    m_view.fill(background());
    if (m_source.isNull())
        return;
    const double s = scale / 500.0;
    const QSize scaled = scaledSize(m_source.size(), s);
    viewRangeX = std::max(0, scaled.width() - kImporterView);
    viewRangeY = std::max(0, scaled.height() - kImporterView);
    // A smaller scale shrinks the range, so an old offset may lie past the end and is pulled back.
    // A picture smaller than the view has range 0 and sits at the top left.
    viewOffsetX = std::clamp(viewOffsetX, 0, viewRangeX);
    viewOffsetY = std::clamp(viewOffsetY, 0, viewRangeY);
    // Only the part of the scaled picture the view shows is computed.
    const QRect shown = QRect(viewOffsetX, viewOffsetY, kImporterView, kImporterView) & QRect(QPoint(0, 0), scaled);
    if (shown.isEmpty())
        return;
    const QImage part = resampleRegion(m_source, s, filter, shown);
    QPainter painter(&m_view);
    // Source mode copies alpha as it is; the default mode would blend transparent pixels into the
    // background and lose them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(shown.topLeft() - QPoint(viewOffsetX, viewOffsetY), part);
}

void AvImporter::setViewScroll(int xPos, int yPos)
{
    // Uses the range from the last renderView. Integer division rounds down: range 500 at position
    // 500 gives 249. renderView then limits the upper end.
    viewOffsetX = std::max(0, viewRangeX * xPos / 1001);
    viewOffsetY = std::max(0, viewRangeY * yPos / 1001);
    renderView();
}

void AvImporter::setClipScroll(int xPos, int yPos)
{
    // Position 1000 reaches the full range. Only the origin moves; m_clip stays as it was until
    // copyImageOver runs.
    clipOriginX = xPos * clipRangeX / 1000;
    clipOriginY = yPos * clipRangeY / 1000;
}

void AvImporter::resetAdjustments()
{
    // 128 is neutral for these because it is subtracted before use, and contrast 50 is neutral
    // because 50 is added to make 100 percent.
    redAdjust = greenAdjust = blueAdjust = brightness = 128;
    contrast = 50;
    flipHorizontal = flipVertical = false;
    redBg = greenBg = blueBg = 127;
}

void AvImporter::copyImageOver(int x0, int y0)
{
    // The busy flag makes a nested call return at once; m_clip then keeps its pixels, as it does
    // when no picture is loaded.
    if (!pictureLoaded || clipRenderBusy)
        return;
    clipRenderBusy = true;
    const QRgb bg = background();
    QImage cut(kImporterClip, kImporterClip, QImage::Format_ARGB32);
    cut.fill(bg);
    for (int y = 0; y < kImporterClip; ++y) {
        const int vy = y0 + y;
        // The square may lie partly or wholly outside the view, as outer tiles of a group can;
        // those pixels keep the background.
        if (vy < 0 || vy >= kImporterView)
            continue;
        const auto *src = reinterpret_cast<const QRgb *>(m_view.constScanLine(vy));
        auto *dst = reinterpret_cast<QRgb *>(cut.scanLine(y));
        for (int x = 0; x < kImporterClip; ++x) {
            const int vx = x0 + x;
            if (vx < 0 || vx >= kImporterView)
                continue;
            const QRgb c = src[vx];
            dst[x] = qAlpha(c) == 0 ? bg : c; // transparent takes the background's colour, alpha 0
        }
    }
    // Tone pass: brightness, then contrast around 128 and the gain around 0, clamped at the end.
    const int b = brightness - 128;
    // The value between contrast and gain is left unclamped. With brightness 128, contrast 100 and
    // saturation 50, 148 becomes 20 * 150 / 100 + 128 = 158, and 0 becomes -64, which ends as 0.
    auto tone = [&](int c) {
        c = clampByte(c + b);
        const int t = ((c - 128) * (contrast + 50)) / 100 + 128;
        return clampByte((t * (saturation + 50)) / 100);
    };
    QImage toned(kImporterClip, kImporterClip, QImage::Format_ARGB32);
    for (int y = 0; y < kImporterClip; ++y) {
        // Flipping reads the rows from the far end, so row 0 comes from row 223.
        const auto *src = reinterpret_cast<const QRgb *>(cut.constScanLine(flipVertical ? 223 - y : y));
        auto *dst = reinterpret_cast<QRgb *>(toned.scanLine(y));
        for (int x = 0; x < kImporterClip; ++x) {
            const QRgb c = src[x];
            dst[x] = qRgba(tone(qRed(c)), tone(qGreen(c)), tone(qBlue(c)), qAlpha(c));
        }
    }
    // Balance pass, mirrored left to right when asked.
    const int dr = redAdjust - 128, dg = greenAdjust - 128, db = blueAdjust - 128;
    for (int y = 0; y < kImporterClip; ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(toned.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(m_clip.scanLine(y));
        for (int x = 0; x < kImporterClip; ++x) {
            const QRgb c = src[flipHorizontal ? 223 - x : x];
            dst[x] = qRgba(clampByte(qRed(c) + dr), clampByte(qGreen(c) + dg), clampByte(qBlue(c) + db), qAlpha(c));
        }
    }
    clipRenderBusy = false;
}

PropRec AvImporter::clipProp() const
{
    PropRec rec;
    for (int y = 0; y < kImporterClip; ++y)
        for (int x = 0; x < kImporterClip; ++x) {
            const QRgb c = markerRule(m_clip.pixel(x, y));
            rec.setPixel(x, y, {std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c)),
                                std::uint8_t(qAlpha(c))});
        }
    return rec;
}

QImage AvImporter::clipForEditor() const
{
    QImage out = m_clip.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < kImporterClip; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < kImporterClip; ++x) {
            line[x] = markerRule(line[x]);
            // Inclusive, so threshold 0 still marks fully transparent pixels. It runs after
            // markerRule, so the marker itself is not altered.
            if (useSensitivity && qAlpha(line[x]) <= threshold)
                line[x] = kSensitivityMarker;
        }
    }
    return out;
}

AvImporter::Tile AvImporter::makeTile(int g, QByteArrayView id, const QString &setPath, QString *error)
{
    copyImageOver(clipOriginX, clipOriginY);
    PropRec rec = clipProp();
    rec.setGridPos(std::uint8_t(g));
    rec.setId(id);
    const std::uint8_t anchors[7] = {112, 40, 132, 20, 40, 180, 190}; // talk, think, sticky, name
    for (int a = 0; a < 7; ++a)
        rec.setAnchor(static_cast<Anchor>(a), anchors[a]);
    rec.setDelay(0);
    // A tile of one colour and alpha throughout (four planes) is not a prop.
    const PlanePixel first = rec.pixel(0, 0);
    // Tested before the sensitivity pass, so a tile that only becomes uniform through the
    // threshold is still appended. A tile wholly outside the view is uniform background and ends
    // here as Flat.
    bool flat = true;
    for (int x = 0; x < kPropSide && flat; ++x)
        for (int y = 0; y < kPropSide; ++y)
            if (!(rec.pixel(x, y) == first)) {
                flat = false;
                break;
            }
    if (flat)
        return Tile::Flat;
    if (useSensitivity)
        for (int x = 0; x < kPropSide; ++x)
            for (int y = 0; y < kPropSide; ++y)
                if (rec.pixel(x, y).a <= threshold)
                    rec.setPixel(x, y, {64, 64, 192, 0});
    PropSetFile set(setPath);
    return set.append(rec, error) ? Tile::Appended : Tile::Failed;
}

int AvImporter::makeTileGroup(int n, const std::function<QByteArray()> &newId, const QString &setPath,
                              QString *error)
{
    // makeTile cuts at the clip origin, so the origin is moved for each tile and put back
    // afterwards. m_clip is not cut again and keeps the last tile.
    const int ox = clipOriginX, oy = clipOriginY;
    int appended = 0;
    for (int g : tileGroup(n)) {
        // Tile 5 stays at the origin; tile 6 gives 5 % 3 - 1 = 1 column right and 5 / 3 - 1 = 0
        // rows down.
        clipOriginX = ox + ((g - 1) % 3 - 1) * kImporterClip;
        clipOriginY = oy + ((g - 1) / 3 - 1) * kImporterClip;
        // An id is drawn before the tile is tested, so flat tiles use one up too; ids are cut to
        // 28 bytes.
        const Tile t = makeTile(g, newId().left(28), setPath, error);
        // A failure ends the group, but tiles already appended stay in the file and are counted in
        // the result.
        if (t == Tile::Failed)
            break;
        if (t == Tile::Appended)
            ++appended;
    }
    clipOriginX = ox;
    clipOriginY = oy;
    return appended;
}

} // namespace qo::avatars
