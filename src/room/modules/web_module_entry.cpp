// SPDX-License-Identifier: GPL-3.0-or-later
// The web module's entry (see room/web_spot_browsers.h).
#include "room/modules/web_spot_views.h"

#include <type_traits>

extern "C" qo::room::WebSpotBrowsers *qo_make_web_spot_browsers(QWidget *roomArea, qo::room::WebRequestCheck &check)
{
    return new qo::room::modules::WebSpotViews(roomArea, check);
}

// The entry's type is the one the program casts it to.
static_assert(std::is_same_v<decltype(qo_make_web_spot_browsers), qo::room::MakeWebSpotBrowsers>);
