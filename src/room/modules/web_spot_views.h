// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's four web spots (the web module's code, see room/web_spot_browsers.h): a browser view and a Flash placeholder each, over the room
// picture. Every request the browsers make (pages, redirects, sub-requests) passes the web
// address check in a request interceptor of their own profile; a refused request is blocked
// without a word. A request to a host name whose look-up has not answered yet is blocked too, and
// the browsers showing a page reload once the name turns out allowed (a few times per page).
#pragma once

#include "room/web_spot_browsers.h"

#include <QPointer>
#include <QWebEngineUrlRequestInterceptor>

#include <array>
#include <functional>

class QLabel;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace qo::room::modules {

class WebSpotGuard : public QWebEngineUrlRequestInterceptor {
public:
    WebSpotGuard(WebRequestCheck &check, QObject *parent) : QWebEngineUrlRequestInterceptor(parent), m_check(check) {}
    // Runs on the main thread and never waits.
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
    // A blocked request's host name was looked up and is allowed.
    std::function<void()> allowedLater;

private:
    WebRequestCheck &m_check;
};

class WebSpotViews : public WebSpotBrowsers {
public:
    // The views are children of `roomArea` and start out of view.
    WebSpotViews(QWidget *roomArea, WebRequestCheck &check);
    ~WebSpotViews() override;

    void placeBrowser(int n, const QRect &rect) override;
    void navigate(int n, const QUrl &url) override;
    void placeFlash(int n, const QRect &rect) override;
    std::optional<QString> loadFlash(int n, const QUrl &url) override;
    void reload(int n) override;
    // Room loading without web spots: all eight controls at -1900, -1900, 1 x 1.
    void hideAll() override;
    // Every browser made so far shows `url` (the page it held stops).
    void navigateAll(const QUrl &url) override;
    void stopFlash(int n);

private:
    QWebEngineView *browser(int n);
    void retryPages();

    static constexpr int kRetriesPerPage = 3;
    QWidget *m_area;
    WebRequestCheck &m_check;
    QPointer<QWebEngineProfile> m_profile; // with the first browser
    std::array<QPointer<QWebEngineView>, kWebSpots> m_browsers{};
    std::array<QRect, kWebSpots> m_browserRects{QRect(-1900, -1900, 1, 1), QRect(-1900, -1900, 1, 1),
                                                QRect(-1900, -1900, 1, 1), QRect(-1900, -1900, 1, 1)};
    std::array<int, kWebSpots> m_retries{}; // reloads left for the page in view
    bool m_retryQueued = false;
    QPointer<WebSpotGuard> m_guard; // belongs to the profile, which belongs to the room area
    QObject m_timers;               // the reload timer ends with these views
    std::array<QLabel *, kWebSpots> m_flash{};
};

} // namespace qo::room::modules
