// SPDX-License-Identifier: GPL-3.0-or-later
// The frame of the room view (see frame_composer.h).
#include "room/frame_composer.h"

#include "common/chat_log.h"
#include "common/timers.h"
#include "room/editing_outlines.h"
#include "room/mouse_input.h"
#include "common/text_codec.h"
#include "room/pixel_ops.h"
#include "room/room_text.h"
#include "room/welcome_screen.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

namespace qo::room {

using connection::RoomRec;
using connection::SpotByte;
using connection::StateByte;
using connection::StateCoord;

namespace {

// Builds the room view in two pictures. compose() paints m_work from the background up, and
// updatePicture() copies it to m_main and adds the balloons there, so balloons can change without
// the room being painted again. runFrame() drives both: setters and counters raise m_redraw, and
// the next frame that gets through composes. bucket() first sorts everything into layers 0 to 255;
// within a layer the order is spots, room sprites, labels, user sprites, AVs. Drawing steps send
// their exceptions to the chat log, so one bad item does not cost the whole frame.
constexpr QRgb kLight = 0xFFC4C4C4u; // 196
constexpr QRgb kMid = 0xFF5C5C5Cu;   // 92
constexpr QRgb kDark = 0xFF404040u;  // 64

// Grid position -> box offset; 0 and 5 lie on the user's point.
constexpr int kGridDx[10] = {0, -224, 0, 224, -224, 0, 224, -224, 0, 224};
// Positions 1 to 9 run left to right, then top to bottom: 1 is (-224, -224), 6 is (224, 0) and 9
// is (224, 224).
constexpr int kGridDy[10] = {0, -224, -224, -224, 0, 0, 0, 224, 224, 224};

// Indexed by a staff badge of 1 to 9; drawNames() does not read entry 0.
constexpr QRgb kBadgeColours[10] = {0,
                                    qRgb(255, 128, 128), qRgb(128, 255, 128), qRgb(128, 128, 255),
                                    qRgb(255, 255, 0),   qRgb(255, 0, 255),   qRgb(0, 255, 255),
                                    qRgb(200, 200, 128), qRgb(128, 200, 200), qRgb(200, 128, 200)};

int layerOf(int v)
{
    // -1 means no layer. Callers then leave the item out instead of moving it to the nearest
    // layer.
    return (v >= 0 && v <= 255) ? v : -1;
}

QImage premultipliedCopy(const QImage &img)
{
    // Converting once here spares the painter a conversion at each draw. A null picture stays
    // null, so the isNull() tests at drawing time still work.
    return img.isNull() ? QImage() : img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage telltale(int w, int h, const std::function<void(QPainter &)> &paint)
{
    // Black is the ground because the marks are later laid on with px::copyNonBlack(), which
    // leaves black pixels out.
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(0xFF000000u);
    QPainter p(&img);
    paint(p);
    return img;
}

// The pixels of a horizontal or vertical line from (x0, y0) towards (x1, y1) without its second
// point (px::line's rule); empty for a point or a slanted line.
QRect lineRect(int x0, int y0, int x1, int y1)
{
    // The first point is in and the second out, whichever way the line runs: x from 5 to 10 covers
    // 5 to 9, and from 10 to 5 covers 6 to 10. The 1 is needed because a QRect made of two points
    // includes both.
    if (y0 == y1 && x0 != x1)
        return x0 < x1 ? QRect(QPoint(x0, y0), QPoint(x1 - 1, y0)) : QRect(QPoint(x1 + 1, y0), QPoint(x0, y0));
    if (x0 == x1 && y0 != y1)
        return y0 < y1 ? QRect(QPoint(x0, y0), QPoint(x0, y1 - 1)) : QRect(QPoint(x0, y1 + 1), QPoint(x0, y0));
    return {};
}

// The eight bevel lines of kinds 211, 212, 213: outer/inner top, left, right, bottom; opaque
// fills of whole pixels, so the painter draws them exactly.
void drawBevel(QPainter &p, int kind, int X, int Y, int W, int H)
{
    // c holds one colour for each kind and is indexed by kind - 211. Any kind but 211 to 213 would
    // read outside it, so drawSpot() checks the kind before calling.
    struct Line {
        int x0, y0, x1, y1;
        QRgb c[3];
    };
    // The order matters where lines share a pixel, as the later one wins: the inner bottom line
    // runs to X - 1 and so covers the last pixel of the outer left line.
    const Line lines[8] = {
        {X, Y, X + W, Y, {kLight, kMid, kLight}},
        {X + 1, Y + 1, X + W - 1, Y + 1, {kLight, kDark, kDark}},
        {X, Y, X, Y + H, {kLight, kMid, kLight}},
        {X + 1, Y + 1, X + 1, Y + H - 1, {kLight, kDark, kDark}},
        {X + W, Y, X + W, Y + H, {kMid, kDark, kDark}},
        {X + W - 1, Y + 1, X + W - 1, Y + H - 1, {kMid, kLight, kMid}},
        {X + W, Y + H, X, Y + H, {kMid, kDark, kDark}},
        {X + W - 1, Y + H - 1, X - 1, Y + H - 1, {kMid, kLight, kMid}},
    };
    for (const Line &l : lines)
        p.fillRect(lineRect(l.x0, l.y0, l.x1, l.y1), QColor::fromRgb(l.c[kind - 211]));
}

} // namespace

// m_main and m_work get the same size and format, which is what lets updatePicture() copy one to
// the other as plain bytes.
FrameComposer::FrameComposer(connection::RoomUsers &users, RoomRec &room, connection::RoomLocalState &local,
                             Timers &timers, ChatLog &log, FrameHost &host, SpotEditor &editor,
                             SpotAnimationTarget &spots)
    : m_users(users),
      m_room(room),
      m_local(local),
      m_timers(timers),
      m_log(log),
      m_host(host),
      m_editor(editor),
      m_main(kViewWidth, kViewHeight, QImage::Format_RGB32),
      m_work(kViewWidth, kViewHeight, QImage::Format_RGB32),
      m_emptyBox(avatars::kPropSide, avatars::kPropSide, QImage::Format_ARGB32_Premultiplied),
      m_balloons(static_cast<BalloonTarget &>(*this)),
      m_balloonLayer(users, room, local, m_balloons, log),
      m_animator(spots)
{
    // A new QImage has undefined pixels, so each picture is filled before anything can show or
    // blend it.
    m_main.fill(0xFF000000u);
    m_work.fill(0xFF000000u);
    m_emptyBox.fill(0);
    // Tell-tales: a small prop being sent, the whisper mark, a waving hand in two poses.
    microProp = telltale(12, 12, [](QPainter &p) {
        p.fillRect(1, 1, 10, 10, QColor(255, 200, 0));
        p.fillRect(3, 3, 6, 6, QColor(0, 160, 255));
    });
    whisperImage = telltale(26, 15, [](QPainter &p) {
        p.setPen(QColor(162, 162, 255));
        p.setBrush(QColor(200, 200, 255));
        p.drawRoundedRect(1, 1, 23, 10, 4, 4);
        p.drawLine(6, 11, 3, 14);
    });
    waving1 = telltale(16, 16, [](QPainter &p) {
        p.setBrush(QColor(255, 220, 170));
        p.setPen(QColor(120, 80, 40));
        p.drawRect(4, 6, 8, 8);
        for (int k = 0; k < 4; ++k)
            p.drawLine(5 + 2 * k, 6, 4 + 2 * k, 1);
    });
    waving2 = telltale(16, 16, [](QPainter &p) {
        p.setBrush(QColor(255, 220, 170));
        p.setPen(QColor(120, 80, 40));
        p.drawRect(4, 6, 8, 8);
        for (int k = 0; k < 4; ++k)
            p.drawLine(5 + 2 * k, 6, 7 + 2 * k, 1);
    });
}

// A font is built at its first use and then kept for its size, since labels and names ask for
// fonts at each composition.
const QFont &FrameComposer::roomFont(int pt)
{
    std::optional<QFont> &f = m_fonts[static_cast<std::size_t>(std::clamp(pt, 1, 127))];
    if (!f)
        f = RoomFonts::font(pt);
    return *f;
}

std::uint32_t FrameComposer::now() const
{
    return m_timers.now();
}

void FrameComposer::fail(const char *what, const std::exception &e)
{
    m_log.addChatLine(QByteArray(what) + e.what());
}

// A shunned user drops out of the composed picture altogether: AV, sprites and name.
bool FrameComposer::shunned(int i) const
{
    return m_users[i].shunned || connection::isShunned(m_users, i, m_local);
}

// An ignored user loses only the sprites; bucket() still places the AV.
bool FrameComposer::ignored(int i) const
{
    return m_users[i].ignored || connection::isIgnored(m_users, i, m_local);
}

// A gagged user's props give way to the empty box, so tell-tales and the name can still be drawn.
bool FrameComposer::gagged(int i) const
{
    return m_users[i].propGagged || connection::isPropGagged(m_users, i, m_local);
}

// The conversion gives the picture the format of m_work, so that one of the view's size can be
// copied byte for byte in compose(). A null picture leaves the back colour showing.
void FrameComposer::setRoomImage(const QImage &img)
{
    m_roomImage = img.isNull() ? QImage() : img.convertToFormat(QImage::Format_RGB32);
    m_redraw = true;
}

void FrameComposer::setSpotImage(int p, const QImage &img)
{
    // Spot pictures count from 1. A number outside the table changes no picture.
    if (p >= 1 && p <= connection::kRoomTableSize)
        m_spotImages[static_cast<std::size_t>(p)] = premultipliedCopy(img);
    m_redraw = true;
}

void FrameComposer::setAlphaFilter(const QImage &img)
{
    m_alphaFilter = premultipliedCopy(img);
    m_redraw = true;
}

// Dimming is a black overlay held in the alpha filter, so it replaces whatever filter was set
// before. 255 means no overlay, 200 gives black with alpha 55, and 0 makes everything under the
// names black.
void FrameComposer::setDimming(int value)
{
    value = std::clamp(value, 0, 255);
    if (value == 255) {
        setAlphaFilter({});
        return;
    }
    QImage overlay(kViewWidth, kViewHeight, QImage::Format_ARGB32);
    overlay.fill(qRgba(0, 0, 0, 255 - value));
    setAlphaFilter(overlay);
}

// The pictures are blanked but keep their size and stay non-null: black for the view and the room,
// transparent for the spots.
void FrameComposer::clearViewImages()
{
    m_main.fill(0xFF000000u);
    if (!m_roomImage.isNull())
        m_roomImage.fill(0xFF000000u);
    for (QImage &s : m_spotImages)
        if (!s.isNull())
            s.fill(0);
    m_cache.clear();
    m_redraw = true;
}

// Shows its picture at once, without waiting for runFrame(). m_welcomeGround then makes compose()
// paint the same ground in later frames.
void FrameComposer::showWelcomeScreen()
{
    try {
        m_work.fill(qRgb(47, 47, 128));
        showWelcomeText(m_work, m_toolBand);
        m_main = m_work.copy();
        m_welcomeGround = true;
        m_host.repaint();
    } catch (const std::exception &e) {
        fail("MainImage Workimage Update Error: ", e);
    }
}

// --- the frame ---

bool FrameComposer::runFrame(const FrameSettings &s)
{
    // My position follows my slot, and the settings window shows it.
    const int me = m_users.myUserIndex();
    // Without a valid slot the last known position stays. This runs on each call, even one the
    // divisor turns away below.
    if (me >= 0 && me < connection::kMaxRoomUsers) {
        m_users.myPosX = m_users[me].x;
        m_users.myPosY = m_users[me].y;
        m_host.showMyPosition(m_users[me].x, m_users[me].y, m_users[me].z);
    }
    // The frame divisor, and the upgrade icon's blink (five frames shown, the sixth hidden).
    ++m_frameDivCounter;
    // With a divisor of 3, two calls return here and the third goes on and resets the counter.
    if (m_frameDivCounter < std::clamp(s.frameDivisor, 1, 5))
        return false;
    if (m_host.upgradeAnnounced()) {
        // The counter runs from 0 to 5 and the icon is hidden at 0. It advances only on calls that
        // pass the divisor, so a higher divisor slows the blink.
        m_upgradeBlinkCounter = (m_upgradeBlinkCounter + 1) % 6;
        m_host.setUpgradeIconVisible(m_upgradeBlinkCounter != 0);
    }
    m_frameDivCounter = 0;
    // A blinking or sending user redraws every frame.
    for (int i = 0; i <= m_users.lastUserIndex(); ++i)
        if (m_users[i].brb || m_users[i].byeMode || m_users[i].transferring)
            m_redraw = true;
    // A name plate's colour follows the whisper list and the clock, and the names and whisper
    // marks follow the display boxes: whatever changed them, the picture is recomposed.
    if (m_plates.stale(m_users, m_local.whispers, s, now()))
        m_redraw = true;
    // One frame at a time: a frame still running (or a reset) keeps the next one out.
    if (!m_frameReady)
        return false;
    m_frameReady = false;
    // A plain assignment at the end would be skipped by an exception, and each later call would
    // then return at the check above.
    struct Release {
        bool &flag;
        ~Release() { flag = true; } // on every path out of the frame
    } release{m_frameReady};
    // compose() raises this again, and so do balloons in updatePicture(). If it is still false
    // there, nothing is copied or repainted.
    m_mainImageDirty = false;

    // The spots' animation.
    SpotAnimationInputs in;
    in.roomCount = m_host.roomCount();
    in.myName = m_users.myName;
    in.suppressAnimation = s.suppressAnimation;
    in.roomEditorShowing = m_editor.isVisible();
    // The spots step before compose(), so their change can show in this very frame. The AVs step
    // after it, so a new AV frame shows at the next composition.
    try {
        m_animator.step(m_room, in);
    } catch (const std::exception &e) {
        fail("Workimage Update Error: ", e);
    }
    // The room picture, only when something asked for it.
    if (m_redraw)
        compose(s);
    // The AVs' animation frames.
    stepAvAnimation(s);
    // The picture on show, with the notice and the balloons on top.
    return updatePicture(s);
}

// Moves each AV to its next animation frame when its time is up. Only props on grid position 0 are
// animation frames; the others are fixed tiles and are passed over. animFrame counts from 1 and
// props from 0, hence the - 1.
void FrameComposer::stepAvAnimation(const FrameSettings &s)
{
    for (int i = 0; i <= m_users.lastUserIndex(); ++i) {
        connection::RoomUserRec &u = m_users[i];
        const int fc = std::clamp(u.av.frameCount, 0, connection::kAvProps);
        // The clamp keeps the searches below inside props, whatever count the record holds.
        if (fc <= 1)
            continue;
        if (u.animFrame < 1 || u.animFrame > fc)
            u.animFrame = 1;
        ++u.animTick;
        // With a delay of 3 the frame stays for three steps and changes on the fourth; with 0 it
        // changes on each step.
        if (u.animTick <= u.av.props[static_cast<std::size_t>(u.animFrame - 1)].delay())
            continue;
        u.animTick = 0;
        // The tick is reset before this check, so no time piles up while animation is off.
        if (!s.allowAnimation)
            continue;
        // With grid positions 0, 5, 0 and frame 1 showing, the search passes 2 and stops at 3.
        // From 3 it runs past the end and starts over at 1.
        int next = u.animFrame + 1;
        while (next <= fc && u.av.props[static_cast<std::size_t>(next - 1)].gridPos() != 0)
            ++next;
        if (next > fc) {
            // Past the last frame: back to the first animation frame, never onto a tile.
            next = 1;
            while (next <= fc && u.av.props[static_cast<std::size_t>(next - 1)].gridPos() != 0)
                ++next;
            if (next > fc)
                next = u.animFrame;
        }
        if (next != u.animFrame) { // an AV of tiles alone stays on its frame: nothing to redraw
            u.animFrame = next;
            m_redraw = true;
        }
    }
}

// Sorts the visible items into layers so that compose() can paint in one pass from 0 to 255. Items
// are added by rising number, so on the same layer a higher-numbered one of the same sort lies on
// top.
void FrameComposer::bucket()
{
    for (auto *layers : {&m_spotLayers, &m_roomSpriteLayers, &m_labelLayers, &m_userLayers})
        for (auto &l : *layers)
            l.clear();
    for (auto &l : m_userSpriteLayers)
        l.clear();
    for (int spot = 1; spot <= connection::kSpotCount; ++spot) {
        const int z = m_room.spotByte(spot, SpotByte::Z);
        const int state = m_room.spotByte(spot, SpotByte::State);
        // An invalid state counts as picture layer 0. With z = 0 and picture layer 40 the spot
        // goes to 40; with z = 12 the picture layer is not used and it goes to 12.
        const int pictureLayer = RoomRec::validState(state) ? m_room.stateCoord(spot, state, StateCoord::ImageZ) : 0;
        // A spot on layer 0 with a picture layer draws once, on that layer.
        const int layer = (z == 0 && pictureLayer >= 1 && pictureLayer <= 255) ? pictureLayer : z;
        m_spotLayers[static_cast<std::size_t>(layer)].push_back(spot);
    }
    const int sprites = std::clamp(m_local.sprites.count, 0, connection::kRoomSpriteSlots);
    for (int k = 1; k <= sprites; ++k) {
        const connection::RoomSprite &sp = m_local.sprites.entries[static_cast<std::size_t>(k)];
        if (sp.inUse)
            m_roomSpriteLayers[sp.z].push_back(k);
    }
    for (int l = 1; l <= connection::kRoomTableSize; ++l) {
        if (m_room.labelByte(l, connection::LabelByte::Visible))
            m_labelLayers[m_room.labelByte(l, connection::LabelByte::Z)].push_back(l);
    }
    for (int i = 0; i <= m_users.lastUserIndex(); ++i) {
        const connection::RoomUserRec &u = m_users[i];
        if (shunned(i))
            continue;
        if (!ignored(i)) {
            // k counts from 1 here and is stored that way; the arrays count from 0, so each use
            // takes k - 1.
            const int n = std::clamp(u.spriteCount, 0, connection::kUserSprites);
            for (int k = 1; k <= n; ++k) {
                const int z = layerOf(u.spriteZ[static_cast<std::size_t>(k - 1)]);
                if (z >= 0)
                    m_userSpriteLayers[static_cast<std::size_t>(z)].emplace_back(i, k);
            }
        }
        // brbBlink falls from 40 to 0, so an away user is hidden for 11 compositions (40 to 30)
        // and shown for 30 (29 to 0). drawNames() tests the same limit, which makes name and AV
        // vanish together.
        if (!u.brb || u.brbBlink < 30) {
            const int z = layerOf(u.z);
            if (z >= 0)
                m_userLayers[static_cast<std::size_t>(z)].push_back(i);
        }
    }
}

// Paints m_work from the bottom up: background, dimmed sections, layers, alpha filter, names,
// outlines. The filter therefore covers the AVs but not the names.
void FrameComposer::compose(const FrameSettings &s)
{
    m_redraw = false;
    const bool smallAvs = m_room.flag(connection::RoomFlag::SmallAvs);
    try {
        if (m_roomImage.size() == m_work.size() && m_roomImage.format() == m_work.format()) {
            // Both opaque RGB32 of one size: the background is the room picture's bytes.
            std::memcpy(m_work.bits(), m_roomImage.constBits(), static_cast<std::size_t>(m_work.sizeInBytes()));
        } else {
            // A picture of another size is centred on the back colour: one 100 pixels narrower
            // than the view starts at x = 50, and a larger one starts at a negative offset and
            // loses its edges.
            m_work.fill(m_roomBackColor | 0xFF000000u);
            if (!m_roomImage.isNull()) {
                QPainter p(&m_work);
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.drawImage((m_work.width() - m_roomImage.width()) / 2,
                            (m_work.height() - m_roomImage.height()) / 2, m_roomImage);
            }
        }
    } catch (const std::exception &e) {
        fail("Workimage Update Error: ", e);
    }
    // This ground replaces the room picture just painted, while the layers still go on top of it.
    if (m_helpScreenShown || m_welcomeGround) {
        m_work.fill(qRgb(47, 47, 128));
        showWelcomeText(m_work, m_toolBand);
    }
    // Dimmed sections: exact, before any layer.
    for (int spot = 1; spot <= connection::kSpotCount; ++spot) {
        // For kind 125 the Target byte is the amount given to px::dimRect(). Only the background
        // is in place by now, so spots and AVs over the section keep their own colours.
        if (m_room.spotByte(spot, SpotByte::Kind) != 125 || m_room.spotByte(spot, SpotByte::State) == 0)
            continue;
        const connection::SpotRect r = m_room.spotRect(spot);
        px::dimRect(m_work, r.x, r.y, r.x + r.w, r.y + r.h, m_room.spotByte(spot, SpotByte::Target));
    }
    bucket();

    // The painter is open only while nothing else writes to m_work: it starts after the dimming
    // and ends before the outlines, and drawLabel() closes it around its own blending.
    QPainter p(&m_work);
    for (int z = 0; z < 256; ++z) {
        const auto zi = static_cast<std::size_t>(z);
        for (int spot : m_spotLayers[zi])
            drawSpot(p, spot);
        for (int k : m_roomSpriteLayers[zi]) {
            try {
                const connection::RoomSprite &sp = m_local.sprites.entries[static_cast<std::size_t>(k)];
                // A bad blob number is clamped to the nearest slot here, whereas a user's sprite
                // with a bad number is left out below.
                const int n = std::clamp<int>(sp.blob, 1, connection::kRoomBlobSlots);
                p.drawImage(sp.x, sp.y, m_cache.sprite(m_local.sprites.blobs[static_cast<std::size_t>(n)]));
            } catch (const std::exception &e) {
                fail("Workimage Room Blob Draw Error: ", e);
            }
        }
        for (int l : m_labelLayers[zi])
            drawLabel(p, l);
        for (const auto &[i, k] : m_userSpriteLayers[zi]) {
            try {
                const connection::RoomUserRec &u = m_users[i];
                const int n = u.spriteBlob[static_cast<std::size_t>(k - 1)];
                if (n >= 1 && n <= connection::kUserBlobs)
                    p.drawImage(u.spriteX[static_cast<std::size_t>(k - 1)], u.spriteY[static_cast<std::size_t>(k - 1)],
                                m_cache.sprite(u.blobs[static_cast<std::size_t>(n - 1)]));
            } catch (const std::exception &e) {
                fail("Workimage User Blob Draw Error: ", e);
            }
        }
        for (int i : m_userLayers[zi])
            drawUserAv(p, i, s, smallAvs);
    }
    if (!m_alphaFilter.isNull())
        p.drawImage(0, 0, m_alphaFilter);
    // This must come before drawNames(), which takes its plate colours from m_plates. It also runs
    // with names off, so that stale() in the next frame has something to compare with.
    m_plates.record(m_users, m_local.whispers, s, now());
    if (s.showNames)
        drawNames(p, s);
    p.end();
    // After the names, for every user: the BRB blink, a 41-frame cycle 40..0.
    for (int i = 0; i <= m_users.lastUserIndex(); ++i) {
        // Stepping after the names lets bucket() and drawNames() test the same value within one
        // picture. An away user forces a redraw in runFrame(), so the blink keeps going in a room
        // where nothing else changes.
        connection::RoomUserRec &u = m_users[i];
        if (u.brb)
            u.brbBlink = u.brbBlink > 0 ? u.brbBlink - 1 : 40;
        else
            u.brbBlink = 0;
    }
    if (m_host.ctrlDown() || m_editor.roomEditMode())
        drawEditingOutlines(m_work, m_room, m_editor, m_log);
    m_cache.sweep();
    m_mainImageDirty = true;
    m_redraw = false;
}

// Draws the picture of the spot's state first, then a bevel or a card over it if the kind asks for
// one. State 0 has no picture, but a bevel does not depend on the state.
void FrameComposer::drawSpot(QPainter &p, int spot)
{
    const int state = m_room.spotByte(spot, SpotByte::State);
    const int kind = m_room.spotByte(spot, SpotByte::Kind);
    const connection::SpotRect r = m_room.spotRect(spot);
    try {
        if (state > 0) {
            if (const auto pic = m_room.stateImageIndex(spot, state)) {
                const QImage &img = m_spotImages[static_cast<std::size_t>(*pic)];
                if (!img.isNull())
                    p.drawImage(r.x + m_room.stateCoord(spot, state, StateCoord::ImageX),
                                r.y + m_room.stateCoord(spot, state, StateCoord::ImageY), img);
            }
        }
    } catch (const std::exception &e) {
        fail("Workimage Spot Image Update Error: ", e);
    }
    if ((kind == 211 || kind == 212 || kind == 213) && r.w > 0 && r.h > 0) {
        try {
            drawBevel(p, kind, r.x, r.y, r.w, r.h);
        } catch (const std::exception &e) {
            fail("Workimage Bevel Door Outline Error: ", e);
        }
    } else if (kind == 220) {
        try {
            CardFace face;
            if (cardForState(state, &face)) {
                m_cards.draw(face.row, face.card);
                m_cardPremul = m_cards.image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
                p.drawImage(r.x, r.y, m_cardPremul);
            }
        } catch (const std::exception &e) {
            fail("Card Door Draw Error: ", e);
        }
    }
}

// Draws a label as black text one pixel to the right and down, with the coloured text over it.
// Empty text or an alpha of 0 draws nothing.
void FrameComposer::drawLabel(QPainter &p, int l)
{
    try {
        using connection::LabelByte;
        const int size = std::clamp<int>(m_room.labelByte(l, LabelByte::Size), 1, 127);
        const QString text = text::fromWire(m_room.labelText(l));
        if (text.isEmpty())
            return;
        const int x = m_room.labelX(l), y = m_room.labelY(l);
        const int a = m_room.labelByte(l, LabelByte::A);
        if (a == 0)
            return;
        const QFont &font = roomFont(size);
        if (a == 255) {
            // Opaque glyphs are written as they are: the painter draws them exactly.
            p.setFont(font);
            drawTextAt(p, x + 1, y + 1, text, Qt::black);
            drawTextAt(p, x, y, text,
                       QColor(m_room.labelByte(l, LabelByte::R), m_room.labelByte(l, LabelByte::G),
                              m_room.labelByte(l, LabelByte::B)));
            return;
        }
        // Text with an alpha of 1 to 254 is made as two pictures first; at is the offset of each
        // from the label's position.
        const TextPicture shadow = textPicture(font, text, QColor(0, 0, 0, a));
        const QColor colour(m_room.labelByte(l, LabelByte::R), m_room.labelByte(l, LabelByte::G),
                            m_room.labelByte(l, LabelByte::B), a);
        const TextPicture face = textPicture(font, text, colour);
        // Both passes blend by the label's alpha, exactly, on the picture itself.
        p.end();
        px::blendStraight(m_work, shadow.image, x + 1 + shadow.at.x(), y + 1 + shadow.at.y());
        px::blendStraight(m_work, face.image, x + face.at.x(), y + face.at.y());
        // begin() resets the painter's settings, so later drawing must not rely on a font or pen
        // set before this label.
        p.begin(&m_work);
    } catch (const std::exception &e) {
        // An exception between end() and begin() leaves the painter closed. Without reopening it,
        // the rest of the layers and the names would not be drawn.
        if (!p.isActive())
            p.begin(&m_work);
        fail("Workimage Label RenderText Error: ", e);
    }
}

// Draws the tiles first and the current animation frame over them. Tell-tales go only onto boxes
// on the user's own point: the tile at 5 and the animation frame.
void FrameComposer::drawUserAv(QPainter &p, int i, const FrameSettings &s, bool smallAvs)
{
    connection::RoomUserRec &u = m_users[i];
    const int fc = std::clamp(u.av.frameCount, 0, connection::kAvProps);
    const bool empty = gagged(i) || fc == 0;
    for (int k = 1; k <= fc; ++k) {
        const avatars::PropRec &prop = u.av.props[static_cast<std::size_t>(k - 1)];
        const int grid = prop.gridPos();
        if (grid != 0)
            drawBox(p, u, prop, grid, grid == 5, empty, smallAvs, s);
    }
    u.av.currentFrame = u.animFrame;
    // stepAvAnimation() does not correct animFrame for an AV of one prop or none, so the range is
    // checked again before indexing.
    if (u.animFrame >= 1 && u.animFrame <= connection::kAvProps) {
        const avatars::PropRec &frame = u.av.props[static_cast<std::size_t>(u.animFrame - 1)];
        if (frame.gridPos() == 0)
            drawBox(p, u, frame, 0, true, empty, smallAvs, s);
    }
}

// Takes the prop's box from the cache in the wanted form, adds the tell-tales, shifts it by its
// grid position and draws it at the user's scale.
void FrameComposer::drawBox(QPainter &p, connection::RoomUserRec &u, const avatars::PropRec &prop, int grid,
                            bool telltales, bool empty, bool smallAvs, const FrameSettings &s)
{
    try {
        const BoxForm form{u.flip != 0, u.upsideDown != 0, u.small || smallAvs};
        // Only the painted part of a box is drawn: its transparent rest leaves the picture as it is.
        QRect painted;
        // The empty box leaves painted empty, so at scale 1 it draws nothing unless a tell-tale
        // below enlarges the rectangle.
        const QImage *box = empty ? &m_emptyBox : &m_cache.box(prop, form, &painted);
        QImage scratch;
        if (telltales) {
            bool micro = false, whisper = false;
            const QImage *wave = nullptr;
            if (s.showUsersSendingAvs && u.transferring) {
                // transferState runs from 0 to 8 and the mark shows from 3 up, so it blinks with
                // six draws on and three off.
                u.transferState = u.transferState > 7 ? 0 : u.transferState + 1;
                micro = u.transferState > 2;
            }
            if (m_local.whispers.count < 0)
                m_local.whispers.count = 0;
            whisper = s.showWhispers && m_local.whispers.contains(u.name);
            if (s.showUsersByeByeing && u.byeMode) {
                // byeBlink runs from 0 to 7, which gives each pose of the hand four draws.
                ++u.byeBlink;
                if (u.byeBlink > 7)
                    u.byeBlink = 0;
                wave = u.byeBlink < 4 ? &waving1 : &waving2;
            }
            if (micro || whisper || wave) {
                // Tell-tales go onto a copy: the cached box stays as built.
                scratch = box->copy();
                if (micro) {
                    px::copyNonBlack(scratch, microProp, 105, 135);
                    // The rectangle must grow with each mark, as the drawing at scale 1 copies
                    // only painted and would cut off a mark outside it.
                    painted |= QRect(QPoint(105, 135), microProp.size());
                }
                if (whisper) {
                    px::copyNonBlack(scratch, whisperImage, 65, 132);
                    painted |= QRect(QPoint(65, 132), whisperImage.size());
                }
                if (wave) {
                    px::copyNonBlack(scratch, *wave, 125, 132);
                    painted |= QRect(QPoint(125, 132), wave->size());
                }
                painted &= scratch.rect();
                box = &scratch;
            }
        }
        const int g = (grid >= 0 && grid <= 9) ? grid : 0;
        int dx = kGridDx[g], dy = kGridDy[g];
        // The offset is halved and mirrored like the box itself, so the tiles still meet: position
        // 6 lies at 224, at 112 when halved, and at -112 when also flipped.
        if (form.half) {
            dx /= 2;
            dy /= 2;
        }
        if (form.flip)
            dx = -dx;
        if (form.upsideDown)
            dy = -dy;
        if (u.scale == 1.0) {
            if (!painted.isEmpty())
                p.drawImage(QPoint(u.x + dx + painted.x(), u.y + dy + painted.y()), *box, painted);
            return;
        }
        // NaN and infinity must stop here, because converting them to int further down is
        // undefined.
        if (!std::isfinite(u.scale))
            return;
        const double S = std::round(u.scale * 224);
        if (S <= 0 || S > 16 * 224)
            return;
        const int side = static_cast<int>(S);
        // The scaled box keeps its centre near the user's. With u.x = 100, dx = 0 and scale 0.5,
        // side is 112 and L = 100 + 111 - 56 = 155; at scale 2, side is 448 and L = -13.
        const int L = u.x + static_cast<int>(std::lround(dx * u.scale)) + 111 - side / 2;
        const int T = u.y + static_cast<int>(std::lround(dy * u.scale)) + 111 - side / 2;
        // Without smoothing the scaled pixels keep hard edges.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QRect(L, T, side, side), *box);
    } catch (const std::exception &e) {
        fail("Workimage User Prop Draw Error: ", e);
    }
}

// Runs after the layers, so no AV covers a name. The height comes from the first prop's NameY
// anchor, adjusted to keep the name inside the picture. Staff with a badge of 1 to 9 get coloured
// text with an outline, the others a plate.
void FrameComposer::drawNames(QPainter &p, const FrameSettings &)
{
    const QFont &plain = roomFont(10), &staffFont = roomFont(12);
    const QFontMetrics plainM(plain), staffM(staffFont);
    const int width = m_work.width(), height = m_work.height();
    const std::uint32_t t = now();
    for (int i = 0; i <= m_users.lastUserIndex(); ++i) {
        connection::RoomUserRec &u = m_users[i];
        if (shunned(i) || (u.brb && u.brbBlink >= 30))
            continue;
        try {
            avatars::PropRec &first = u.av.props[0];
            int nameY = first.anchor(avatars::Anchor::NameY);
            // A value above 216 is corrected in the user's record too, not just for this draw.
            if (nameY > 216) {
                nameY = 216;
                first.setAnchor(avatars::Anchor::NameY, 216);
            }
            // A name above the picture moves to row 3: with u.y = -50 and an anchor of 10, nameY
            // becomes 53.
            if (u.y + nameY + 2 < 0)
                nameY = 3 - u.y;
            if (u.y + nameY + 16 > height - 1)
                nameY = height - 1 - 16 - u.y; // the plate ends on the picture's last row
            const QString name = text::fromWire(u.name);
            const bool whispered = m_local.whispers.contains(u.name);
            if (u.staff && u.badge >= 1 && u.badge <= 9) {
                p.setFont(staffFont);
                const int w = staffM.horizontalAdvance(name);
                const int x = u.x + 112 - w / 2, y = u.y + nameY;
                const QColor ring = whispered ? QColor(16, 16, 48) : QColor(0, 0, 0);
                // Eight copies shifted by one pixel form the outline; the middle one is left out
                // because the coloured text goes there.
                for (int oy = -1; oy <= 1; ++oy)
                    for (int ox = -1; ox <= 1; ++ox)
                        if (ox || oy)
                            drawTextAt(p, x + ox, y + oy, name, ring);
                drawTextAt(p, x, y, name, QColor::fromRgb(kBadgeColours[u.badge]));
                continue;
            }
            p.setFont(plain);
            const int w = plainM.horizontalAdvance(name);
            if (!whispered)
                u.inRoomMs = t - u.entryTime;
            // Two corners, stopping before the second, as every two-corner rectangle.
            const int x0 = u.x + 110 - w / 2, y0 = u.y + nameY + 2;
            // A name 40 wide gets a plate from u.x + 90 to u.x + 134, 44 by 14 pixels, and its
            // text starts two pixels in. The plate is cut at the right edge, and one lying wholly
            // beyond it fails the next check.
            const int x1 = std::min(u.x + 114 + w / 2, width - 1), y1 = u.y + nameY + 16;
            if (x1 > x0 && y1 > y0)
                p.fillRect(QRect(x0, y0, x1 - x0, y1 - y0), QColor::fromRgb(plateColour(m_plates.plate(i))));
            drawTextAt(p, u.x + 113 - w / 2, u.y + nameY + 1, name, Qt::black);
            drawTextAt(p, u.x + 112 - w / 2, u.y + nameY, name, Qt::white);
        } catch (const std::exception &e) {
            fail("Workimage User Name RenderText(1) Error: ", e);
        }
    }
}

// --- the picture on show ---

bool FrameComposer::updatePicture(const FrameSettings &s)
{
    // Balloons from the last picture force a new copy even if nothing was composed, because
    // copying m_work over m_main is what wipes them off.
    if (m_balloonsShown || m_balloonLayer.pending())
        m_mainImageDirty = true;
    if (!m_mainImageDirty)
        return false;
    m_balloonsShown = false;
    try {
        if (m_main.size() == m_work.size() && m_main.format() == m_work.format())
            std::memcpy(m_main.bits(), m_work.constBits(), static_cast<std::size_t>(m_work.sizeInBytes()));
        else
            m_main = m_work.copy();
    } catch (const std::exception &e) {
        fail("MainImage Workimage Update Error: ", e);
    }
    // Balloons go onto m_main alone; m_work stays without them and serves as the ground for the
    // next copy.
    m_balloonLayer.draw(m_main, s);
    m_host.repaint();
    return true;
}

} // namespace qo::room
