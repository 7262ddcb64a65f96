// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's four web spots: a browser view and a Flash placeholder each, over the room
// picture. Every request the browsers make (pages, redirects, sub-requests) passes the web
// address check in a request interceptor of their own profile; a refused request is blocked
// without a word.
#pragma once

#include "room/web_address_check.h"
#include "room/web_spots.h"

#include <QWebEngineUrlRequestInterceptor>

#include <array>

class QLabel;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace qo::room::ui {

class WebSpotGuard : public QWebEngineUrlRequestInterceptor {
public:
    WebSpotGuard(WebAddressCheck &check, QObject *parent) : QWebEngineUrlRequestInterceptor(parent), m_check(check) {}
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    WebAddressCheck &m_check;
};

class WebSpotViews : public WebSpotView {
public:
    // The views are children of `roomArea` and start out of view.
    WebSpotViews(QWidget *roomArea, WebAddressCheck &check);
    ~WebSpotViews() override;

    void placeBrowser(int n, const QRect &rect) override;
    void navigate(int n, const QUrl &url) override;
    void placeFlash(int n, const QRect &rect) override;
    std::optional<QString> loadFlash(int n, const QUrl &url) override;
    // Room loading without web spots: all eight controls at -1900, -1900, 1 x 1.
    void hideAll();
    void stopFlash(int n);

private:
    QWebEngineView *browser(int n);

    QWidget *m_area;
    QWebEngineProfile *m_profile;
    std::array<QWebEngineView *, kWebSpots> m_browsers{};
    std::array<QLabel *, kWebSpots> m_flash{};
};

} // namespace qo::room::ui
