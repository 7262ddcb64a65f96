// SPDX-License-Identifier: GPL-3.0-or-later
// The room panel's web spots. The browsers are made the first time a spot is shown, and only while
// the window is on screen: an early start of the browser engine fails.
#pragma once

#include "room/ui/web_spot_views.h"
#include "room/web_spots.h"

#include <memory>

class QWidget;

namespace qo::room {
class WebAddressCheck;
}

namespace qo::app {

class RoomWebViews final : public room::WebSpotView {
public:
    explicit RoomWebViews(room::WebAddressCheck &check) : m_check(check) {}
    // The room panel the browsers are placed on.
    void setArea(QWidget *area) { m_area = area; }

    void placeBrowser(int n, const QRect &rect) override;
    void navigate(int n, const QUrl &url) override;
    void placeFlash(int n, const QRect &rect) override;
    std::optional<QString> loadFlash(int n, const QUrl &url) override;
    // Nothing to reload or hide before the first spot was shown.
    void reload(int n) override;
    void hideAll() override;
    // The browsers made so far show `url`.
    void navigateAll(const QByteArray &url);

private:
    room::ui::WebSpotViews *views();

    room::WebAddressCheck &m_check;
    QWidget *m_area = nullptr;
    std::unique_ptr<room::ui::WebSpotViews> m_views;
};

} // namespace qo::app
