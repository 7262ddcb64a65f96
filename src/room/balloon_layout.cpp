// SPDX-License-Identifier: GPL-3.0-or-later
// Talk balloon geometry (see balloon_layout.h).
#include "room/balloon_layout.h"

#include "common/numbers.h"
#include "common/text_codec.h"

#include <algorithm>

namespace qo::room {

namespace {

// Turns talk and notice texts into geometry: wrapped lines, box edges, outline points, text
// positions and colour. parseTalk takes off an optional "|...|" part, then an optional position,
// and finds the shape; layoutTalk wraps the body, sets the box beside an anchor and draws the
// outline from boxPath. layoutNotice reuses the wrapping and the outline at a fixed place in the
// top-left corner. readPosition reports through this struct, whose `rest` is a view into the
// caller's bytes and is set only when `found` is true.
struct PositionPrefix {
    bool found = false;
    int x = 0, y = 0;
    QByteArrayView rest;
};

// "@x,y@rest": a second "@" with a "," between the two.
PositionPrefix readPosition(QByteArrayView text, QSize picture)
{
    PositionPrefix p;
    if (!text.startsWith('@'))
        return p;
    const qsizetype close = text.indexOf('@', 1);
    if (close < 0)
        return p;
    // In "@40,60@hi" the closing "@" is at 6 and the comma at 3, so x is "40", y is "60" and the
    // rest is "hi". Searching only before the closing "@" keeps a comma in the message from
    // counting.
    const qsizetype comma = text.first(close).indexOf(',', 1);
    if (comma < 0)
        return p;
    p.found = true;
    p.x = std::clamp(wholeNumber(text.sliced(1, comma - 1)), 0, picture.width());
    p.y = std::clamp(wholeNumber(text.sliced(comma + 1, close - comma - 1)), 0, picture.height());
    p.rest = text.sliced(close + 1);
    return p;
}

// The displayed body for a kind: without the kind character for "^", "!" and a thought.
QByteArray bodyFor(QByteArrayView text, BalloonShape shape)
{
    if (shape == BalloonShape::Speech)
        return text.toByteArray();
    // Shapes other than Speech come from a first character, so there is a byte to remove.
    return text.sliced(1).toByteArray();
}

// The widest line.
int widest(const QStringList &lines, const TextMeasure &m)
{
    int w = 0;
    for (const QString &l : lines)
        w = std::max(w, m.width(l));
    return w;
}

void placeText(BalloonLayout &out, int x, const BalloonSizes &s)
{
    // k counts from 1: with lh 14 and lh2 3 the first two lines lie 11 and 25 below the top.
    for (int k = 1; k <= out.lines.size(); ++k)
        out.textAt.emplace_back(x, out.top + k * s.lh - s.lh2);
}

// Mirror of a right-placed x inside the box, for a balloon left of its anchor.
int mirrorX(int x, int l, int r)
{
    // With l = 100 and r = 160, the point 166, 6 outside the right edge, becomes 94, 6 outside the
    // left.
    return l + r - x;
}

} // namespace

BalloonShape shapeFor(QByteArrayView text)
{
    if (text.isEmpty())
        return BalloonShape::Speech;
    switch (text.front()) {
    case '^':
        return BalloonShape::Sticky;
    case '!':
        return BalloonShape::Shout;
    case ':':
        // ":)" and ":-" begin a smiley, not a thought.
        if (text.size() > 1 && (text[1] == ')' || text[1] == '-'))
            return BalloonShape::Speech;
        return BalloonShape::Thought;
    default:
        return BalloonShape::Speech;
    }
}

ParsedTalk parseTalk(QByteArrayView input, QSize picture)
{
    ParsedTalk p;
    // A single blank stands in for an empty text.
    QByteArrayView text = input.isEmpty() ? QByteArrayView(" ") : input;
    if (text.startsWith('|')) {
        const qsizetype close = text.indexOf('|', 1);
        // Without a closing bar the text stays whole. "||hi" counts as a redirect with an empty
        // name.
        if (close > 0) {
            p.hasRedirect = true;
            p.redirect = text.sliced(1, close - 1).toByteArray();
            text = text.sliced(close + 1);
        }
    }
    p.kindChar = text.isEmpty() ? 0 : text.front();
    p.shape = shapeFor(text);
    p.body = bodyFor(text, p.shape);
    // Looked for after the redirect, so a text can carry both. When found, it replaces the kind,
    // shape and body just worked out from the "@".
    const PositionPrefix pos = readPosition(text, picture);
    if (pos.found) {
        p.positioned = true;
        p.px = pos.x;
        p.py = pos.y;
        p.kindChar = pos.rest.isEmpty() ? 0 : pos.rest.front();
        p.shape = shapeFor(pos.rest);
        p.body = pos.rest.toByteArray(); // the body keeps its kind character
    }
    return p;
}

QByteArray stripPosition(QByteArrayView text)
{
    // The coordinates are thrown away, so the size they are clamped to does not matter.
    const PositionPrefix pos = readPosition(text, QSize(0, 0));
    return pos.found ? pos.rest.toByteArray() : text.toByteArray();
}

QStringList wrapText(const QString &body, const TextMeasure &measure, int maxWidth, int maxLines)
{
    QStringList lines;
    // This also gives an empty body one empty line; the loop below would give none.
    if (measure.width(body) <= maxWidth) {
        lines << body;
        return lines;
    }
    QStringView rest(body);
    // Whatever is left after maxLines lines is dropped.
    while (!rest.isEmpty() && lines.size() < maxLines) {
        if (measure.width(rest) <= maxWidth) {
            lines << rest.toString();
            break;
        }
        // The shortest prefix wider than the limit: prefix widths grow with their length.
        qsizetype lo = 1, hi = rest.size();
        // hi stays on a prefix that is too wide, starting with the whole rest, and lo starts at 1,
        // so each piece has at least one character and the outer loop moves on.
        while (lo < hi) {
            const qsizetype mid = (lo + hi) / 2;
            if (measure.width(rest.first(mid)) > maxWidth)
                hi = mid;
            else
                lo = mid + 1;
        }
        QStringView piece = rest.first(lo);
        // If "hello wo" is the first prefix too wide, the line becomes "hello " and "world" starts
        // the next. Without a blank, the piece is cut right after the character that passed the
        // limit.
        const qsizetype blank = piece.lastIndexOf(u' ');
        if (blank >= 0)
            piece = piece.first(blank + 1);
        lines << piece.toString();
        rest = rest.sliced(piece.size());
    }
    return lines;
}

// Runs clockwise from the left edge back to the left edge, leaving a gap there for the tail. The
// gap's ends depend on the line count: for n = 2 they are T + 11 and B - 2.
QList<QPoint> boxPath(int L, int T, int R, int B, int n)
{
    return {{L - 6, T + 2 * n + 7}, {L - 6, T + 8}, {L - 4, T + 3}, {L - 2, T + 1}, {L, T},
            {R, T},                 {R + 2, T + 1}, {R + 4, T + 3}, {R + 6, T + 8}, {R + 6, B},
            {R + 6, B + 1},         {R + 5, B + 3}, {R + 2, B + 8}, {R, B + 8},     {L, B + 8},
            {L - 2, B + 7},         {L - 5, B + 5}, {L - 6, B + 2}, {L - 6, B + 1}, {L - 6, B + 2 - 2 * n}};
}

BalloonLayout layoutTalk(const ParsedTalk &parsed, const BalloonAnchors &anchors, bool whisper,
                         const BalloonSizes &s, const TextMeasure &measure, QSize picture)
{
    BalloonLayout out;
    out.lines = wrapText(text::fromWire(parsed.body), measure);
    const int n = static_cast<int>(out.lines.size());
    const int w = widest(out.lines, measure);
    // Chosen by the kind character, not the shape: ":)" is drawn as speech but hangs at the think
    // anchor.
    QPoint a = parsed.kindChar == ':' ? anchors.think : parsed.kindChar == '^' ? anchors.sticky : anchors.talk;
    int T, B;
    bool right;
    if (parsed.positioned) {
        a = QPoint(parsed.px, parsed.py);
        T = a.y() - 20;
        B = a.y() + n * s.lh - 19;
        right = a.x() + w + 36 < picture.width();
    } else {
        T = a.y() - 20;
        B = a.y() + n * s.lh - 19;
        // Each shift moves T and B together, so the height stays. The bottom check comes second
        // and wins: a box too tall for the picture ends 12 above its lower edge and may start
        // above its top.
        if (T < 10) {
            B += 12 - T;
            T = 12;
        }
        if (B + 10 > picture.height()) {
            const int up = B + 12 - picture.height();
            T -= up;
            B -= up;
        }
        // The side depends on talkSideX, not on the chosen anchor, so a user's balloons of
        // different kinds open to the same side. The 36 is the 30 up to R plus the 6 the outline
        // reaches beyond it.
        right = anchors.talkSideX + w + 36 < picture.width();
    }
    int L, R;
    if (right) {
        L = a.x() + 24;
        R = a.x() + w + 30;
    } else {
        L = a.x() - w - 30;
        R = a.x() - 24;
    }
    out.left = L;
    out.top = T;
    out.right = R;
    out.bottom = B;
    out.onRight = right;
    // boxPath has its gap on the left, facing the anchor of a box on the right; for a box on the
    // left the points are mirrored so the gap faces the anchor again.
    const auto place = [&](QPoint p) { return right ? p : QPoint(mirrorX(p.x(), L, R), p.y()); };

    switch (parsed.shape) {
    case BalloonShape::Sticky:
        out.shape << QPoint(L - 6, T) << QPoint(R + 6, T) << QPoint(R + 6, B + 7) << QPoint(L - 6, B + 7);
        break;
    case BalloonShape::Thought: {
        for (const QPoint &p : boxPath(L, T, R, B, n))
            out.shape << place(p);
        // The bubbles shrink from the box towards the anchor, and their sideways offsets change
        // sign with the side.
        const int d12 = right ? 12 : -12, d5 = right ? 5 : -5;
        out.bubbles.push_back(bubble(5, a.x() + d12, a.y() - 12));
        out.bubbles.push_back(bubble(4, a.x() + d5, a.y() - 5));
        out.bubbles.push_back(bubble(2, a.x(), a.y()));
        break;
    }
    case BalloonShape::Speech:
    case BalloonShape::Shout:
        // Starting and ending at the anchor joins it to both ends of the gap, which makes the
        // tail.
        out.shape << a;
        for (const QPoint &p : boxPath(L, T, R, B, n))
            out.shape << place(p);
        out.shape << a;
        break;
    }
    out.outlined = parsed.shape == BalloonShape::Shout;
    const QColor whisperColour(96, 96, 255);
    if (out.outlined)
        out.textColour = whisper ? whisperColour : QColor(255, 255, 255);
    else
        out.textColour = whisper ? whisperColour : QColor(0, 0, 0);
    placeText(out, L + 2, s);
    return out;
}

BalloonLayout layoutNotice(QByteArrayView text, const BalloonSizes &s, const TextMeasure &measure, QSize picture)
{
    BalloonLayout out;
    out.lines = wrapText(text::fromWire(stripPosition(text)), measure);
    const int n = static_cast<int>(out.lines.size());
    const int w = widest(out.lines, measure);
    int T = 12, B = n * s.lh + 17;
    // Same bottom rule as in layoutTalk; a tall notice can move above the top edge.
    if (B + 10 > picture.height()) {
        const int up = B + 12 - picture.height();
        T -= up;
        B -= up;
    }
    const int L = 26, R = w + 32;
    out.left = L;
    out.top = T;
    out.right = R;
    out.bottom = B;
    for (const QPoint &p : boxPath(L, T, R, B, n))
        out.shape << p;
    // The tail's tip, which stays here even when the box has moved up.
    out.shape << QPoint(2, 22);
    out.textColour = QColor(0, 0, 0);
    for (int k = 1; k <= n; ++k)
        out.textAt.emplace_back(28, T + k * s.lh - s.lh2);
    return out;
}

} // namespace qo::room
