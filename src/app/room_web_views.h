// SPDX-License-Identifier: GPL-3.0-or-later
// The room panel's web spots. The browsers are made the first time a spot is shown, and only while
// the window is on screen: an early start of the browser engine fails. They come from the web
// module (room/web_spot_browsers.h), opened then; when it cannot be opened the chat log says so
// once and the spots stay empty.
#pragma once

#include "room/web_spot_browsers.h"

#include <memory>

class QWidget;

namespace qo {
class ChatLog;
}
namespace qo::room {
class WebRequestCheck;
}

namespace qo::app {

class RoomWebViews final : public room::WebSpotView {
public:
    RoomWebViews(room::WebRequestCheck &check, ChatLog &log) : m_check(check), m_log(log) {}
    ~RoomWebViews() override;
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
    room::WebSpotBrowsers *views();

    room::WebRequestCheck &m_check;
    ChatLog &m_log;
    QWidget *m_area = nullptr;
    std::unique_ptr<room::WebSpotBrowsers> m_views;
    bool m_failed = false; // the module could not be opened
};

} // namespace qo::app
