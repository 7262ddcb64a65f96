// SPDX-License-Identifier: GPL-3.0-or-later
// The frame of the room view: gate, spot animation, composition of the 1014 x 694 room picture
// over 256 layers, AV animation, the picture update, notices and balloons.
//
// Composition order, for z = 0..255: spots 1..64 (picture, then bevel or card), room sprites,
// labels, every user's sprites, then every user's AV (tiles in prop order, then the animation
// frame); then the overlay, names and editing outlines. Layers are bucketed once per composition
// in index order.
//
// Pictures: the view pictures (work and main) are opaque RGB32; boxes, sprites, spot pictures and
// the overlay are premultiplied ARGB32 drawn SourceOver (within 1 per channel of the straight
// blend, exact at alpha 0 and 255). Dimming, bevels and outlines are exact spans.
#pragma once

#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "room/balloon_layer.h"
#include "room/balloon_renderer.h"
#include "room/card_table.h"
#include "room/frame_settings.h"
#include "room/name_plates.h"
#include "room/prop_box_cache.h"
#include "room/spot_animation.h"

#include <QFont>
#include <QImage>
#include <array>
#include <optional>
#include <vector>

class QPainter;

namespace qo {
class ChatLog;
class Timers;
} // namespace qo

namespace qo::room {

class SpotEditor;

inline constexpr int kViewWidth = 1014;
inline constexpr int kViewHeight = 694;

// What the frame asks of the windows and families around it; the client's composition root
// implements it.
class FrameHost {
public:
    virtual ~FrameHost() = default;
    // MainImage changed: the room view widget repaints.
    virtual void repaint() = 0;
    // The users on the server as the last "[ROOM COUNT]" gave them (spot animation's count kinds).
    virtual int roomCount() const = 0;
    // Ctrl is held (the keyboard's modifiers): every spot is outlined meanwhile.
    virtual bool ctrlDown() const = 0;
    // UpgradeBlink: an upgrade was announced, so the upgrade icon blinks.
    virtual bool upgradeAnnounced() const = 0;
    virtual void setUpgradeIconVisible(bool visible) = 0; // Toolbandu
    // Edit1's font size, which follows the balloon size.
    virtual void setChatInputPointSize(int pt) = 0;
    // The settings window's XYStatus ("x,y") and Zstatus labels.
    virtual void showMyPosition(int x, int y, int z) = 0;
};

class FrameComposer : private BalloonTarget {
public:
    // `timers` gives the clock of balloons and entry times; `log` takes the fixed failure texts;
    // `editor` is the room editor the outlines follow; the spot animation before each composition
    // changes spot states and web spots through `spots`.
    FrameComposer(connection::RoomUsers &users, connection::RoomRec &room, connection::RoomLocalState &local,
                  Timers &timers, ChatLog &log, FrameHost &host, SpotEditor &editor, SpotAnimationTarget &spots);

    // One frame: gate, animation, composition and the picture on show; true when it updated the
    // picture (the tick runs it).
    bool runFrame(const FrameSettings &settings);
    // The composition alone: recompose WorkImage (also clears RedrawFlag).
    void compose(const FrameSettings &settings);
    // The picture on show: MainImage from WorkImage, the notice and the balloons.
    bool updatePicture(const FrameSettings &settings);
    // The start-up picture: welcome screen into WorkImage, copied to MainImage. It stays the
    // ground of every composition until a room is shown.
    void showWelcomeScreen();
    void setRoomShown() { m_welcomeGround = false; m_redraw = true; }

    void requestRedraw() { m_redraw = true; }
    bool redrawFlag() const { return m_redraw; }
    bool frameReady() const { return m_frameReady; }
    void setFrameReady(bool v) { m_frameReady = v; }
    bool helpScreenShown() const { return m_helpScreenShown; }
    void setHelpScreenShown(bool v) { m_helpScreenShown = v; m_redraw = true; }
    void setRoomBackColor(QRgb c) { m_roomBackColor = c; }

    const QImage &mainImage() const { return m_main; }
    const QImage &workImage() const { return m_work; }
    // Room loading's pictures; any format, converted once.
    void setRoomImage(const QImage &img);
    void setSpotImage(int p, const QImage &img); // 1..64
    void setAlphaFilter(const QImage &img);      // view-sized overlay; a null image removes it
    // Dims the room: the overlay becomes view-sized black of alpha 255 - value (value clamped to
    // 0..255); 255 removes it.
    void setDimming(int value);
    void setToolBand(const QImage &img) { m_toolBand = img; }
    // The room view's reset: main, background and AV work picture black, spot pictures transparent.
    void clearViewImages();

    BalloonRenderer &balloons() { return m_balloons; }
    SpotAnimator &animator() { return m_animator; }
    PropBoxCache &cache() { return m_cache; }
    CardTable &cards() { return m_cards; }

    // The tell-tale pictures (non-black pixels are copied).
    QImage microProp, whisperImage, waving1, waving2;

private:
    void bucket();
    void drawSpot(QPainter &p, int spot);
    void drawLabel(QPainter &p, int label);
    void drawUserAv(QPainter &p, int i, const FrameSettings &s, bool smallAvs);
    void drawBox(QPainter &p, connection::RoomUserRec &u, const avatars::PropRec &prop, int grid, bool telltales,
                 bool empty, bool smallAvs, const FrameSettings &s);
    void drawNames(QPainter &p, const FrameSettings &s);
    void stepAvAnimation(const FrameSettings &s);
    bool shunned(int i) const;
    bool ignored(int i) const;
    bool gagged(int i) const;
    void fail(const char *what, const std::exception &e);
    std::uint32_t now() const;
    // The room face at `pt` (1..127) points, made once.
    const QFont &roomFont(int pt);
    // The room below the balloons stays composed in WorkImage: the next frame copies it again
    // rather than recomposing it.
    void balloonDrawn() override { m_balloonsShown = true; }
    void setChatInputPointSize(int pt) override { m_host.setChatInputPointSize(pt); }

    connection::RoomUsers &m_users;
    connection::RoomRec &m_room;
    connection::RoomLocalState &m_local;
    Timers &m_timers;
    ChatLog &m_log;
    FrameHost &m_host;
    SpotEditor &m_editor;

    QImage m_main, m_work, m_roomImage, m_alphaFilter, m_toolBand, m_emptyBox, m_cardPremul;
    std::array<QImage, connection::kRoomTableSize + 1> m_spotImages;
    PropBoxCache m_cache;
    BalloonRenderer m_balloons;
    BalloonLayer m_balloonLayer;
    SpotAnimator m_animator;
    CardTable m_cards;

    // One list per layer of what draws there, rebuilt per composition.
    std::array<std::vector<int>, 256> m_spotLayers, m_roomSpriteLayers, m_labelLayers, m_userLayers;
    std::array<std::vector<std::pair<int, int>>, 256> m_userSpriteLayers;

    int m_frameDivCounter = 0;
    int m_upgradeBlinkCounter = 0;
    bool m_frameReady = true;
    bool m_mainImageDirty = false;
    bool m_balloonsShown = false; // MainImage holds balloons or a notice over WorkImage
    bool m_redraw = true;
    bool m_welcomeGround = false; // the welcome screen under the layers while no room is shown
    bool m_helpScreenShown = false;
    QRgb m_roomBackColor = 0xFF000000u;
    NamePlates m_plates; // what the last composition drew of the names
    std::array<std::optional<QFont>, 128> m_fonts;
};

} // namespace qo::room
