// SPDX-License-Identifier: GPL-3.0-or-later
// Web spot rules: permission, address completion, refusal and loading.
#include "room/web_spots.h"

#include "common/text_codec.h"

#include <algorithm>

namespace qo::room {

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

QByteArray expandWebSpotUrl(QByteArrayView address, const WebSpotUser &user)
{
    const qsizetype p = address.toByteArray().toLower().indexOf(kWebPlaceholder);
    if (p < 0)
        return address.toByteArray();
    QByteArray out = address.first(p).toByteArray();
    out += "?N=" + encodeWebParam(user.myName);
    out += "&S=" + encodeWebParam(user.serverName);
    out += "&R=" + encodeWebParam(user.roomName);
    out += "&I=" + encodeWebParam(user.ident3.value_or(QByteArray()));
    out += address.sliced(p + qsizetype(sizeof kWebPlaceholder - 1));
    return out;
}

bool isFlashAddress(QByteArrayView address)
{
    return address.size() >= 4 && address.last(4).toByteArray().toLower() == ".swf";
}

void WebSpots::chat(QByteArrayView text)
{
    if (m_hooks.chat)
        m_hooks.chat->addChatLine(text);
}

WebSpotUser WebSpots::user() const
{
    return m_hooks.user ? m_hooks.user() : WebSpotUser{};
}

bool WebSpots::webSpotsAllowed() const
{
    return (m_hooks.enableWebSpots && m_hooks.enableWebSpots()) || (m_hooks.trustedServer && m_hooks.trustedServer());
}

void WebSpots::load(int n, QByteArrayView address, bool flash)
{
    if (n < 1 || n > kWebSpots || !webSpotsAllowed() || !m_hooks.view || !m_hooks.check)
        return;
    // A later load of the same spot wins over one still waiting for its host's look-up.
    const std::uint64_t ticket = ++m_tickets[static_cast<std::size_t>(n - 1)];
    const std::weak_ptr<int> alive = m_alive;
    m_hooks.check->check(address, [this, alive, n, ticket, a = address.toByteArray(), flash](bool allowed) {
        // A refused address is dropped silently; the control keeps what it shows.
        if (!allowed || alive.expired() || m_tickets[static_cast<std::size_t>(n - 1)] != ticket || !webSpotsAllowed())
            return;
        show(n, a, flash);
    });
}

void WebSpots::show(int n, const QByteArray &address, bool flash)
{
    const QUrl url(text::fromWire(address));
    if (flash) {
        if (auto error = m_hooks.view->loadFlash(n, url))
            chat("Shockwave Error: " + text::toWire(*error));
    } else {
        m_hooks.view->navigate(n, url);
    }
}

void WebSpots::forgetPending()
{
    for (std::uint64_t &t : m_tickets)
        ++t;
}

void WebSpots::link(int n, QByteArrayView address)
{
    const QByteArray u = expandWebSpotUrl(address, user());
    load(n, u, isFlashAddress(u));
}

void WebSpots::activateBrowser(int n, int x, int y, int w, int h, QByteArrayView address)
{
    if (n < 1 || n > kWebSpots || !m_hooks.view || !webSpotsAllowed())
        return;
    const QByteArray u = expandWebSpotUrl(address, user());
    const QRect rect(x, y, std::max(w, 1), std::max(h, 1));
    // The Flash test is made on the address as given, before the expansion.
    const bool flash = isFlashAddress(address);
    if (flash)
        m_hooks.view->placeFlash(n, rect);
    else
        m_hooks.view->placeBrowser(n, rect);
    load(n, u, flash);
}

void WebSpots::roomWebSpot(int n, const QRect &rect, QByteArrayView address)
{
    if (n < 1 || n > kWebSpots || !m_hooks.view || !webSpotsAllowed())
        return;
    ++m_tickets[static_cast<std::size_t>(n - 1)]; // the last room's page no longer arrives here
    const QByteArray u = expandWebSpotUrl(address, user());
    const bool flash = isFlashAddress(u);
    if (flash && isLocalAddressText(u))
        return;
    if (flash)
        m_hooks.view->placeFlash(n, rect);
    else
        m_hooks.view->placeBrowser(n, rect);
    if (!u.isEmpty())
        load(n, u, flash);
}

} // namespace qo::room
