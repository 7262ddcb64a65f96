// SPDX-License-Identifier: GPL-3.0-or-later
// Browser views and Flash placeholders of the web spots.
#include "room/ui/web_spot_views.h"

#include <QLabel>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>
#include <QWebEnginePage>

namespace qo::room::ui {

void WebSpotGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QUrl url = info.requestUrl();
    // Pages may use data: and blob: resources of their own; every network request is checked.
    const QString scheme = url.scheme().toLower();
    if (scheme == "data" || scheme == "blob")
        return;
    if (!m_check.allowed(url.toEncoded()))
        info.block(true);
}

WebSpotViews::WebSpotViews(QWidget *roomArea, WebAddressCheck &check)
    : m_area(roomArea), m_profile(new QWebEngineProfile(roomArea)) // off the record: no disk cache
{
    m_profile->setUrlRequestInterceptor(new WebSpotGuard(check, m_profile));
    for (int n = 1; n <= kWebSpots; ++n) {
        auto *flash = new QLabel(QString::fromLatin1(kFlashUnavailable), m_area);
        flash->setAlignment(Qt::AlignCenter);
        flash->setGeometry(-1900, -1900, 1, 1);
        m_flash[static_cast<std::size_t>(n - 1)] = flash;
    }
}

WebSpotViews::~WebSpotViews() = default;

QWebEngineView *WebSpotViews::browser(int n)
{
    auto &view = m_browsers[static_cast<std::size_t>(n - 1)];
    if (!view) {
        // Made on first use: a room without web spots starts no browser process.
        view = new QWebEngineView(m_area);
        view->setPage(new QWebEnginePage(m_profile, view));
        view->setGeometry(-1900, -1900, 1, 1);
        view->show();
    }
    return view;
}

void WebSpotViews::placeBrowser(int n, const QRect &rect)
{
    if (n >= 1 && n <= kWebSpots)
        browser(n)->setGeometry(rect);
}

void WebSpotViews::navigate(int n, const QUrl &url)
{
    if (n >= 1 && n <= kWebSpots)
        browser(n)->setUrl(url);
}

void WebSpotViews::placeFlash(int n, const QRect &rect)
{
    if (n >= 1 && n <= kWebSpots) {
        m_flash[static_cast<std::size_t>(n - 1)]->setGeometry(rect);
        m_flash[static_cast<std::size_t>(n - 1)]->show();
    }
}

std::optional<QString> WebSpotViews::loadFlash(int, const QUrl &)
{
    return QString::fromLatin1(kFlashUnavailable);
}

void WebSpotViews::stopFlash(int) {}

void WebSpotViews::hideAll()
{
    for (auto *v : m_browsers) {
        if (v)
            v->setGeometry(-1900, -1900, 1, 1);
    }
    for (auto *f : m_flash)
        f->setGeometry(-1900, -1900, 1, 1);
}

} // namespace qo::room::ui
