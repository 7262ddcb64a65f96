// SPDX-License-Identifier: GPL-3.0-or-later
// The preview's balloons: the layout's boxes and outlines, filled white and edged black with the
// editor's own polygon routines, text without smoothing.
#include "avatars/editor/preview_balloons.h"

#include "avatars/editor/pixel_algorithms.h"
#include "platform/text_faces.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace qo::avatars {

namespace {

// Draws a name tag and three sample balloons into a preview image. balloonShape() works out the
// geometry from an anchor and a text width without touching pixels; renderPreviewBalloons()
// measures the samples, then fills, edges and labels each shape in turn. Later drawing covers
// earlier drawing, so the order of the calls decides what stays visible. Measuring and drawing
// share one font, which keeps box and text in step.
constexpr int kPreviewSide = 224;
// The tag is 18 rows high, so a top of 206 ends on row 223, the last one.
constexpr int kLimitY = 206;
constexpr QRgb kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u, kTag = 0xFFA2A2C4u; // (162, 162, 196)

// The room face at 13 pt (17 px), unsmoothed, as the room draws its balloons.
QFont previewFont()
{
    platform::RoomFonts::ensureLoaded();
    return platform::RoomFonts::font(13);
}

void text(QImage &img, int x, int y, const QString &s, QRgb colour)
{
    QPainter p(&img);
    p.setFont(previewFont());
    platform::drawTextAt(p, x, y, s, QColor::fromRgba(colour));
}

void edge(QImage &img, const std::vector<QPoint> &pts)
{
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const QPoint a = pts[i], b = pts[(i + 1) % pts.size()];
        drawLineWithoutEnd(img, a, b, kBlack);
        // A line between equal points draws nothing, so the pixel is set here; the talk outline
        // has such a pair, as it begins and ends at the anchor.
        if (a == b && img.rect().contains(a))
            img.setPixel(a, kBlack);
    }
}

// One of the think balloon's bubbles: the room's near-circle, filled white, edged black.
void thinkBubble(QImage &img, QPoint c, int r)
{
    const QPolygon poly = platform::bubble(r, c.x(), c.y());
    const std::vector<QPoint> pts(poly.begin(), poly.end());
    fillPolygonEvenOdd(img, pts, kWhite);
    edge(img, pts);
}

} // namespace

BalloonShape balloonShape(BalloonKind kind, int x, int y, int w)
{
    int top, bottom, left, right;
    if (kind == BalloonKind::Sticky) {
        top = y;
        bottom = y + 19;
        left = x + 4;
        right = x + w + 10;
    } else {
        top = y - 20;
        bottom = y - 1;
        left = x + 24;
        right = x + w + 30;
    }
    // Moves the box down with its height kept: a talk anchor at y 25 gives 5 to 24, which becomes
    // 12 to 31.
    if (top < 10) {
        bottom += 12 - top;
        top = 12;
    }
    if (bottom + 10 > kPreviewSide) {
        // The bottom ends up at 212, leaving room for the outline, which reaches up to 8 rows
        // lower. A sticky at y 206 has its bottom at 225 and moves up 13.
        const int up = bottom + 12 - kPreviewSide;
        top -= up;
        bottom -= up;
    }
    BalloonShape s;
    s.box = QRect(QPoint(left, top), QPoint(right, bottom));
    if (kind == BalloonKind::Sticky) {
        s.outline = {{left - 6, top}, {right + 6, top}, {right + 6, bottom + 7}, {left - 6, bottom + 7}};
        return s;
    }
    // The tail runs from the anchor to the left side, and the closing point leads back from (left
    // - 6, bottom). The side between is not drawn, so the tail opens into the balloon. The anchor
    // stays put even when the box was moved.
    if (kind == BalloonKind::Talk)
        s.outline = {{x, y}, {left - 6, top + 9}};
    const std::vector<QPoint> round{
        {left - 6, top + 8},      {left - 4, top + 3},     {left - 2, top + 1},      {left, top},
        {right, top},             {right + 2, top + 1},    {right + 4, top + 3},     {right + 6, top + 8},
        {right + 6, bottom},      {right + 6, bottom + 1}, {right + 5, bottom + 3},  {right + 2, bottom + 8},
        {right, bottom + 8},      {left, bottom + 8},      {left - 2, bottom + 7},   {left - 5, bottom + 5},
        {left - 6, bottom + 2},   {left - 6, bottom + 1},  {left - 6, bottom}};
    s.outline.insert(s.outline.end(), round.begin(), round.end());
    if (kind == BalloonKind::Talk)
        s.outline.push_back({x, y});
    return s;
}

void renderPreviewBalloons(QImage &preview, const std::array<int, 7> &a)
{
    const int stickyY = std::min(a[5], kLimitY), nameY = std::min(a[6], kLimitY);
    for (int y = nameY; y <= nameY + 17; ++y)
        for (int x = 80; x <= 143; ++x)
            if (preview.rect().contains(x, y))
                preview.setPixel(x, y, kTag);
    // Black goes first, one pixel right and down, so the white text on top gets a shadow.
    text(preview, 85, nameY - 1, QStringLiteral("Alt-Click"), kBlack);
    text(preview, 84, nameY - 2, QStringLiteral("Alt-Click"), kWhite);

    const QFontMetrics metrics(previewFont());
    const struct {
        // The first character counts in the measured width but is cut off when drawn.
        const char *sample;
        BalloonKind kind;
        int x, y;
    } balloons[] = {
        {" Click", BalloonKind::Talk, a[0], a[1]},
        {":Shift-Click", BalloonKind::Think, a[2], a[3]},
        {"^Ctrl-Click", BalloonKind::Sticky, a[4], stickyY},
    };
    for (const auto &b : balloons) {
        const QString sample = QString::fromLatin1(b.sample);
        const BalloonShape s = balloonShape(b.kind, b.x, b.y, metrics.horizontalAdvance(sample));
        // The fill comes first, since it would paint over parts of the edge.
        fillPolygonEvenOdd(preview, s.outline, kWhite);
        edge(preview, s.outline);
        if (b.kind == BalloonKind::Think) {
            thinkBubble(preview, {b.x + 12, b.y - 12}, 5);
            thinkBubble(preview, {b.x + 5, b.y - 5}, 4);
            thinkBubble(preview, {b.x, b.y}, 2);
        }
        text(preview, s.box.left() + 2, s.box.top() + 4, sample.mid(1), kBlack);
    }
}

} // namespace qo::avatars
