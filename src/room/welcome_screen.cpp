// SPDX-License-Identifier: GPL-3.0-or-later
// The welcome screen (see welcome_screen.h).
#include "room/welcome_screen.h"

#include "room/room_text.h"

#include <QPainter>

namespace qo::room {

namespace {

// Paints the welcome picture in two passes: the table of lines is drawn as text, each line over
// its own shadow, and then six icons are copied pixel by pixel to the left of the lines that
// explain them. showWelcomeText takes the icons from the caller's band, or from builtInToolBand
// when that image is null. The helpIconsSwitch parser stands apart and touches no picture.
struct WelcomeLine {
    const char *text;
    int pt, x, y;
    QRgb colour;
};

constexpr char kAvExplanation[] = "Avatars, AVs for short, consist of images you can wear while chatting, called props, "
                                  "giving you your own personal \"look\".";

// The six lines at y 340 to 440, 20 apart, belong to the icons, which start at y 342 with the same
// step. Moving one set means moving the other.
const WelcomeLine kLines[] = {
    {"Welcome to Qo (Velmora, Ostrevin).", 13, 3, 6, qRgb(255, 255, 120)},
    {"There are several icons you will want to be familiar with:", 11, 16, 315, qRgb(240, 240, 96)},
    {"This icon, found to the right of the text box, opens the Qo directory (a list of places you can chat at).", 11,
     60, 340, qRgb(255, 255, 255)},
    {"The Settings icon to the right of the directory icon, opens Qo's utilities, and setup window, allowing you to "
     "configure Qo.",
     11, 60, 360, qRgb(255, 255, 255)},
    {"Next to the settings icon, is the toggle log (on/off) icon.", 11, 60, 380, qRgb(255, 255, 255)},
    {"Next to the log toggle icon, is the users list icon.", 11, 60, 400, qRgb(255, 255, 255)},
    {"Next to the users list icon, is the rooms list icon.", 11, 60, 420, qRgb(255, 255, 255)},
    {"The users list, and rooms list are only available while you are at a chat.", 11, 382, 412, qRgb(200, 200, 200)},
    {"Next to the rooms list icon, is the AV/Props window icon.", 11, 60, 440, qRgb(255, 255, 255)},
    {kAvExplanation, 11, 60, 460, qRgb(200, 200, 200)},
};

} // namespace

QImage builtInToolBand()
{
    QImage band(96, 16, QImage::Format_RGB32);
    band.fill(qRgb(212, 208, 200));
    QPainter p(&band);
    p.setPen(QColor(0, 0, 0));
    // Directory (a globe), settings (a cog square), log (lines), users (a head), rooms (a door),
    // props (a face).
    p.setBrush(QColor(60, 140, 220));
    p.drawEllipse(2, 2, 11, 11);
    p.setBrush(QColor(150, 150, 150));
    // Each x is the icon's cell start plus an offset inside the cell, here 16 + 3 = 19, so that no
    // shape runs into its neighbour's 16 pixels.
    p.drawRect(16 + 3, 3, 9, 9);
    p.drawPoint(16 + 7, 7);
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(32 + 2, 2, 11, 11);
    for (int y = 5; y <= 11; y += 3)
        p.drawLine(32 + 4, y, 32 + 11, y);
    p.setBrush(QColor(240, 200, 150));
    p.drawEllipse(48 + 5, 2, 6, 6);
    p.drawRect(48 + 3, 9, 10, 5);
    p.setBrush(QColor(160, 100, 50));
    p.drawRect(64 + 4, 1, 8, 14);
    p.setBrush(QColor(255, 220, 0));
    p.drawEllipse(80 + 2, 2, 11, 11);
    p.drawPoint(80 + 6, 6);
    p.drawPoint(80 + 9, 6);
    return band;
}

void showWelcomeText(QImage &picture, const QImage &toolBand)
{
    {
        // The painter lives in its own block so that it has finished with the picture before the
        // icon loop writes to the pixel rows directly.
        QPainter p(&picture);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        for (const WelcomeLine &l : kLines) {
            p.setFont(RoomFonts::font(l.pt));
            const QString text = QString::fromLatin1(l.text);
            // The shadow goes first; drawn second, it would cover the coloured text.
            drawTextAt(p, l.x + 2, l.y + 2, text, Qt::black);
            drawTextAt(p, l.x, l.y, text, QColor::fromRgb(l.colour));
        }
    }
    // The copy below reads rows as 32-bit pixels, so a band in another format is converted first.
    const QImage band = toolBand.isNull() ? builtInToolBand() : toolBand.convertToFormat(QImage::Format_RGB32);
    for (int k = 0; k < 6; ++k) {
        for (int y = 0; y < 16; ++y) {
            // Row 5 of icon 2 lands at 342 + 40 + 5 = 387. Rows and columns outside the band or
            // the picture are skipped, so a small image only loses part of the icons.
            const int sy = y, dy = 342 + 20 * k + y;
            if (sy >= band.height() || dy < 0 || dy >= picture.height())
                continue;
            const auto *src = reinterpret_cast<const QRgb *>(band.constScanLine(sy));
            // The picture itself is not converted, so the caller must pass one with 32 bits per
            // pixel.
            auto *dst = reinterpret_cast<QRgb *>(picture.scanLine(dy));
            for (int x = 0; x < 16; ++x) {
                const int sx = 16 * k + x, dx = 36 + x;
                if (sx < band.width() && dx < picture.width())
                    dst[dx] = src[sx] | 0xFF000000u;
            }
        }
    }
}

std::optional<bool> helpIconsSwitch(QByteArrayView line)
{
    // The first character is skipped whatever it is, and text after the match is ignored: "/help
    // icons on now" gives true. A line that is too short yields a shorter piece and matches
    // neither.
    const QByteArray upper = line.toByteArray().toUpper();
    if (upper.mid(1, 13) == "HELP ICONS ON")
        return true;
    if (upper.mid(1, 14) == "HELP ICONS OFF")
        return false;
    return std::nullopt;
}

} // namespace qo::room
