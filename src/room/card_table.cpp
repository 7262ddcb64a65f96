// SPDX-License-Identifier: GPL-3.0-or-later
// The card table (see card_table.h): our own card pictures and the fixed positions of a card.
#include "room/card_table.h"

#include "room/pixel_ops.h"
#include "room/room_text.h"

#include <QPainter>
#include <QPainterPath>

namespace qo::room {

namespace {

// Draws a playing card from small pictures that are painted once, in the constructor. cardForState
// turns a state number into a row and a card, and draw() composes that pair on one reused work
// image: the border, then either the back or the corner suits and ranks followed by pips or a
// face. Each draw starts from a white fill, so nothing of the former card remains, and image()
// shows the latest result. The suits are vector paths scaled by side length, so one outline serves
// both corner suits and pips.
constexpr QRgb kBlack = 0xFF000000u;

bool isRed(int row)
{
    return row == 3 || row == 4;
}

// Coordinates are fractions of s, measured from the top-left corner. A row other than 1, 2 or 3
// gives the diamond.
QPainterPath suitPath(int row, double s)
{
    QPainterPath p;
    switch (row) {
    case 1: // spade: a heart upside down and a stem
        p.moveTo(s * 0.5, 0);
        p.cubicTo(s * 0.1, s * 0.35, -s * 0.05, s * 0.6, s * 0.25, s * 0.72);
        p.cubicTo(s * 0.38, s * 0.76, s * 0.46, s * 0.68, s * 0.48, s * 0.62);
        p.lineTo(s * 0.38, s);
        p.lineTo(s * 0.62, s);
        p.lineTo(s * 0.52, s * 0.62);
        p.cubicTo(s * 0.54, s * 0.68, s * 0.62, s * 0.76, s * 0.75, s * 0.72);
        p.cubicTo(s * 1.05, s * 0.6, s * 0.9, s * 0.35, s * 0.5, 0);
        break;
    case 2: // club: three leaves and a stem
        p.addEllipse(QRectF(s * 0.28, 0, s * 0.44, s * 0.44));
        p.addEllipse(QRectF(0, s * 0.34, s * 0.44, s * 0.44));
        p.addEllipse(QRectF(s * 0.56, s * 0.34, s * 0.44, s * 0.44));
        p.addRect(QRectF(s * 0.44, s * 0.4, s * 0.12, s * 0.6));
        // The leaves and the stem overlap; under the default odd-even rule some overlaps would
        // come out as holes.
        p.setFillRule(Qt::WindingFill);
        break;
    case 3: // heart
        p.moveTo(s * 0.5, s);
        p.cubicTo(s * 0.1, s * 0.65, -s * 0.05, s * 0.35, s * 0.22, s * 0.12);
        p.cubicTo(s * 0.35, 0, s * 0.48, s * 0.1, s * 0.5, s * 0.25);
        p.cubicTo(s * 0.52, s * 0.1, s * 0.65, 0, s * 0.78, s * 0.12);
        p.cubicTo(s * 1.05, s * 0.35, s * 0.9, s * 0.65, s * 0.5, s);
        break;
    default: // diamond
        p.moveTo(s * 0.5, 0);
        p.lineTo(s * 0.9, s * 0.5);
        p.lineTo(s * 0.5, s);
        p.lineTo(s * 0.1, s * 0.5);
        p.closeSubpath();
        break;
    }
    return p;
}

QImage suitPicture(int row, int side)
{
    QImage img(side, side, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(isRed(row) ? QColor(255, 0, 0) : QColor(0, 0, 0));
    // The path is scaled half a pixel short of the picture, to 9.5 for a side of 10. Its smoothed
    // edges have partial alpha, which draw() blends onto the card.
    p.drawPath(suitPath(row, side - 0.5));
    return img;
}

// A face card: a framed panel in the suit's colour with the rank letter and a crown.
QImage facePicture(bool red, QChar letter, int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    const QColor ink = red ? QColor(200, 0, 0) : QColor(0, 0, 0);
    p.setPen(ink);
    p.setBrush(red ? QColor(255, 220, 200) : QColor(210, 220, 255));
    // The one-pixel outline adds a column and a row to the rectangle, so w - 1 by h - 1 puts the
    // frame exactly on the picture's edge pixels.
    p.drawRect(0, 0, w - 1, h - 1);
    p.setBrush(QColor(255, 200, 0));
    const int cx = w / 2;
    const QPolygon crown{{cx - 8, 14}, {cx - 8, 6}, {cx - 4, 10}, {cx, 4}, {cx + 4, 10}, {cx + 8, 6}, {cx + 8, 14}};
    p.drawPolygon(crown);
    QFont f = RoomFonts::font(14);
    f.setBold(true);
    p.setFont(f);
    p.setPen(ink);
    // The letter is centred below the crown: in a picture 44 high its box covers rows 14 to 41.
    p.drawText(QRect(0, 14, w, h - 16), Qt::AlignCenter, QString(letter));
    return img;
}

QImage backPicture()
{
    QImage img(kCardWidth, kCardHeight, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(QRect(3, 3, kCardWidth - 6, kCardHeight - 6), QColor(30, 60, 160));
    p.setPen(QColor(200, 210, 255));
    // The lines start a card height to the left because a falling line moves 96 pixels right on
    // its way down; without the negative starts the lower left would stay bare.
    for (int k = -kCardHeight; k < kCardWidth + kCardHeight; k += 6) {
        p.drawLine(k, 3, k + kCardHeight, 3 + kCardHeight);
        p.drawLine(k, 3 + kCardHeight, k + kCardHeight, 3);
    }
    // The painter must be finished before setPixel writes to the same image. The lines overrun the
    // panel, and the rim cleared here stays transparent so that draw()'s border shows through.
    p.end();
    // Keep the border area of the card clear of the pattern.
    for (int y = 0; y < kCardHeight; ++y)
        for (int x = 0; x < kCardWidth; ++x)
            if (x < 3 || y < 3 || x >= kCardWidth - 3 || y >= kCardHeight - 3)
                img.setPixel(x, y, 0);
    return img;
}

QString rankText(int card)
{
    switch (card) {
    case 1: return QStringLiteral("A");
    case 11: return QStringLiteral("J");
    case 12: return QStringLiteral("Q");
    case 13: return QStringLiteral("K");
    default: return QString::number(card);
    }
}

} // namespace

// States 1..13, 14..26, 27..39 and 40..52 are the four suits in row order, and 0 is the back. On
// false, out is left untouched.
bool cardForState(int s, CardFace *out)
{
    if (s < 0 || s >= 53)
        return false;
    const int row = s < 14 ? 1 : s < 27 ? 2 : s < 40 ? 3 : 4;
    out->row = s == 0 ? 1 : row;
    // State 30 lies in row 3, so its card is 30 - 2 * 13 = 4.
    out->card = s == 0 ? 0 : s - (row - 1) * 13;
    return true;
}

// The face pictures draw text, so a QGuiApplication must exist before a table is built.
CardTable::CardTable() : m_image(kCardWidth, kCardHeight, QImage::Format_ARGB32)
{
    back = backPicture();
    // Slot 0 of both arrays stays a null image, so that draw() can index them by row directly.
    for (int row = 1; row <= 4; ++row) {
        smallSuit[row] = suitPicture(row, 10);
        pip[row] = suitPicture(row, 15);
    }
    blackJack = facePicture(false, u'J', 23, 44);
    redJack = facePicture(true, u'J', 23, 44);
    blackQueen = facePicture(false, u'Q', 37, 44);
    redQueen = facePicture(true, u'Q', 37, 44);
    blackKing = facePicture(false, u'K', 35, 38);
    redKing = facePicture(true, u'K', 35, 38);
    m_image.fill(0);
}

void CardTable::draw(int row, int card)
{
    m_image.fill(0xFFFFFFFFu);
    px::line(m_image, 0, 0, 70, 0, kBlack);
    px::line(m_image, 70, 0, 70, 95, kBlack);
    px::line(m_image, 70, 95, 0, 95, kBlack);
    px::line(m_image, 0, 95, 0, 0, kBlack);
    // One more black pixel inside each corner of the border makes the corners look rounded.
    for (const QPoint c : {QPoint(1, 1), QPoint(69, 1), QPoint(69, 94), QPoint(1, 94)})
        px::setPixel(m_image, c.x(), c.y(), kBlack);
    // Tested before the row, so the back is drawn whatever row is given.
    if (card == 0) {
        px::blendStraight(m_image, back, 0, 0);
        return;
    }
    // This also guards the array look-ups below, which have no bounds check of their own.
    if (row < 1 || row > 4 || card < 1 || card > 13)
        return;
    const QImage &small = smallSuit[row];
    const QImage &big = pip[row];
    if (row == 4) {
        px::blendStraight(m_image, small, 5, 16);
        px::blendStraight(m_image, small, 59, 70);
    } else {
        px::blendStraight(m_image, small, 4, 16);
        px::blendStraight(m_image, small, 57, 70);
    }
    {
        // The block closes this painter before the blends below write to m_image again.
        QPainter p(&m_image);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setFont(RoomFonts::font(8));
        int a = 0, b = 0;
        // The wider labels move left: "10" starts at x 0 and 53, "Q" at 2 and 56, "K" at 3 and 57,
        // the others at 4 and 58.
        if (card == 10) {
            a = -4;
            b = -5;
        } else if (card == 12) {
            a = b = -2;
        } else if (card == 13) {
            a = b = -1;
        }
        const QColor ink = isRed(row) ? QColor(255, 0, 0) : QColor(0, 0, 0);
        drawTextAt(p, 4 + a, 0, rankText(card), ink);
        drawTextAt(p, 58 + b, 79, rankText(card), ink);
    }
    const auto at = [&](int x, int y) { px::blendStraight(m_image, big, x, y); };
    // The pip blocks add up to the card's value. A 7 takes two middle pips, one above them and the
    // four outer ones; a 10 takes four inner, two small and four outer.
    if (card == 2 || card == 3) {
        at(28, 9);
        at(28, 72);
    }
    if (card == 6 || card == 7) {
        at(15, 40);
        at(40, 40);
        if (card == 7)
            at(28, 25);
    }
    if (card >= 8 && card <= 10) {
        at(15, 28);
        at(40, 28);
        at(15, 52);
        at(40, 52);
        if (card == 10) {
            px::blendStraight(m_image, small, 31, 24);
            px::blendStraight(m_image, small, 31, 66);
        }
    }
    if (card >= 4 && card <= 10) {
        at(15, 9);
        at(40, 9);
        at(40, 72);
        at(15, 72);
    }
    // The centre pip completes the odd cards except 7, whose odd pip sits higher, at y 25.
    if (card == 1 || card == 3 || card == 5 || card == 9)
        at(28, 40);
    const bool red = isRed(row);
    // Faces are centred on the 71 x 96 card: the jack has 24 free columns on either side (24 + 23
    // + 24) and 26 rows above and below.
    if (card == 11)
        px::blendStraight(m_image, red ? redJack : blackJack, 24, 26);
    else if (card == 12)
        px::blendStraight(m_image, red ? redQueen : blackQueen, 17, 26);
    else if (card == 13)
        px::blendStraight(m_image, red ? redKing : blackKing, 18, 29);
}

} // namespace qo::room
