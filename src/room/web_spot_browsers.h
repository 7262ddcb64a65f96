// SPDX-License-Identifier: GPL-3.0-or-later
// The web module's face (qo-web.so, see platform/module_loader.h): the browser views of the web
// spots over Qt WebEngine, made by the module's one entry the first time a spot is shown.
#pragma once

#include "room/web_request_check.h"
#include "room/web_spots.h"

class QUrl;
class QWidget;

namespace qo::room {

class WebSpotBrowsers : public WebSpotView {
public:
    // Every browser made so far shows `url` (the page it held stops).
    virtual void navigateAll(const QUrl &url) = 0;
};

// The module's entry: views that are children of `roomArea` and pass every request to `check`.
using MakeWebSpotBrowsers = WebSpotBrowsers *(QWidget *roomArea, WebRequestCheck &check);
inline constexpr char kWebModuleEntry[] = "qo_make_web_spot_browsers";

} // namespace qo::room
