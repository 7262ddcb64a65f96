// SPDX-License-Identifier: GPL-3.0-or-later
// The four web spots over the room picture: when they may show anything, how an address is
// completed with the user's data, which addresses are refused, and how the browser and Flash
// stand-ins are placed and loaded. The views sit behind WebSpotView; this file holds the rules.
#pragma once

#include "room/web_address_check.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QRect>
#include <QString>
#include <QUrl>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace qo::connection {
struct ClientContext;
}

namespace qo::room {

inline constexpr int kWebSpots = 4;
inline constexpr char kWebPlaceholder[] = "<nsri>";
inline constexpr char kFlashUnavailable[] = "Flash is not available on this system";
inline constexpr int kOutOfView = -1900; // left and top of a control moved away

// What the main window's browser and Flash controls do. n is 1..4.
class WebSpotView {
public:
    virtual ~WebSpotView() = default;
    virtual void placeBrowser(int n, const QRect &rect) = 0;
    virtual void navigate(int n, const QUrl &url) = 0;
    virtual void placeFlash(int n, const QRect &rect) = 0;
    // Loads and plays a movie; the error text when it cannot.
    virtual std::optional<QString> loadFlash(int n, const QUrl &url) = 0;
    // The page browser n shows, loaded again; nothing before it showed one.
    virtual void reload(int n) = 0;
    // All eight controls out of view (-1900, -1900, 1 x 1).
    virtual void hideAll() = 0;
};

// The connect window's TrustedServer box: the trust flag of the favourite connected to.
class ServerTrust {
public:
    virtual ~ServerTrust() = default;
    virtual bool trustedServer() const = 0;
};

// EncodeWebParam: a blank becomes "%20"; "[", "\", "]", "|" and bytes outside blank..'~' become
// "_"; everything else is copied.
QByteArray encodeWebParam(QByteArrayView text);

// What ExpandWebSpotURL fills in.
struct WebSpotUser {
    QByteArray myName, serverName, roomName;
    std::optional<QByteArray> ident3; // nothing before my arrival: I= stays empty
};

// ExpandWebSpotURL: the first "<nsri>" (sought in the lower-cased address) replaced by
// "?N=..&S=..&R=..&I=..".
QByteArray expandWebSpotUrl(QByteArrayView address, const WebSpotUser &user);

bool isFlashAddress(QByteArrayView address); // ends in ".swf", any case

class WebSpots {
public:
    // Every address passes `check`, which refuses local and private addresses.
    WebSpots(connection::ClientContext &ctx, WebSpotView &view, WebAddressCheck &check, const ServerTrust &trust);

    // WebSpotsAllowed: the EnableWebSpots setting or the TrustedServer box.
    bool webSpotsAllowed() const;
    // The connected server's own host: its private addresses pass the check. Set per room load.
    void setServerHost(QByteArrayView host);
    // What ExpandWebSpotURL fills in: my name, the server's, the room's, my slot's Ident3.
    WebSpotUser user() const;

    // Loading web spot n with an address already expanded; `flash` decides the control. A host
    // name that is not known yet is looked up first; the window goes on meanwhile.
    void load(int n, QByteArrayView address, bool flash);
    // "web1:".."web4:" links: the address after the prefix, expanded; the controls stay put.
    void link(int n, QByteArrayView address);
    // ActivateBrowser: places spot n at X, Y with W, H (below 1 made 1) and loads the address.
    void activateBrowser(int n, int x, int y, int w, int h, QByteArrayView address);

    // DeActivateBrowser: spot n's browser and Flash control out of view; a load still waiting
    // for its host's look-up is dropped.
    void deactivate(int n);

    // Room loading's web spot k: the address expanded and tested for Flash after expansion; a
    // local Flash address is neither placed nor loaded, a local page is placed but not loaded.
    void roomWebSpot(int n, const QRect &rect, QByteArrayView address);
    // A room without web spots: loads still waiting for a host name's look-up are dropped.
    void forgetPending();
    // forgetPending, and every control out of view.
    void hideAll();
    // The spot animation's refresh of web spot n: its page loaded again while web spots are
    // allowed; a spot that shows Flash is left alone.
    void refresh(int n);

private:
    void show(int n, const QByteArray &address, bool flash);

    connection::ClientContext &m_ctx;
    WebSpotView &m_view;
    WebAddressCheck &m_check;
    const ServerTrust &m_trust;
    std::array<std::uint64_t, kWebSpots> m_tickets{}; // +1 per load of the spot
    std::array<bool, kWebSpots> m_showsFlash{};       // what the spot showed last
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // look-ups outliving the spots do nothing
};

} // namespace qo::room
