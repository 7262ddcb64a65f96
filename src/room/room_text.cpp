// SPDX-License-Identifier: GPL-3.0-or-later
// The room view's font and top-left text placement (see room_text.h).
#include "room/room_text.h"

#include <QFontDatabase>
#include <QMutex>
#include <QPainter>

namespace qo::room {

namespace {

QMutex g_fontMutex;
QString g_family;
bool g_tried = false;

} // namespace

bool RoomFonts::ensureLoaded(QString *error, const QString &file)
{
    QMutexLocker lock(&g_fontMutex);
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
        if (!g_family.isEmpty() || g_tried)
            return g_family.isEmpty() ? QStringLiteral("Liberation Sans") : g_family;
    }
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
    p.drawText(QPoint(x, y + p.fontMetrics().ascent()), text);
}

} // namespace qo::room
