// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's cursor pictures.
#include "avatars/ui/editor_cursors.h"

#include <QPainter>
#include <QPixmap>

namespace qo::avatars::ui {

// Each call paints a fresh 32 x 32 pixmap in two layers: the cross-hair in the upper left quarter,
// then one small sign for the number in the lower right one. QPixmap needs a running GUI
// application, so no cursor can be made before that exists.
QCursor editorCursor(int number)
{
    // Numbers outside 1..13, such as 0 or 14, leave here before anything is painted, so the switch
    // below needs no default.
    if (number < 1 || number > 13)
        return QCursor(Qt::ArrowCursor);
    QPixmap pm(32, 32);
    // A new pixmap holds undefined pixels; without this fill they would show around the lines.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The cross-hair, black with a white rim so it shows on any picture.
    for (const auto &[pen, width] : {std::pair{QColor(Qt::white), 3}, std::pair{QColor(Qt::black), 1}}) {
        // The order of the pairs matters: the 3 pixel white line goes down first and the 1 pixel
        // black one over its middle. Reversed, the white would bury the black.
        p.setPen(QPen(pen, width));
        p.drawLine(8, 1, 8, 15);
        p.drawLine(1, 8, 15, 8);
    }
    // These are the starting colours for the signs; a case that wants another fill replaces the
    // brush before it draws.
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // The sign covers pixels 16 to 29 both ways, clear of the cross-hair arms, which end at 15.
    const QRect sign(16, 16, 14, 14);
    switch (number) {
    case 1: p.drawLine(sign.bottomLeft(), sign.topRight()); p.drawEllipse(QRect(24, 16, 6, 6)); break; // GrabColor
    case 2: p.drawEllipse(QRect(16, 16, 9, 9)); p.drawLine(24, 24, 30, 30); break;                       // MagGlass
    case 3: p.drawLine(sign.topLeft(), sign.bottomRight()); break;                                       // DrawLine
    case 4: p.drawRect(QRect(18, 20, 10, 9)); p.drawLine(18, 20, 23, 16); break;                         // Fill
    case 5: p.setBrush(Qt::gray); p.drawRect(sign.adjusted(0, 2, 0, -2)); break;                         // DrawBWRect
    // Without a brush the inside stays transparent, which is what sets this sign apart from the
    // grey-filled one of case 5.
    case 6: p.setBrush(Qt::NoBrush); p.drawRect(sign.adjusted(0, 2, 0, -2)); break;                      // DrawRect
    case 7: p.setBrush(Qt::black); p.drawEllipse(QRect(20, 20, 5, 5)); break;                            // DrawDot
    case 8: p.setBrush(Qt::gray); p.drawEllipse(QRect(20, 20, 6, 6)); break;                             // DrawBWDot
    case 9: p.drawLine(17, 29, 29, 17); p.drawLine(18, 30, 30, 18); break;                               // Draw
    case 10: p.drawRect(QRect(18, 18, 10, 12)); p.drawText(sign, Qt::AlignCenter, QStringLiteral("P")); break;
    case 11: p.drawRect(QRect(18, 18, 10, 12)); p.drawText(sign, Qt::AlignCenter, QStringLiteral("C")); break;
    case 12: p.drawText(sign, Qt::AlignCenter, QStringLiteral("B")); break;                              // BlurFill
    case 13: p.setBrush(Qt::lightGray); p.drawEllipse(sign.adjusted(2, 2, -2, -2)); break;               // Blend
    }
    // The painter has to let go of the pixmap before the cursor takes it.
    p.end();
    // The hot spot (8, 8) is the pixel where the two lines cross.
    return QCursor(pm, 8, 8);
}

} // namespace qo::avatars::ui
