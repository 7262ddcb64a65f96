// SPDX-License-Identifier: GPL-3.0-or-later
// The prop header text of "[PRPULHEADR]", "[PROPRPHDDR]" and "[PRPHEADDER]": 18 fields of a prop
// record, each followed by "|": TalkX TalkY ThinkX ThinkY StickyX StickyY NameY ID Name Creator
// Date Delay <byte after Delay> GridPos <reserved 4 bytes>. Bytes are decimal, texts as stored.
#pragma once

#include "avatars/prop_record.h"

#include <QByteArray>

namespace qo::connection {

QByteArray propHeaderText(const avatars::PropRec &prop);

// Fills the record's non-plane fields from a header text: numbers read whole (a text that is not a
// number gives -1) and stored as their low byte, texts cut to their widths; missing fields read
// as empty. The planes are left as they are.
void applyPropHeader(QByteArrayView text, avatars::PropRec &prop);

} // namespace qo::connection
