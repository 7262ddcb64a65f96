// SPDX-License-Identifier: GPL-3.0-or-later
// The room view's font and top-left text placement (see room_text.h).
#include "room/room_text.h"

#include <QFontDatabase>
#include <QMutex>
#include <QPainter>

#include <algorithm>

namespace qo::room {

namespace {

// Loads the room font once for the process and draws text placed by its top-left corner, either
// straight onto a painter or as a separate picture with its offset. The mutex guards the family
// name and the mark of a first attempt, which the RoomFonts methods share.
QMutex g_fontMutex;
QString g_family;
bool g_tried = false;

} // namespace

bool RoomFonts::ensureLoaded(QString *error, const QString &file)
{
    QMutexLocker lock(&g_fontMutex);
    // After one success a call with another file also returns true, without loading it.
    if (!g_family.isEmpty())
        return true;
    const int id = QFontDatabase::addApplicationFont(file);
    g_tried = true;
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
        // After a failed attempt the fallback is returned without trying the file again; a direct
        // ensureLoaded() does try again.
        if (!g_family.isEmpty() || g_tried)
            return g_family.isEmpty() ? QStringLiteral("Liberation Sans") : g_family;
    }
    // The lock above must be released by now: ensureLoaded() takes the same mutex, which is not
    // recursive.
    ensureLoaded();
    QMutexLocker lock(&g_fontMutex);
    return g_family.isEmpty() ? QStringLiteral("Liberation Sans") : g_family;
}

QFont RoomFonts::font(int pt)
{
    QFont f(family());
    f.setPixelSize(std::max(1, pixelSizeForPoints(pt)));
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias | QFont::NoFontMerging));
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setKerning(false);
    return f;
}

void drawTextAt(QPainter &p, int x, int y, const QString &text, const QColor &colour)
{
    p.setPen(colour);
    // drawText places the baseline, so the ascent is added to make y the top of the line.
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
    img.fill(0);
    {
        QPainter p(&img);
        p.setFont(font);
        // Drawn opaque, because the colour's alpha is applied below and would count twice.
        p.setPen(QColor(colour.red(), colour.green(), colour.blue()));
        p.drawText(QPoint(-box.left(), -box.top()), text);
    }
    // Coverage (0 or 255 for aliased glyphs) times the colour's alpha, on the colour itself.
    const QRgb rgb = colour.rgb() & 0x00FFFFFFu;
    const int a = colour.alpha();
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int cover = qAlpha(line[x]);
            // Adding 127 rounds to nearest: cover 255 with alpha 128 gives 128.
            line[x] = cover == 0 ? 0u : (QRgb((cover * a + 127) / 255) << 24) | rgb;
        }
    }
    // The offset is from the text's top-left corner: ascent 10 and box top -12 give y = -2.
    return {img, QPoint(box.left(), m.ascent() + box.top())};
}

} // namespace qo::room
