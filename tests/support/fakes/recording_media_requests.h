// SPDX-License-Identifier: GPL-3.0-or-later
// Room media requests in headless tests: the names asked for, in order.
#pragma once

#include "room/http_downloads.h"

#include <QByteArrayList>

namespace qo::test {

class RecordingMediaRequests : public room::MediaRequests {
public:
    void requestMedia(const QByteArray &file) override { requested.append(file); }
    QByteArrayList requested;
};

} // namespace qo::test
