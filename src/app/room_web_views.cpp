// SPDX-License-Identifier: GPL-3.0-or-later
// Web spots made on first use.
#include "app/room_web_views.h"

#include "common/chat_log.h"
#include "common/text_codec.h"
#include "platform/module_loader.h"

#include <QUrl>
#include <QWidget>

namespace qo::app {

// Passes web spot calls on to browsers that views() makes when a spot is first placed, navigated
// or given Flash. Those calls do nothing, or return nullopt, while views() gives null. Reload,
// navigateAll and hideAll look at m_views directly, so they never open the module.
RoomWebViews::~RoomWebViews() = default;

void RoomWebViews::placeBrowser(int n, const QRect &rect)
{
    if (room::WebSpotBrowsers *v = views())
        v->placeBrowser(n, rect);
}

void RoomWebViews::navigate(int n, const QUrl &url)
{
    if (room::WebSpotBrowsers *v = views())
        v->navigate(n, url);
}

void RoomWebViews::placeFlash(int n, const QRect &rect)
{
    if (room::WebSpotBrowsers *v = views())
        v->placeFlash(n, rect);
}

std::optional<QString> RoomWebViews::loadFlash(int n, const QUrl &url)
{
    room::WebSpotBrowsers *v = views();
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

room::WebSpotBrowsers *RoomWebViews::views()
{
    // Browsers already made are returned even if the window is hidden by now. A missing area or
    // hidden window gives null without setting m_failed, so a later call tries again.
    if (m_views || m_failed || !m_area || !m_area->window()->isVisible())
        return m_views.get();
    QString error;
    auto *make = platform::moduleEntry<room::MakeWebSpotBrowsers>(platform::kWebModuleFile, room::kWebModuleEntry, &error);
    if (!make) {
        // Remembered so that later calls neither retry the module nor repeat the chat line.
        m_failed = true;
        m_log.addChatLine("Web spots are off: " + text::toWire(error));
        return nullptr;
    }
    m_views.reset(make(m_area, m_check));
    return m_views.get();
}

} // namespace qo::app
