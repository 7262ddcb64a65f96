// SPDX-License-Identifier: GPL-3.0-or-later
// Talk balloons and notices: a user's balloon beside the AV and a notice in the top-left
// corner, drawn straight onto the room view picture with the geometry of balloon_layout.h.
#pragma once

#include "connection/room_users.h"
#include "room/balloon_layout.h"

#include <QFont>
#include <QImage>
#include <array>
#include <memory>
#include <optional>

class QPainter;

namespace qo::room {

struct BalloonSettings {
    bool displayTalkBalloons = true; // DisplayTalkBallons
    bool largeBalloons = false;      // LargeBalloons
};

// What drawing a balloon tells the room view around it.
class BalloonTarget {
public:
    virtual ~BalloonTarget() = default;
    // After every draw, also when nothing was drawn: the picture on show holds balloons that the
    // next frame must clear.
    virtual void balloonDrawn() = 0;
    // The chat line's font size follows the balloon size: 13 points, 14 with large balloons.
    virtual void setChatInputPointSize(int pt) = 0;
};

class BalloonRenderer {
public:
    explicit BalloonRenderer(BalloonTarget &target);
    ~BalloonRenderer();

    // Tests inject a measure; without one the room font of the current size measures.
    void setMeasure(const TextMeasure *measure) { m_measure = measure; }

    // The layout of user `index`'s balloon, with the name redirect resolved (and the speaker's
    // name put before a redirected text); writes a talk, think or sticky Y above 224 back into the
    // worn prop as 224. Nothing when `index` is no user.
    std::optional<BalloonLayout> talkLayout(connection::RoomUsers &users, bool smallAvs, const BalloonSettings &s,
                                            int index, QByteArrayView text, std::uint8_t kind, QSize picture);

    // talkLayout kept per user slot: laid out again only when the text, the kind, the anchors (the
    // position), the redirect or the font (balloon size or measure) changed.
    const BalloonLayout *cachedTalkLayout(connection::RoomUsers &users, bool smallAvs, const BalloonSettings &s,
                                          int index, QByteArrayView text, std::uint8_t kind, QSize picture);
    // layoutNotice, kept until the text, the picture size or the font changes.
    const BalloonLayout &cachedNoticeLayout(const BalloonSettings &s, QByteArrayView text, QSize picture);
    // Layouts made so far (the cache's misses).
    int layoutsMade() const { return m_layoutsMade; }

    void drawTalkBalloon(QImage &picture, connection::RoomUsers &users, bool smallAvs, const BalloonSettings &s,
                         int index, QByteArrayView text, std::uint8_t kind);
    void drawSimpleBalloon(QImage &picture, const BalloonSettings &s, QByteArrayView text);
    // The same onto an open painter of `picture`: one painter for every balloon of a frame.
    void drawTalkBalloon(QPainter &p, QSize picture, connection::RoomUsers &users, bool smallAvs,
                         const BalloonSettings &s, int index, QByteArrayView text, std::uint8_t kind);
    void drawSimpleBalloon(QPainter &p, QSize picture, const BalloonSettings &s, QByteArrayView text);

    // Fill white, outline black, bubbles, then the lines (a shout's in black at the eight
    // neighbouring offsets first), all without anti-aliasing.
    static void paint(QPainter &p, const BalloonLayout &layout, const QFont &font);

    static const BalloonSizes &sizes(const BalloonSettings &s)
    {
        return s.largeBalloons ? kLargeBalloons : kNormalBalloons;
    }

private:
    const TextMeasure &measureFor(const BalloonSettings &s);
    void setSizes(const BalloonSettings &s);

    const QFont &fontFor(const BalloonSettings &s);

    // What a layout was made from, beside the layout.
    struct TalkEntry {
        bool parsedValid = false, layoutValid = false;
        QByteArray text;
        QSize picture;
        ParsedTalk parsed; // before the redirect's speaker is put in front
        int at = -1;
        bool redirected = false;
        QByteArray speaker;
        BalloonAnchors anchors;
        bool whisper = false;
        const TextMeasure *measure = nullptr;
        BalloonSizes sizes{};
        BalloonLayout layout;
    };
    struct NoticeEntry {
        bool valid = false;
        QByteArray text;
        QSize picture;
        const TextMeasure *measure = nullptr;
        BalloonSizes sizes{};
        BalloonLayout layout;
    };

    BalloonTarget &m_target;
    const TextMeasure *m_measure = nullptr;
    std::unique_ptr<FontMeasure> m_normal, m_large;
    std::optional<QFont> m_normalFont, m_largeFont;
    std::array<TalkEntry, connection::kMaxRoomUsers> m_talk;
    NoticeEntry m_notice;
    int m_layoutsMade = 0;
};

// The anchors of a user's worn prop 1 in room coordinates (the flip, half-size and 224 rules).
BalloonAnchors userAnchors(connection::RoomUserRec &user, bool smallAvs);

} // namespace qo::room
