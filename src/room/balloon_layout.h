// SPDX-License-Identifier: GPL-3.0-or-later
// Talk balloon geometry: the text prefixes, the 132-pixel word wrap, placement beside the anchor
// and the exact point lists of each shape. Pure computation over an injected text measure, so
// every coordinate can be tested; balloon_renderer.h draws the result.
#pragma once

#include "room/room_text.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPoint>
#include <QPolygon>
#include <QSize>
#include <QStringList>
#include <vector>

namespace qo::room {

inline constexpr int kWrapWidth = 132;
inline constexpr int kBalloonLines = 12;

struct BalloonSizes {
    int fontPt;   // the room picture's font
    int inputPt;  // the chat input line, set with it
    int lh;       // line pitch
    int lh2;      // text offset
    friend bool operator==(const BalloonSizes &, const BalloonSizes &) = default;
};
inline constexpr BalloonSizes kNormalBalloons{13, 13, 18, 14};
inline constexpr BalloonSizes kLargeBalloons{16, 14, 24, 20};

enum class BalloonShape { Speech, Shout, Thought, Sticky };

// The text after the prefixes of a talk balloon.
struct ParsedTalk {
    QByteArray body;       // what is shown
    char kindChar = 0;     // the character the kind (and the anchor) was chosen by
    BalloonShape shape = BalloonShape::Speech;
    QByteArray redirect;   // the name of a "|name|" prefix, empty without one
    bool hasRedirect = false;
    bool positioned = false;
    int px = 0, py = 0;    // the "@x,y@" point, within the picture
};

// The prefixes, in order: empty text, "|name|", the kind character, "@x,y@". The name look-up
// is the caller's. Positions are held within 0..width and 0..height of the picture.
ParsedTalk parseTalk(QByteArrayView text, QSize picture);

// The shape a kind character gives: "^" sticky, "!" shout, ":" thought except ":)" and ":-".
BalloonShape shapeFor(QByteArrayView text);

// Removes an "@x,y@" prefix (its numbers are read and dropped, as a notice is never placed by it).
QByteArray stripPosition(QByteArrayView text);

// Word wrap at 132 pixels, at most 12 lines.
QStringList wrapText(const QString &body, const TextMeasure &measure, int maxWidth = kWrapWidth,
                     int maxLines = kBalloonLines);

struct BalloonLayout {
    QPolygon shape;                  // filled white, outlined black
    std::vector<QPolygon> bubbles;   // a thought's three bubbles, drawn after the shape
    QStringList lines;
    std::vector<QPoint> textAt;      // top-left corner of each line
    QColor textColour;
    bool outlined = false;           // a shout: the text first eight times in black around it
    int left = 0, top = 0, right = 0, bottom = 0;
    bool onRight = true;
};

// What the placement needs of the user drawn (already in room coordinates).
struct BalloonAnchors {
    QPoint talk, think, sticky; // anchor points in the room
    int talkSideX = 0;          // user X + talk anchor X: the side test
    friend bool operator==(const BalloonAnchors &, const BalloonAnchors &) = default;
};

// A talk balloon of `parsed` for anchors, `whisper` choosing the text colour.
BalloonLayout layoutTalk(const ParsedTalk &parsed, const BalloonAnchors &anchors, bool whisper,
                         const BalloonSizes &sizes, const TextMeasure &measure, QSize picture);

// A notice in the top-left corner.
BalloonLayout layoutNotice(QByteArrayView text, const BalloonSizes &sizes, const TextMeasure &measure,
                           QSize picture);

// The bevelled box path (20 points) for right placement.
QList<QPoint> boxPath(int l, int t, int r, int b, int n);

// A bubble outline of radius 5, 4 or 2 around (cx, cy).
using platform::bubble;

} // namespace qo::room
