// SPDX-License-Identifier: GPL-3.0-or-later
// The talk balloon and notice renderers (see balloon_renderer.h).
#include "room/balloon_renderer.h"

#include "connection/room_reset.h"

#include <QPainter>

namespace qo::room {

using avatars::Anchor;

namespace {

// Turns a user's talk text or a notice into a laid-out balloon and paints it. The user record
// gives the anchor points, parseTalk and layoutTalk turn text and anchors into geometry, and
// paint() puts the result on a QPainter. The draw calls go through cached layouts, one entry per
// user slot and one for notices, while talkLayout computes afresh and leaves those entries alone.
// Both talk routes pass through userAnchors, which can modify the worn prop. A draw sets the chat
// input size first and notifies the target last.
int anchorX(int v, const connection::RoomUserRec &u, bool half)
{
    // The mirror works on full-size coordinates, so it comes before the halving: 60 flips to 163,
    // which at half size becomes 163 / 2 + 56 = 137.
    if (u.flip)
        v = 223 - v;
    // Halving shrinks towards the middle: 112 stays 112, 0 becomes 56 and 224 becomes 168.
    if (half)
        v = v / 2 + 56;
    return std::min(v, 224);
}

// A stored Y above 224 is first written back as 224 into the worn prop.
int anchorY(avatars::PropRec &prop, Anchor a, bool half)
{
    int v = prop.anchor(a);
    // The cap comes before the halving, so a stored 300 at half size gives 224 / 2 + 56 = 168.
    if (v > 224) {
        prop.setAnchor(a, 224);
        v = 224;
    }
    return half ? v / 2 + 56 : v;
}

} // namespace

BalloonAnchors userAnchors(connection::RoomUserRec &u, bool smallAvs)
{
    const bool half = u.small || smallAvs;
    // A reference, not a copy: anchorY writes the capped value through it, which is why the user
    // record cannot be const here.
    avatars::PropRec &prop = u.av.props[0];
    BalloonAnchors a;
    const int tx = anchorX(prop.anchor(Anchor::TalkX), u, half);
    const int hx = anchorX(prop.anchor(Anchor::ThinkX), u, half);
    const int sx = anchorX(prop.anchor(Anchor::StickyX), u, half);
    const int ty = anchorY(prop, Anchor::TalkY, half);
    const int hy = anchorY(prop, Anchor::ThinkY, half);
    const int sy = anchorY(prop, Anchor::StickyY, half);
    a.talk = QPoint(u.x + tx, u.y + ty);
    a.think = QPoint(u.x + hx, u.y + hy);
    a.sticky = QPoint(u.x + sx, u.y + sy);
    a.talkSideX = u.x + tx;
    return a;
}

BalloonRenderer::BalloonRenderer(BalloonTarget &target) : m_target(target) {}
BalloonRenderer::~BalloonRenderer() = default;

// An injected measure wins over both fonts. Otherwise each size builds its own on first use and
// keeps it, so the address stays the same and cached layouts can compare measures by pointer.
const TextMeasure &BalloonRenderer::measureFor(const BalloonSettings &s)
{
    if (m_measure)
        return *m_measure;
    auto &slot = s.largeBalloons ? m_large : m_normal;
    if (!slot)
        slot = std::make_unique<FontMeasure>(RoomFonts::font(sizes(s).fontPt));
    return *slot;
}

void BalloonRenderer::setSizes(const BalloonSettings &s)
{
    m_target.setChatInputPointSize(sizes(s).inputPt);
}

std::optional<BalloonLayout> BalloonRenderer::talkLayout(connection::RoomUsers &users, bool smallAvs,
                                                         const BalloonSettings &s, int index, QByteArrayView text,
                                                         std::uint8_t kind, QSize picture)
{
    if (index < 0 || index >= connection::kMaxRoomUsers)
        return std::nullopt;
    // Parsing must come before the speaker's name is added, as the prefixes are read from the
    // start of the text.
    ParsedTalk parsed = parseTalk(text, picture);
    int at = index;
    if (parsed.hasRedirect) {
        const int found = connection::findUserByName(users, parsed.redirect);
        // An unknown name, or the speaker's own, leaves the balloon at the speaker with no name
        // added. If Ann sends "|Bob|hello" and Bob is found, his AV gets "Ann: hello".
        if (found >= 0 && found != index) {
            // Anyone may put a balloon at another user's AV; it then says who really spoke.
            at = found;
            parsed.body = users[index].name + ": " + parsed.body;
        }
    }
    const BalloonAnchors anchors = userAnchors(users[at], smallAvs);
    return layoutTalk(parsed, anchors, kind == 1, sizes(s), measureFor(s), picture);
}

const QFont &BalloonRenderer::fontFor(const BalloonSettings &s)
{
    auto &slot = s.largeBalloons ? m_largeFont : m_normalFont;
    if (!slot)
        slot = RoomFonts::font(sizes(s).fontPt);
    return *slot;
}

// Caches in two stages: the parse depends on text and picture size, the layout on everything else
// as well. The returned pointer leads into the slot's entry, so a later call for the same index
// can overwrite what it points to.
const BalloonLayout *BalloonRenderer::cachedTalkLayout(connection::RoomUsers &users, bool smallAvs,
                                                       const BalloonSettings &s, int index, QByteArrayView text,
                                                       std::uint8_t kind, QSize picture)
{
    if (index < 0 || index >= connection::kMaxRoomUsers)
        return nullptr;
    TalkEntry &e = m_talk[static_cast<std::size_t>(index)];
    // The picture size counts because parseTalk holds positions within it. A new parse clears
    // layoutValid, so the layout test further down need not compare text or picture again.
    if (!e.parsedValid || e.picture != picture || e.text != text) {
        // The entry needs its own copy, as the bytes behind the view need not outlive this call.
        e.text = text.toByteArray();
        e.picture = picture;
        e.parsed = parseTalk(text, picture);
        e.parsedValid = true;
        e.layoutValid = false;
    }
    // The redirect and the anchors are looked up every time: names and positions change under
    // the same text (and the anchors' 224 rule writes into the worn prop).
    int at = index;
    if (e.parsed.hasRedirect) {
        const int found = connection::findUserByName(users, e.parsed.redirect);
        if (found >= 0 && found != index)
            at = found;
    }
    const bool redirected = at != index;
    const BalloonAnchors anchors = userAnchors(users[at], smallAvs);
    const TextMeasure *measure = &measureFor(s);
    const bool whisper = kind == 1;
    const BalloonSizes &size = sizes(s);
    // The speaker's name is compared only under a redirect, since only then is it part of the
    // balloon's text; a rename then forces a new layout.
    if (!e.layoutValid || e.at != at || e.redirected != redirected ||
        (redirected && e.speaker != users[index].name) || !(e.anchors == anchors) || e.whisper != whisper ||
        e.measure != measure || !(e.sizes == size)) {
        // Work on a copy: adding the name to e.parsed itself would put it in front again at the
        // next layout.
        ParsedTalk parsed = e.parsed;
        if (redirected) {
            // Anyone may put a balloon at another user's AV; it then says who really spoke.
            parsed.body = users[index].name + ": " + parsed.body;
            e.speaker = users[index].name;
        }
        e.layout = layoutTalk(parsed, anchors, whisper, size, *measure, picture);
        e.at = at;
        e.redirected = redirected;
        e.anchors = anchors;
        e.whisper = whisper;
        e.measure = measure;
        e.sizes = size;
        e.layoutValid = true;
        ++m_layoutsMade;
    }
    return &e.layout;
}

const BalloonLayout &BalloonRenderer::cachedNoticeLayout(const BalloonSettings &s, QByteArrayView text, QSize picture)
{
    // There is one entry for all notices, so two different texts drawn in turn are laid out anew
    // each time.
    NoticeEntry &e = m_notice;
    const TextMeasure *measure = &measureFor(s);
    if (!e.valid || e.picture != picture || e.measure != measure || !(e.sizes == sizes(s)) || e.text != text) {
        e.layout = layoutNotice(text, sizes(s), *measure, picture);
        e.text = text.toByteArray();
        e.picture = picture;
        e.measure = measure;
        e.sizes = sizes(s);
        e.valid = true;
        ++m_layoutsMade;
    }
    return e.layout;
}

void BalloonRenderer::drawTalkBalloon(QImage &picture, connection::RoomUsers &users, bool smallAvs,
                                      const BalloonSettings &s, int index, QByteArrayView text, std::uint8_t kind)
{
    // This painter stays open until the function returns, so balloonDrawn() is called while it is
    // still active on the picture.
    QPainter p(&picture);
    drawTalkBalloon(p, picture.size(), users, smallAvs, s, index, text, kind);
}

void BalloonRenderer::drawSimpleBalloon(QImage &picture, const BalloonSettings &s, QByteArrayView text)
{
    QPainter p(&picture);
    drawSimpleBalloon(p, picture.size(), s, text);
}

void BalloonRenderer::drawTalkBalloon(QPainter &p, QSize picture, connection::RoomUsers &users, bool smallAvs,
                                      const BalloonSettings &s, int index, QByteArrayView text, std::uint8_t kind)
{
    // Set before the display test, so the chat input follows the balloon size even with talk
    // balloons switched off.
    setSizes(s);
    if (s.displayTalkBalloons) {
        if (const BalloonLayout *layout = cachedTalkLayout(users, smallAvs, s, index, text, kind, picture))
            paint(p, *layout, fontFor(s));
    }
    m_target.balloonDrawn();
}

void BalloonRenderer::drawSimpleBalloon(QPainter &p, QSize picture, const BalloonSettings &s, QByteArrayView text)
{
    setSizes(s);
    paint(p, cachedNoticeLayout(s, text, picture), fontFor(s));
    m_target.balloonDrawn();
}

// Changes the painter's hints, pen, brush and font without restoring them, so a caller sharing one
// painter must set its own state afterwards. The layout must hold a textAt point for every line.
void BalloonRenderer::paint(QPainter &p, const BalloonLayout &layout, const QFont &font)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    // Width 0 is Qt's cosmetic pen, one pixel wide under any transform.
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::white);
    p.drawPolygon(layout.shape);
    for (const QPolygon &b : layout.bubbles)
        p.drawPolygon(b);
    p.setBrush(Qt::NoBrush);
    p.setFont(font);
    for (qsizetype k = 0; k < layout.lines.size(); ++k) {
        const QPoint at = layout.textAt[static_cast<std::size_t>(k)];
        const QString &line = layout.lines[k];
        // The black copies go down before the coloured text, which they would otherwise partly
        // cover.
        if (layout.outlined) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx != 0 || dy != 0)
                        drawTextAt(p, at.x() + dx, at.y() + dy, line, Qt::black);
        }
        drawTextAt(p, at.x(), at.y(), line, layout.textColour);
    }
}

} // namespace qo::room
