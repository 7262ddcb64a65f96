// SPDX-License-Identifier: GPL-3.0-or-later
// Web spots made on first use.
#include "app/room_web_views.h"

#include <QUrl>
#include <QWidget>

namespace qo::app {

void RoomWebViews::placeBrowser(int n, const QRect &rect)
{
    if (room::ui::WebSpotViews *v = views())
        v->placeBrowser(n, rect);
}

void RoomWebViews::navigate(int n, const QUrl &url)
{
    if (room::ui::WebSpotViews *v = views())
        v->navigate(n, url);
}

void RoomWebViews::placeFlash(int n, const QRect &rect)
{
    if (room::ui::WebSpotViews *v = views())
        v->placeFlash(n, rect);
}

std::optional<QString> RoomWebViews::loadFlash(int n, const QUrl &url)
{
    room::ui::WebSpotViews *v = views();
    return v ? v->loadFlash(n, url) : std::nullopt;
}

void RoomWebViews::reload(int n)
{
    if (m_views)
        m_views->reload(n);
}

void RoomWebViews::navigateAll(const QByteArray &url)
{
    if (m_views)
        m_views->navigateAll(QUrl::fromEncoded(url));
}

void RoomWebViews::hideAll()
{
    if (m_views)
        m_views->hideAll();
}

room::ui::WebSpotViews *RoomWebViews::views()
{
    if (!m_views && m_area && m_area->window()->isVisible())
        m_views = std::make_unique<room::ui::WebSpotViews>(m_area, m_check);
    return m_views.get();
}

} // namespace qo::app
