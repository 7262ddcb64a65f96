// SPDX-License-Identifier: GPL-3.0-or-later
// What the prop header tag asks of the prop pictures' other owners: the download of a prop's
// picture from the server's media address and the room AV strip that shows a room AV's first
// prop. The client's composition root implements it over the HTTP downloads and the room loader.
// Main thread only.
#pragma once

#include "avatars/prop_record.h"

#include <QByteArray>

namespace qo::connection {

class PropPictures {
public:
    virtual ~PropPictures() = default;
    // Starts the download of `file` ("[PROP]" + ID + ".png") from the media address into the
    // cache; its completion puts the picture's planes into the cached prop and every slot that
    // shows it.
    virtual void fetchPropPicture(const QByteArray &file) = 0;
    // Room AV `av` (1..32) into its 56 x 56 cell of the room AV strip: x = (av - 1) * 56, y 0 for
    // av <= 16, x = (av - 17) * 56, y 56 above; pixels of alpha 0 painted (96, 96, 116).
    virtual void showRoomAvProp(int av, const avatars::PropRec &prop) = 0;
};

} // namespace qo::connection
