// SPDX-License-Identifier: GPL-3.0-or-later
// Text in the room picture and the AV editor's preview: every face the room view names ("Arial", "MS Sans Serif") is Liberation
// Sans, metric-compatible, so name plates and the 132-pixel balloon wrap keep their widths. Text is
// drawn without anti-aliasing and placed by its top-left corner (baseline = y + ascent). A point
// size becomes the pixel size round(pt * 4 / 3) whatever the screen's DPI (10 -> 13, 13 -> 17).
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPoint>
#include <QPolygon>
#include <QString>
#include <QStringView>

class QPainter;

namespace qo::platform {

inline constexpr char kRoomFontFile[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// round(pt * 4 / 3) for pt >= 0.
constexpr int pixelSizeForPoints(int pt)
{
    return (pt * 4 + 1) / 3;
}

class RoomFonts {
public:
    // Loads the Liberation Sans file once for the process (a QGuiApplication must exist). Returns
    // false, with `error` set, when the file cannot be loaded; the fonts then fall back to the
    // system's sans face.
    static bool ensureLoaded(QString *error = nullptr, const QString &file = QString::fromLatin1(kRoomFontFile));
    static QString family();
    // The room face at `pt` points: pixel size, no anti-aliasing, full hinting, no kerning.
    static QFont font(int pt);
};

// Width of a text in one font; injected into the balloon layout so wrapping and placement can be
// tested exactly.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual int width(QStringView text) const = 0;
};

class FontMeasure final : public TextMeasure {
public:
    explicit FontMeasure(const QFont &font) : m_metrics(font) {}
    int width(QStringView text) const override { return m_metrics.horizontalAdvance(text.toString()); }

private:
    QFontMetrics m_metrics;
};

// Draws `text` with its top-left corner at (x, y) in the painter's current font.
void drawTextAt(QPainter &p, int x, int y, const QString &text, const QColor &colour);

// The glyphs of `text` in `font` as a straight-alpha (ARGB32) picture in `colour`: a glyph pixel
// carries the colour's alpha, every other pixel is transparent. `at` is where the picture's
// top-left corner lies when the text's top-left corner is at (0, 0), as drawTextAt places it.
// Translucent text goes this way: the raster engine writes aliased glyphs of a translucent pen
// unblended, so they are drawn opaque here and the picture is blended by its alpha.
struct TextPicture {
    QImage image;
    QPoint at;
};
TextPicture textPicture(const QFont &font, const QString &text, const QColor &colour);

// A bubble outline of radius 5, 4 or 2 around (cx, cy): the think balloon's three bubbles.
QPolygon bubble(int radius, int cx, int cy);

} // namespace qo::platform
