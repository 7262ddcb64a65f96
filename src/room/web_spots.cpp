// SPDX-License-Identifier: GPL-3.0-or-later
// Web spot rules: permission, address completion, refusal and loading.
#include "room/web_spots.h"

#include "common/chat_log.h"
#include "common/settings_store.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/room_record.h"
#include "connection/room_users.h"
#include "connection/session_state.h"

#include <algorithm>

namespace qo::room {

// Takes an address for one of the four web spots, completes it with the user's data and has it
// checked before the view is told to show it. link, activateBrowser and roomWebSpot expand the
// address and hand it to load, which calls show once the check allows it, at once or later. The
// ticket counters tie these steps together: whatever makes a waiting load obsolete raises the
// spot's counter, so the late answer no longer matches. Spot numbers run from 1, while the arrays
// behind them start at 0.
QByteArray encodeWebParam(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ')
            out += "%20";
        else if (c < ' ' || c > '~' || c == '[' || c == '\\' || c == ']' || c == '|')
            out += '_';
        else
            out += ch;
    }
    return out;
}

// With the name "Al B", server "S1", room "Hall" and no ident3, "page<NSRI>#top" becomes
// "page?N=Al%20B&S=S1&R=Hall&I=#top". An address without the placeholder comes back unchanged.
QByteArray expandWebSpotUrl(QByteArrayView address, const WebSpotUser &user)
{
    // Only the copy that is searched is lower-cased. Its length stays the same, so the position
    // also holds in the original address, whose case is kept.
    const qsizetype p = address.toByteArray().toLower().indexOf(kWebPlaceholder);
    if (p < 0)
        return address.toByteArray();
    QByteArray out = address.first(p).toByteArray();
    out += "?N=" + encodeWebParam(user.myName);
    out += "&S=" + encodeWebParam(user.serverName);
    out += "&R=" + encodeWebParam(user.roomName);
    out += "&I=" + encodeWebParam(user.ident3.value_or(QByteArray()));
    // sizeof counts the terminating zero too, so 1 is taken off to skip exactly the six characters
    // of the placeholder.
    out += address.sliced(p + qsizetype(sizeof kWebPlaceholder - 1));
    return out;
}

bool isFlashAddress(QByteArrayView address)
{
    // The length is tested first because last(4) needs at least four bytes.
    return address.size() >= 4 && address.last(4).toByteArray().toLower() == ".swf";
}

WebSpots::WebSpots(connection::ClientContext &ctx, WebSpotView &view, WebAddressCheck &check,
                   const ServerTrust &trust)
    : m_ctx(ctx), m_view(view), m_check(check), m_trust(trust)
{
}

WebSpotUser WebSpots::user() const
{
    WebSpotUser u;
    u.myName = m_ctx.session.myName;
    u.serverName = m_ctx.session.serverName;
    u.roomName = m_ctx.room.name();
    // Before my arrival my name has no slot: I= stays empty.
    connection::RoomUsers &users = m_ctx.users;
    const int me = users.myUserIndex();
    if (const connection::RoomUserRec *rec = me <= users.lastUserIndex() ? users.at(me) : nullptr)
        u.ident3 = rec->ident3;
    return u;
}

bool WebSpots::webSpotsAllowed() const
{
    return m_ctx.settings.checked(Setting::EnableWebSpots) || m_trust.trustedServer();
}

void WebSpots::setServerHost(QByteArrayView host)
{
    m_check.setServerHost(text::fromWire(host));
}

void WebSpots::load(int n, QByteArrayView address, bool flash)
{
    if (n < 1 || n > kWebSpots || !webSpotsAllowed())
        return;
    // A later load of the same spot wins over one still waiting for its host's look-up.
    const std::uint64_t ticket = ++m_tickets[static_cast<std::size_t>(n - 1)];
    const std::weak_ptr<int> alive = m_alive;
    // The answer may come after the caller's buffer is gone, so the address is copied. The
    // lifetime test stands before the first use of a member. If spot 2's counter goes from 4 to 5
    // here and deactivate makes it 6, the answer holding 5 is dropped. Permission is asked again
    // because it can change during the wait.
    m_check.check(address, [this, alive, n, ticket, a = address.toByteArray(), flash](bool allowed) {
        // A refused address is dropped silently; the control keeps what it shows.
        if (!allowed || alive.expired() || m_tickets[static_cast<std::size_t>(n - 1)] != ticket || !webSpotsAllowed())
            return;
        show(n, a, flash);
    });
}

void WebSpots::show(int n, const QByteArray &address, bool flash)
{
    const QUrl url(text::fromWire(address));
    // Set before the load is tried, so a movie that fails to load still counts as Flash and
    // refresh leaves the spot alone.
    m_showsFlash[static_cast<std::size_t>(n - 1)] = flash;
    if (flash) {
        if (auto error = m_view.loadFlash(n, url))
            m_ctx.chat.addChatLine("Shockwave Error: " + text::toWire(*error));
    } else {
        m_view.navigate(n, url);
    }
}

void WebSpots::forgetPending()
{
    for (std::uint64_t &t : m_tickets)
        ++t;
}

void WebSpots::hideAll()
{
    forgetPending();
    m_view.hideAll();
}

void WebSpots::refresh(int n)
{
    if (n < 1 || n > kWebSpots || !webSpotsAllowed() || m_showsFlash[static_cast<std::size_t>(n - 1)])
        return;
    // A reload takes no ticket, so a load still waiting for this spot can arrive afterwards.
    m_view.reload(n);
}

void WebSpots::link(int n, QByteArrayView address)
{
    const QByteArray u = expandWebSpotUrl(address, user());
    load(n, u, isFlashAddress(u));
}

void WebSpots::activateBrowser(int n, int x, int y, int w, int h, QByteArrayView address)
{
    if (n < 1 || n > kWebSpots || !webSpotsAllowed())
        return;
    const QByteArray u = expandWebSpotUrl(address, user());
    const QRect rect(x, y, std::max(w, 1), std::max(h, 1));
    // The Flash test is made on the address as given, before the expansion.
    const bool flash = isFlashAddress(address);
    if (flash)
        m_view.placeFlash(n, rect);
    else
        m_view.placeBrowser(n, rect);
    load(n, u, flash);
}

void WebSpots::deactivate(int n)
{
    if (n < 1 || n > kWebSpots)
        return;
    ++m_tickets[static_cast<std::size_t>(n - 1)];
    const QRect away(kOutOfView, kOutOfView, 1, 1);
    // Both controls are moved because the spot may have used either one.
    m_view.placeBrowser(n, away);
    m_view.placeFlash(n, away);
}

void WebSpots::roomWebSpot(int n, const QRect &rect, QByteArrayView address)
{
    if (n < 1 || n > kWebSpots || !webSpotsAllowed())
        return;
    ++m_tickets[static_cast<std::size_t>(n - 1)]; // the last room's page no longer arrives here
    const QByteArray u = expandWebSpotUrl(address, user());
    const bool flash = isFlashAddress(u);
    // The ticket has already gone up here, so even a spot left untouched takes no late page from
    // the room before.
    if (flash && isLocalAddressText(u))
        return;
    if (flash)
        m_view.placeFlash(n, rect);
    else
        m_view.placeBrowser(n, rect);
    // An empty address still places the control but asks for no navigation.
    if (!u.isEmpty())
        load(n, u, flash);
}

} // namespace qo::room
