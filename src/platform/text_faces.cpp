// SPDX-License-Identifier: GPL-3.0-or-later
// The room face, top-left text placement and the think bubbles (see text_faces.h).
#include "platform/text_faces.h"

#include <QFontDatabase>
#include <QMutex>
#include <QPainter>

#include <algorithm>

namespace qo::platform {

namespace {

// Supplies the room font, places text by its top-left corner, and builds text pictures and bubble
// outlines. RoomFonts::font asks family for the face name, and family loads the font file through
// ensureLoaded on first use. This mutex guards g_family and g_tried, which the whole process
// shares.
QMutex g_fontMutex;
QString g_family;
// Set by a load attempt whether it worked or not, so family does not return to the file after a
// failure. ensureLoaded ignores it and tries again while g_family is empty.
bool g_tried = false;

} // namespace

bool RoomFonts::ensureLoaded(QString *error, const QString &file)
{
    QMutexLocker lock(&g_fontMutex);
    if (!g_family.isEmpty())
        return true;
    const int id = QFontDatabase::addApplicationFont(file);
    g_tried = true;
    // A negative id means the file was refused; a file that yields no family counts as a failure
    // too.
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList{};
    if (families.isEmpty()) {
        if (error)
            *error = QStringLiteral("Cannot load the room font %1").arg(file);
        return false;
    }
    g_family = families.first();
    return true;
}

QString RoomFonts::family()
{
    {
        QMutexLocker lock(&g_fontMutex);
        if (!g_family.isEmpty() || g_tried)
            return g_family.isEmpty() ? QStringLiteral("Liberation Sans") : g_family;
    }
    // The block above has released the lock by now. ensureLoaded takes it itself, and QMutex is
    // not recursive, so holding it here would deadlock.
    ensureLoaded();
    QMutexLocker lock(&g_fontMutex);
    return g_family.isEmpty() ? QStringLiteral("Liberation Sans") : g_family;
}

QFont RoomFonts::font(int pt)
{
    QFont f(family());
    // Qt needs a pixel size above 0, and 0 points would give 0.
    f.setPixelSize(std::max(1, pixelSizeForPoints(pt)));
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias | QFont::NoFontMerging));
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setKerning(false);
    return f;
}

void drawTextAt(QPainter &p, int x, int y, const QString &text, const QColor &colour)
{
    p.setPen(colour);
    p.drawText(QPoint(x, y + p.fontMetrics().ascent()), text);
}

TextPicture textPicture(const QFont &font, const QString &text, const QColor &colour)
{
    const QFontMetrics m(font);
    // The ink can reach past the advance and the line box (overhangs, accents): both, and a margin.
    const QRect box = m.boundingRect(text)
                          .united(QRect(0, -m.ascent(), std::max(1, m.horizontalAdvance(text)), m.height()))
                          .adjusted(-2, -2, 2, 2);
    QImage img(box.size(), QImage::Format_ARGB32);
    // A new QImage is uninitialised. Starting from transparent makes each pixel's alpha after
    // drawing the glyph coverage read below.
    img.fill(0);
    {
        QPainter p(&img);
        p.setFont(font);
        p.setPen(QColor(colour.red(), colour.green(), colour.blue()));
        // box is measured from the baseline origin, so its negated corner moves all of it into the
        // image: a box starting at (-2, -14) puts the origin at (2, 14).
        p.drawText(QPoint(-box.left(), -box.top()), text);
    }
    // Coverage (0 or 255 for aliased glyphs) times the colour's alpha, on the colour itself.
    const QRgb rgb = colour.rgb() & 0x00FFFFFFu;
    const int a = colour.alpha();
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int cover = qAlpha(line[x]);
            // Adding 127 rounds the division: full cover with alpha 128 gives (32640 + 127) / 255
            // = 128.
            line[x] = cover == 0 ? 0u : (QRgb((cover * a + 127) / 255) << 24) | rgb;
        }
    }
    // box.top() counts from the baseline, and adding the ascent makes it count from the top of the
    // line: 12 - 14 = -2.
    return {img, QPoint(box.left(), m.ascent() + box.top())};
}

QPolygon bubble(int radius, int cx, int cy)
{
    static const QList<QPoint> r5{{-2, -5}, {-1, -5}, {0, -5}, {1, -5}, {2, -5}, {3, -4}, {4, -3}, {5, -2},
                                  {5, -1},  {5, 0},   {5, 1},  {5, 2},  {4, 3},  {3, 4},  {2, 5},  {1, 5},
                                  {0, 5},   {-1, 5},  {-2, 5}, {-3, 4}, {-4, 3}, {-5, 2}, {-5, 1}, {-5, 0},
                                  {-5, -1}, {-5, -2}, {-4, -3}, {-3, -4}, {-2, -5}};
    static const QList<QPoint> r4{{-1, -4}, {0, -4}, {1, -4}, {2, -3}, {3, -2}, {4, -1}, {4, 0},
                                  {4, 1},   {3, 2},  {2, 3},  {1, 4},  {0, 4},  {-1, 4}, {-2, 3},
                                  {-3, 2},  {-4, 1}, {-4, 0}, {-4, -1}, {-3, -2}, {-2, -3}, {-1, -4}};
    static const QList<QPoint> r2{{-1, -2}, {0, -2}, {1, -2}, {2, -1}, {2, 0},  {2, 1}, {1, 2},
                                  {0, 2},   {-1, 2}, {-2, 1}, {-2, 0}, {-2, -1}, {-1, -2}};
    // The lists hold offsets from the centre and repeat their first point to close the outline. A
    // radius above 5 gets the 5 list, and one below 4 the 2 list.
    const QList<QPoint> &pts = radius >= 5 ? r5 : radius == 4 ? r4 : r2;
    QPolygon poly;
    for (const QPoint &o : pts)
        poly << QPoint(cx + o.x(), cy + o.y());
    return poly;
}

} // namespace qo::platform
