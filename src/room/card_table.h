// SPDX-License-Identifier: GPL-3.0-or-later
// DrawCardTable: one playing card (71 x 96) painted into the card work picture from fifteen small
// pictures that we draw ourselves (card back, four corner suits, four pips, six faces).
#pragma once

#include <QImage>
#include <array>

namespace qo::room {

inline constexpr int kCardWidth = 71;
inline constexpr int kCardHeight = 96;

enum class Suit { Spades = 1, Clubs = 2, Hearts = 3, Diamonds = 4 };

// The row and card a spot state shows (states 0..52); nothing for 53 and above.
struct CardFace {
    int row = 1;
    int card = 0; // 0 the back, 1 ace .. 13 king
};
bool cardForState(int state, CardFace *out);

class CardTable {
public:
    CardTable(); // builds the pictures

    // Paints row 1..4 and card 0..13 into image(); a row outside 1..4 with a card other than 0
    // leaves the blank card with its border.
    void draw(int row, int card);
    const QImage &image() const { return m_image; }

    // The pictures, straight alpha (ARGB32).
    QImage back, smallSuit[5], pip[5];
    QImage blackJack, redJack, blackQueen, redQueen, blackKing, redKing;

private:
    QImage m_image;
};

} // namespace qo::room
